#include "DocumentoPalabras.h"

#include <algorithm>
#include <optional>

namespace telvio {

namespace {

const char* const kFinDeLinea = "\r\n";

// A text as the program keeps it: Windows-1252, blanks at both ends dropped.
std::string enFichero(std::string_view utf8) {
  std::string t = utf8ACp1252(utf8);
  quitaBlancos(t);
  return t == " " ? std::string() : t;
}

// The same in UTF-8, for the rules: characters Windows-1252 lacks are kept.
std::string recortado(std::string_view utf8) {
  const std::size_t inicio = utf8.find_first_not_of(' ');
  if (inicio == std::string_view::npos) return {};
  return std::string(utf8.substr(inicio, utf8.find_last_not_of(' ') - inicio + 1));
}

// The lines of the file from `desde` (1-based) on, as the reader counts them,
// up to a Ctrl-Z.
std::vector<std::string> lineasDesde(const std::string& bytes, long long desde, Codificacion cod) {
  std::vector<std::string> r;
  long long numero = 1;
  std::size_t inicio = 0;
  if (cod == Codificacion::Utf8 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) inicio = 3;
  const std::size_t fin = std::min(bytes.find(static_cast<char>(kCtrlZ)), bytes.size());
  while (inicio < fin) {
    std::size_t nl = bytes.find('\n', inicio);
    if (nl == std::string::npos || nl > fin) nl = fin;
    if (numero >= desde) {
      std::string linea = bytes.substr(inicio, nl - inicio);
      std::erase(linea, '\r');
      r.push_back(cod == Codificacion::Utf8 ? linea : cp1252AUtf8(linea));
    }
    ++numero;
    inicio = nl + 1;
  }
  return r;
}

}  // namespace

bool FilaPalabra::vacia() const {
  if (!enFichero(palabra).empty()) return false;
  for (const std::string& r : respuestas)
    if (!enFichero(r).empty()) return false;
  for (const std::string& n : notas)
    if (!enFichero(n).empty()) return false;
  return true;
}

namespace {

// The opening of a word file, step by step: the encoding and the lines as the
// reader numbers them, the program's readings with what the editor makes of
// each event, the checker's findings, and what the program never reads after
// the end marker or a Ctrl-Z.
class LecturaDocumento {
 public:
  explicit LecturaDocumento(const std::string& bytes) : bytes_(bytes), todo_(bytes) {}

  Apertura abre() {
    a_.codificacion = detectaCodificacion(todo_);
    // Every line of the file as the reader numbers them (UTF-8), up to a Ctrl-Z.
    lineas_ = lineasDesde(bytes_, 1, a_.codificacion);
    // The program stops at a 15th word: the rest is read again from there, as
    // another reading whose lines are counted from that one.
    for (long long desde = 1; desde >= 1;) desde = leeDesde(desde);
    a_.hallazgos = compruebaPalabras(todo_).hallazgos;
    if (!noLeidoTrasFln()) noLeidoTrasCtrlZ();
    return std::move(a_);
  }

 private:
  // One reading from line `desde` (1-based) of the file; the line of the 15th
  // word it stops at, or 0 when the file is over.
  long long leeDesde(long long desde) {
    antes_ = desde - 1;
    siguiente_ = 0;
    sucesos_ = SucesosLectura(antes_, static_cast<int>(filas().size()));
    OpcionesLectura op;
    op.seguirTrasError = true;
    op.alSuceso = [this](const Aviso& s) { suceso(s); };
    const std::string resto = antes_ == 0 ? bytes_ : lineasComoTexto(desde);
    FuenteMemoria fuente(resto);
    leePalabras(fuente, op);
    // The mark of the 15th word belongs to the row it starts.
    if (siguiente_ > 0) a_.marcas.back().fila = static_cast<int>(filas().size());
    return siguiente_ > 0 && siguiente_ <= static_cast<long long>(lineas_.size()) ? siguiente_ : 0;
  }

  // The file's lines from `desde` on, for a reading of their own.
  std::string lineasComoTexto(long long desde) const {
    std::string t;
    for (long long n = desde; n <= static_cast<long long>(lineas_.size()); ++n) t += lineas_[n - 1] + "\n";
    return t;
  }

  // The program's reading in the checker's words, and what the editor does
  // otherwise after them.
  void suceso(const Aviso& s) {
    const long long linea = antes_ + s.linea;
    std::optional<std::string> texto;
    if (std::optional<Problema> p = sucesos_(s)) texto = std::move(p->mensaje);
    switch (s.suceso) {
      case Suceso::PalabraLeida:
        return filas().push_back(FilaPalabra{cp1252AUtf8(s.texto), {}, {}});
      case Suceso::ValorLeido:
        return respuestaLeida(s);
      case Suceso::LineaIgnorada:
        return notaLeida(s);
      case Suceso::ClaveErronea:
      case Suceso::ClaveFueraDeRango:
        return claveRechazada(s, linea);
      case Suceso::Fin:
        lineaFln_ = linea;
        return;
      case Suceso::PalabraSobrante:
        siguiente_ = linea;
        return marca(kColumnaPalabra, linea, *texto + "; el editor las muestra todas");
      default:
        return marcaLoDicho(s, linea, texto);
    }
  }

  // As written, before the program's cut: the editor shows what is too long.
  void respuestaLeida(const Aviso& s) {
    if (!filas().empty()) filas().back().respuestas[s.categoria - 1] = cp1252AUtf8(s.texto);
  }

  void notaLeida(const Aviso& s) {
    if (!filas().empty() && s.texto != " ") filas().back().notas.push_back(cp1252AUtf8(s.texto));
  }

  // A key the program refuses: taken as the category it plainly means, or the
  // line kept among the notes.
  void claveRechazada(const Aviso& s, long long linea) {
    if (filas().empty()) return;
    const std::string escrita = lineaDelFichero(linea);
    const int k = s.suceso == Suceso::ClaveErronea ? categoriaProbable(s.texto) : 0;
    if (k > 0)
      claveComoCategoria(k, escrita, linea);
    else
      lineaANotas(escrita, linea);
  }

  void claveComoCategoria(int k, const std::string& escrita, long long linea) {
    std::string resto = utf8ACp1252(escrita);
    const std::string clave = cp1252AUtf8(resto.substr(0, resto.find(':')));
    resto.erase(0, std::min(resto.size(), resto.find(':') + 1));
    std::string valor = resto.substr(0, resto.find(':'));
    quitaBlancos(valor);
    if (valor == " ") valor.clear();
    filas().back().respuestas[k - 1] = cp1252AUtf8(valor);
    marca(k, linea,
          "la clave " + citaUtf8(clave) + " se ha leído como " + nombreCategoria(k) +
              ", aunque el programa no la acepta: compruébelo; al guardar se escribe «" + nombreCategoria(k) +
              ":»");
  }

  void lineaANotas(const std::string& escrita, long long linea) {
    filas().back().notas.push_back(escrita);
    marca(kColumnaNotas, linea,
          "la línea " + citaUtf8(escrita) +
              " no es una respuesta que el programa lea: está en las notas de la palabra; "
              "pásela a su columna o quite de la nota el «:»");
  }

  // What the checker says of a line, marked at its cell with what the editor
  // does about it.
  void marcaLoDicho(const Aviso& s, long long linea, const std::optional<std::string>& texto) {
    if (s.suceso == Suceso::PalabraTrasLineaCorta) {
      if (texto) marca(kColumnaPalabra, linea, *texto, true);
      return;
    }
    if (filas().empty()) return;
    switch (s.suceso) {
      case Suceso::ValorPerdido:
        return marca(kColumnaPalabra, linea,
                     *texto + ", y el editor tampoco; escríbalo en su columna si lo quiere");
      case Suceso::ValorRepetido:
        return marca(s.categoria, linea, *texto + ", como en el programa");
      case Suceso::ValorEsCategoria:
        return marca(s.categoria, linea, *texto + ", como se ve aquí");
      case Suceso::LineaCortada:
        return marca(kColumnaPalabra, linea, *texto);
      default:
        return;
    }
  }

  // Text after the end marker, up to a Ctrl-Z and beyond: the program never
  // reads it. False when there is none.
  bool noLeidoTrasFln() {
    if (lineaFln_ <= 0) return false;
    std::vector<std::string> tras = lineasTrasFln();
    if (tras.empty()) return false;
    a_.noLeidoDesde = lineaFln_;
    a_.motivo = "tras la marca de fin «FLN», el programa no lee nada más";
    a_.lineasNoLeidas = std::move(tras);
    if (!filas().empty())
      marca(kColumnaPalabra, lineaFln_,
            "tras la marca de fin «FLN» hay " + std::to_string(a_.lineasNoLeidas.size()) +
                (a_.lineasNoLeidas.size() == 1 ? " línea que ni el programa ni el editor leen"
                                               : " líneas que ni el programa ni el editor leen"));
    return true;
  }

  // The lines after the end marker and after a Ctrl-Z, without the empty ones at the end.
  std::vector<std::string> lineasTrasFln() const {
    std::vector<std::string> tras(lineas_.begin() + std::min<std::ptrdiff_t>(lineaFln_, std::ssize(lineas_)),
                                  lineas_.end());
    if (ctrlZ_ != std::string::npos)
      for (std::string& l : lineasDesde(trasCtrlZ(), 1, a_.codificacion)) tras.push_back(std::move(l));
    while (!tras.empty() && recortado(tras.back()).empty()) tras.pop_back();
    return tras;
  }

  // Text after a Ctrl-Z ends the file for the program.
  void noLeidoTrasCtrlZ() {
    if (ctrlZ_ == std::string::npos ||
        bytes_.find_first_not_of(std::string(" \t\r\n\x1A", 5), ctrlZ_) == std::string::npos)
      return;
    const long long linea =
        1 + static_cast<long long>(
                std::count(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(ctrlZ_), '\n'));
    a_.noLeidoDesde = linea;
    a_.motivo = "un carácter Ctrl-Z termina ahí el fichero para el programa";
    a_.lineasNoLeidas = lineasDesde(trasCtrlZ(), 1, a_.codificacion);
    if (!filas().empty())
      marca(kColumnaPalabra, linea,
            a_.motivo + ": ni el programa ni el editor leen las " + std::to_string(a_.lineasNoLeidas.size()) +
                (a_.lineasNoLeidas.size() == 1 ? " línea que lo sigue" : " líneas que lo siguen"));
  }

  // The bytes after the first Ctrl-Z, without the other Ctrl-Z.
  std::string trasCtrlZ() const {
    std::string cola = bytes_.substr(ctrlZ_ + 1);
    std::erase(cola, static_cast<char>(kCtrlZ));
    return cola;
  }

  std::string lineaDelFichero(long long n) const {
    return n >= 1 && n <= static_cast<long long>(lineas_.size()) ? recortado(lineas_[n - 1]) : std::string();
  }

  std::vector<FilaPalabra>& filas() { return a_.documento.filas; }

  // `deLaSiguiente`: told before the word line it concerns is taken.
  void marca(int columna, long long linea, std::string mensaje, bool deLaSiguiente = false) {
    a_.marcas.push_back(Marca{static_cast<int>(filas().size()) - (deLaSiguiente ? 0 : 1), columna, linea,
                              std::move(mensaje)});
  }

  const std::string& bytes_;
  FuenteMemoria todo_;
  const std::size_t ctrlZ_ = bytes_.find(static_cast<char>(kCtrlZ));
  Apertura a_;
  std::vector<std::string> lineas_;
  long long lineaFln_ = 0;
  // The reading under way: the lines of the file before it, the line of the
  // 15th word it stopped at, and its events in the checker's words.
  long long antes_ = 0;
  long long siguiente_ = 0;
  SucesosLectura sucesos_;
};

}  // namespace

Apertura abreDocumento(const std::string& bytes) { return LecturaDocumento(bytes).abre(); }

namespace {

// Takes `utf8` character by character into an Admitido: `regla` may turn a
// character into another (a pasted line break into a blank) or refuse it with
// a reason; characters Windows-1252 lacks and those past `largo` are refused
// too. The first reason given is the one kept.
template <class Regla>
Admitido admite(std::string_view utf8, std::size_t largo, const std::string& demasiado, Regla regla) {
  Admitido r;
  std::size_t caracteres = 0;
  auto motivo = [&r](std::string m) {
    if (r.motivo.empty()) r.motivo = std::move(m);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 u = leeUtf8(utf8.substr(i));
    std::string c(utf8.substr(i, u.largo));
    i += u.largo;
    if (u.estado == EstadoUtf8::Valido && unicodeACp1252(u.punto) < 0) {
      motivo(noCabeEnFichero(c) + ": el programa lo mostraría como «?»");
      continue;
    }
    if (std::string m = regla(c, r.texto); !m.empty()) {
      motivo(std::move(m));
      continue;
    }
    if (caracteres == largo) {
      motivo(demasiado);
      continue;
    }
    r.texto += c;
    ++caracteres;
  }
  return r;
}

bool esControl(std::string_view c) {
  const auto b = static_cast<unsigned char>(c.front());
  return c.size() == 1 && (b < 0x20 || b == 0x7F);
}

}  // namespace

Admitido admiteEnCelda(int columnaRegla, std::string_view utf8) {
  const bool esPalabra = columnaRegla == kColumnaPalabra;
  const std::size_t largo = esPalabra ? kLargoLinea : kLargoRespuesta;
  return admite(utf8, largo,
                std::string(esPalabra ? "una palabra" : "una respuesta") + " tiene como mucho " +
                    std::to_string(largo) + " caracteres: el programa no lee los demás",
                [esPalabra](std::string& c, const std::string& texto) -> std::string {
                  if (esControl(c)) c = " ";  // a pasted line break or tab
                  if (!esPalabra && c == "*")
                    return "una respuesta no puede llevar «*»: en el fichero termina la palabra";
                  if (!esPalabra && c == ":")
                    return "una respuesta no puede llevar «:»: el programa guardaría solo lo escrito delante";
                  if (esPalabra && c == "N" && texto.ends_with("FL"))
                    return "una palabra no puede llevar «FLN», la marca de fin del fichero";
                  return {};
                });
}

Admitido admiteEnNota(std::string_view utf8) {
  return admite(
      utf8, kLargoLinea, "una línea de nota tiene como mucho " + std::to_string(kLargoLinea) + " caracteres",
      [](std::string& c, const std::string&) -> std::string {
        if (c == "*") return "una nota no puede llevar «*»: en el fichero termina la palabra";
        if (c == ":")
          return "una nota no puede llevar «:»: el programa la leería como una respuesta y rechazaría "
                 "el fichero";
        if (c == "\t") c = " ";
        if (esControl(c))
          return "una nota no puede llevar caracteres de control: uno de ellos termina el fichero";
        return {};
      });
}

std::string escribeDocumento(const Documento& d) {
  std::string t;
  auto linea = [&t](std::string_view cp1252) {
    t += cp1252;
    t += kFinDeLinea;
  };
  for (const FilaPalabra& f : d.filas) {
    if (f.vacia()) continue;
    linea(enFichero(f.palabra));
    for (const std::string& n : f.notas)
      if (const std::string nota = enFichero(n); !nota.empty()) linea(nota);
    for (int k = 1; k <= kNumCategorias; ++k)
      if (const std::string v = enFichero(f.respuestas[k - 1]); !v.empty())
        linea(std::string(kNombresCategoria[k - 1]) + ": " + v);
    linea("*");
  }
  linea("FLN");
  return t;
}

std::vector<ProblemaCelda> compruebaDocumento(const Documento& d) {
  std::vector<ProblemaCelda> r;
  for (std::size_t i = 0; i < d.filas.size(); ++i) {
    const FilaPalabra& f = d.filas[i];
    const int fila = static_cast<int>(i);
    if (f.vacia()) {
      r.push_back({fila, kColumnaPalabra, problemaFilaVacia()});
      continue;
    }
    const std::string palabra = recortado(f.palabra);
    for (Problema& p : compruebaPalabra(palabra)) r.push_back({fila, kColumnaPalabra, std::move(p)});
    if (i >= static_cast<std::size_t>(kMaxPalabras) && !palabra.empty()) {
      Problema p = problemaPalabraSobrante(palabra, fila + 1);
      p.nivel = Nivel::Error;
      p.mensaje += ": quite palabras hasta dejar " + std::to_string(kMaxPalabras);
      r.push_back({fila, kColumnaPalabra, std::move(p)});
    }
    std::array<std::string, kNumCategorias> respuestas;
    bool alguna = false;
    for (int k = 1; k <= kNumCategorias; ++k) {
      respuestas[k - 1] = recortado(f.respuestas[k - 1]);
      alguna = alguna || !enFichero(f.respuestas[k - 1]).empty();
    }
    if (!alguna && !palabra.empty()) r.push_back({fila, kColumnaPalabra, problemaSinRespuestas(palabra)});
    std::vector<ProblemaCategoria> solapes = compruebaSolapes(palabra, respuestas);
    for (int k = 1; k <= kNumCategorias; ++k) {
      for (Problema& p : compruebaRespuesta(k, respuestas[k - 1], palabra))
        r.push_back({fila, k, std::move(p)});
      for (ProblemaCategoria& s : solapes)
        if (s.categoria == k) r.push_back({fila, k, std::move(s.problema)});
    }
    for (const std::string& n : f.notas)
      for (Problema& p : compruebaNota(recortado(n))) r.push_back({fila, kColumnaNotas, std::move(p)});
  }
  return r;
}

std::string division(const FilaPalabra& f) {
  const std::string palabra = enFichero(f.palabra);
  std::array<std::string, kNumCategorias> respuestas;
  for (int k = 0; k < kNumCategorias; ++k) respuestas[k] = utf8ACp1252(f.respuestas[k]);
  const Colocacion c = colocaTerminos(palabra, respuestas);
  if (c.piezas.empty()) return {};
  std::string r;
  for (std::size_t i = 0; i < palabra.size();) {
    std::size_t j = i;
    while (j < palabra.size() && c.duena[j] == c.duena[i]) ++j;
    if (!r.empty()) r += '-';
    const std::string trozo = palabra.substr(i, j - i);
    r += c.duena[i] < 0 ? "[" + trozo + "]" : trozo;
    i = j;
  }
  return cp1252AUtf8(r);
}

}  // namespace telvio

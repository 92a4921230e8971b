#include "DocumentoPalabras.h"

#include <algorithm>

namespace telvio {

namespace {

constexpr unsigned char kCtrlZ = 26;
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

// The terms of an answer, as the pupil types them apart.
std::vector<std::string> terminosDe(std::string_view utf8) {
  std::vector<std::string> t;
  std::string actual;
  for (char c : normaliza(utf8ACp1252(utf8))) {
    if (c == '-' || c == ',' || c == ' ') {
      if (!actual.empty()) t.push_back(std::move(actual));
      actual.clear();
    } else {
      actual += c;
    }
  }
  if (!actual.empty()) t.push_back(std::move(actual));
  return t;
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

Apertura abreDocumento(const std::string& bytes) {
  Apertura a;
  std::vector<FilaPalabra>& filas = a.documento.filas;
  OpcionesLectura op;
  op.alSuceso = [&](const Aviso& s) {
    switch (s.suceso) {
      case Suceso::PalabraLeida:
        filas.push_back(FilaPalabra{cp1252AUtf8(s.texto), {}, {}});
        break;
      case Suceso::ValorLeido:
        // As written, before the program's cut: the editor shows what is too long.
        if (!filas.empty()) filas.back().respuestas[s.categoria - 1] = cp1252AUtf8(s.texto);
        break;
      case Suceso::LineaIgnorada:
        if (!filas.empty() && s.texto != " ") filas.back().notas.push_back(cp1252AUtf8(s.texto));
        break;
      case Suceso::ClaveErronea:
        a.noLeidoDesde = s.linea;
        break;
      case Suceso::PalabraSobrante:
        a.noLeidoDesde = s.linea;
        a.motivo = problemaPalabraSobrante(cp1252AUtf8(s.texto)).mensaje;
        break;
      default:
        break;
    }
  };
  FuenteMemoria fuente(bytes);
  const ResultadoLectura leido = leePalabras(fuente, op);
  a.codificacion = leido.codificacion;

  const Informe informe = compruebaPalabras(fuente);
  a.hallazgos = informe.hallazgos;
  if (a.noLeidoDesde) {
    if (a.motivo.empty())
      for (const Hallazgo& h : a.hallazgos)
        if (h.nivel == Nivel::Error && h.linea == *a.noLeidoDesde) {
          a.motivo = h.mensaje;
          break;
        }
    a.lineasNoLeidas = lineasDesde(bytes, *a.noLeidoDesde, a.codificacion);
  }
  return a;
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
    if (f.vacia()) continue;
    const int fila = static_cast<int>(i);
    const std::string palabra = recortado(f.palabra);
    for (Problema& p : compruebaPalabra(palabra)) r.push_back({fila, kColumnaPalabra, std::move(p)});
    for (int k = 1; k <= kNumCategorias; ++k)
      for (Problema& p : compruebaRespuesta(k, recortado(f.respuestas[k - 1]), palabra))
        r.push_back({fila, k, std::move(p)});
    for (const std::string& n : f.notas)
      for (Problema& p : compruebaNota(recortado(n))) r.push_back({fila, kColumnaNotas, std::move(p)});
  }
  return r;
}

std::string division(const FilaPalabra& f) {
  const std::string palabra = enFichero(f.palabra);
  const std::string enMayusculas = mayusculas(palabra);
  // The order morphemes take in a word: prefixes, lexeme, infix, suffix, inflection.
  static constexpr int kOrden[] = {2, 1, 3, 4, 5, 6, 7};
  std::vector<int> pieza(palabra.size(), -1);
  int piezas = 0;
  std::size_t cursor = 0;
  auto libre = [&](std::size_t pos, std::size_t n) {
    return std::all_of(pieza.begin() + pos, pieza.begin() + pos + n, [](int p) { return p < 0; });
  };
  auto busca = [&](const std::string& t, std::size_t desde) -> std::size_t {
    for (std::size_t pos = enMayusculas.find(t, desde); pos != std::string::npos; pos = enMayusculas.find(t, pos + 1))
      if (libre(pos, t.size())) return pos;
    return std::string::npos;
  };
  for (int k : kOrden) {
    for (const std::string& termino : terminosDe(f.respuestas[k - 1])) {
      const std::string t = mayusculas(termino);
      std::size_t pos = busca(t, cursor);
      if (pos == std::string::npos) pos = busca(t, 0);
      if (pos == std::string::npos) continue;
      std::fill(pieza.begin() + pos, pieza.begin() + pos + t.size(), piezas++);
      cursor = pos + t.size();
    }
  }
  if (piezas == 0) return {};
  std::string r;
  for (std::size_t i = 0; i < palabra.size();) {
    std::size_t j = i;
    while (j < palabra.size() && pieza[j] == pieza[i]) ++j;
    if (!r.empty()) r += '-';
    const std::string trozo = palabra.substr(i, j - i);
    r += pieza[i] < 0 ? "[" + trozo + "]" : trozo;
    i = j;
  }
  return cp1252AUtf8(r);
}

}  // namespace telvio

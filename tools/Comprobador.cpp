#include "Comprobador.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "Motor.h"

namespace telvio {

namespace {

// A Windows-1252 text in UTF-8 for a person to read.
std::string visible(std::string_view cp1252) { return visibleUtf8(cp1252AUtf8(cp1252)); }

std::string cita(std::string_view cp1252) { return citaUtf8(cp1252AUtf8(cp1252)); }

QString texto(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Turns the reader's events into findings, each at its line; the answers of
// a word are checked together once the word is over.
class Recolector {
 public:
  explicit Recolector(std::vector<Hallazgo>& h) : h_(h) {}

  void operator()(const Aviso& a) {
    if (std::optional<Problema> p = sucesos_(a)) anade(std::move(*p), a.linea);
    switch (a.suceso) {
      case Suceso::PalabraLeida:
        terminaPalabra();
        palabraActual_ = a.texto;
        break;
      case Suceso::PalabraSobrante:
      case Suceso::FinSinFln:
      case Suceso::FinSinAsterisco:
      case Suceso::Fin:
        ultimaLinea_ = a.linea;
        break;
      case Suceso::ValorEsCategoria:
        lineaValorEsCategoria_ = a.linea;
        break;
      case Suceso::ValorLeido:
        // The terms as the program stores them; a category name stored as its
        // digit has been told about already.
        if (lineaValorEsCategoria_ != a.linea)
          for (Problema& p :
               compruebaTerminos(cp1252AUtf8(recorta(a.texto, kLargoRespuesta)), cp1252AUtf8(palabraActual_)))
            anade(std::move(p), a.linea);
        respuestas_[a.categoria - 1] = cp1252AUtf8(recorta(a.texto, kLargoRespuesta));
        lineaRespuesta_[a.categoria - 1] = a.linea;
        break;
      default:
        break;
    }
  }

  // The last line the reader looked at.
  long long ultimaLinea() const { return ultimaLinea_; }

  // The answers of the word read so far, taken together: two of them on the
  // same letters. Told at the line of the answer that found its letters taken.
  void terminaPalabra() {
    if (!palabraActual_.empty())
      for (ProblemaCategoria& p : compruebaSolapes(cp1252AUtf8(palabraActual_), respuestas_))
        anade(std::move(p.problema), lineaRespuesta_[p.categoria - 1]);
    respuestas_ = {};
    lineaRespuesta_ = {};
    palabraActual_.clear();
  }

 private:
  void anade(Nivel n, std::string m, long long linea) {
    h_.push_back(Hallazgo{std::max(linea, 1LL), n, std::move(m)});
  }
  void anade(Problema p, long long linea) { anade(p.nivel, std::move(p.mensaje), linea); }

  std::vector<Hallazgo>& h_;
  SucesosLectura sucesos_;
  long long ultimaLinea_ = 0;
  std::string palabraActual_;
  long long lineaValorEsCategoria_ = 0;
  std::array<std::string, kNumCategorias> respuestas_;  // UTF-8, as stored
  std::array<long long, kNumCategorias> lineaRespuesta_{};
};

// Looks through the text as the program sees it (the first 80 characters of
// each line, after transcoding a UTF-8 file) for two signs of a file saved in
// the wrong encoding: UTF-8 read as Windows-1252 ("Ã±" for "ñ") and, in a
// UTF-8 file, characters that Windows-1252 lacks (shown as "?").
class BuscaCodificacion {
 public:
  BuscaCodificacion(Codificacion cod, long long ultimaLinea, std::vector<Hallazgo>& h)
      : utf8_(cod == Codificacion::Utf8), ultimaLinea_(ultimaLinea), h_(h) {}

  void recorre(FuenteBytes& fuente) {
    fuente.rebobina(0);
    char buf[1 << 16];
    bool inicio = true;
    for (;;) {
      const std::size_t k = fuente.lee(buf, sizeof buf);
      if (k == 0) return;
      std::size_t i = 0;
      if (inicio && utf8_ && k >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0) i = 3;
      inicio = false;
      for (; i < k; ++i)
        if (!byte(static_cast<unsigned char>(buf[i]))) return;
    }
  }

 private:
  // False once the reading is over.
  bool byte(unsigned char b) {
    if (b == kCtrlZ || linea_ > ultimaLinea_) return false;
    if (b == '\n') {
      ++linea_;
      columna_ = 0;
      anterior_ = 0;
      avisadoDoble_ = avisadoFalta_ = false;
      original_.clear();
      return true;
    }
    if (b == '\r') return true;  // dropped from the line, or ends it with the LF
    if (!utf8_ || b < 0x80) {
      caracter(b);
      return true;
    }
    original_ += static_cast<char>(b);
    const CaracterUtf8 u = leeUtf8(original_);
    if (u.estado == EstadoUtf8::Truncado) return true;
    const bool valido = u.estado == EstadoUtf8::Valido;
    const int c = valido ? unicodeACp1252(u.punto) : -1;
    if (valido && c < 0) falta();
    caracter(c < 0 ? '?' : static_cast<unsigned char>(c));
    original_.clear();
    return true;
  }

  void caracter(unsigned char c) {
    if (++columna_ > kLargoLinea) return;
    if ((anterior_ == 0xC2 || anterior_ == 0xC3) && c >= 0x80 && c <= 0xBF && !avisadoDoble_) {
      avisadoDoble_ = true;
      const char par[2] = {static_cast<char>(anterior_), static_cast<char>(c)};
      h_.push_back(Hallazgo{linea_, Nivel::Aviso,
                            cita(std::string_view(par, 2)) +
                                " parece texto UTF-8 leído como Windows-1252 (¿«" + std::string(par, 2) +
                                "»?): guarde el fichero de nuevo como UTF-8 o como Windows-1252"});
    }
    anterior_ = c;
  }

  void falta() {
    if (avisadoFalta_ || columna_ >= kLargoLinea) return;
    avisadoFalta_ = true;
    h_.push_back(Hallazgo{linea_, Nivel::Aviso, problemaSinWindows1252(original_).mensaje});
  }

  bool utf8_;
  long long ultimaLinea_;
  std::vector<Hallazgo>& h_;
  long long linea_ = 1;
  std::size_t columna_ = 0;
  unsigned char anterior_ = 0;
  bool avisadoDoble_ = false, avisadoFalta_ = false;
  std::string original_;  // the bytes of the character being read
};

// QJsonObject keeps its keys sorted, and QJsonDocument writes either one
// line with no blanks or one value per line; the report has always been one
// line with its keys in this order, a blank after each ',' and ':', and
// scripts may read it so. The document is Qt's and so is the writing of
// every text and number (escapes, UTF-8); the layout is written here.
int puestoClave(const QString& clave) {
  static const QStringList orden = [] {
    QStringList o = {"encoding", "words", "error", "findings", "line", "level", "word"};
    for (int k = 1; k <= kNumCategorias; ++k) o << texto(nombreCategoria(k));
    o << "message";
    return o;
  }();
  return static_cast<int>(orden.indexOf(clave));
}

void escribeJson(std::string& out, const QJsonValue& v) {
  if (v.isObject()) {
    const QJsonObject o = v.toObject();
    QStringList claves = o.keys();
    std::stable_sort(claves.begin(), claves.end(),
                     [](const QString& a, const QString& b) { return puestoClave(a) < puestoClave(b); });
    out += '{';
    for (qsizetype i = 0; i < claves.size(); ++i) {
      if (i > 0) out += ", ";
      escribeJson(out, claves[i]);
      out += ": ";
      escribeJson(out, o.value(claves[i]));
    }
    out += '}';
  } else if (v.isArray()) {
    const QJsonArray a = v.toArray();
    out += '[';
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (i > 0) out += ", ";
      escribeJson(out, a[i]);
    }
    out += ']';
  } else {
    const QByteArray uno = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    out.append(uno.constData() + 1, static_cast<std::size_t>(uno.size()) - 2);  // without "[" and "]"
  }
}

const char* textoNivel(Nivel n) { return n == Nivel::Error ? "error" : "aviso"; }

}  // namespace

Comprobacion compruebaPalabras(FuenteBytes& fuente) {
  Comprobacion inf;
  Recolector recolector(inf.hallazgos);
  OpcionesLectura op;
  op.seguirTrasError = true;
  op.alSuceso = [&recolector](const Aviso& a) { recolector(a); };
  fuente.rebobina(0);
  inf.lectura = leePalabras(fuente, op);
  recolector.terminaPalabra();

  if (!inf.lectura.error && inf.lectura.palabras.empty())
    inf.hallazgos.push_back(Hallazgo{1, Nivel::Aviso, "el fichero no tiene ninguna palabra"});

  BuscaCodificacion(inf.lectura.codificacion, recolector.ultimaLinea(), inf.hallazgos).recorre(fuente);
  std::stable_sort(inf.hallazgos.begin(), inf.hallazgos.end(),
                   [](const Hallazgo& a, const Hallazgo& b) { return a.linea < b.linea; });
  return inf;
}

std::string informeTexto(const std::string& nombre, const Comprobacion& inf) {
  const ResultadoLectura& r = inf.lectura;
  std::string t;
  for (const Hallazgo& h : inf.hallazgos)
    t += nombre + ":" + std::to_string(h.linea) + ": " + textoNivel(h.nivel) + ": " + h.mensaje + "\n";

  const std::string codificacion = r.codificacion == Codificacion::Utf8 ? "UTF-8" : "Windows-1252";
  const std::size_t n = r.palabras.size();
  if (r.error) {
    t += nombre + ": el programa NO carga este fichero: muestra «" + textos::kErrorFichero +
         "» por la clave de la línea " + std::to_string(r.error->linea) + " (codificación " + codificacion +
         ")\n";
    if (n > 0) t += nombre + ": palabras leídas antes de esa clave:\n";
  } else {
    t += nombre + ": el programa carga " + std::to_string(n) + (n == 1 ? " palabra" : " palabras") +
         " (codificación " + codificacion + ")" + (n > 0 ? ":" : "") + "\n";
  }
  for (std::size_t w = 0; w < n; ++w) {
    const PalabraCargada& p = r.palabras[w];
    const std::string numero = std::to_string(w + 1);
    t += std::string(numero.size() < 2 ? 3 : 2, ' ') + numero + ". " + visible(p.palabra) + "   (línea " +
         std::to_string(p.linea) + ")\n";
    bool alguna = false;
    for (int k = 1; k <= kNumCategorias; ++k) {
      if (p.soluciones[k - 1].empty()) continue;
      alguna = true;
      t += "       " + nombreCategoria(k) + ": " + visible(p.soluciones[k - 1]) + "\n";
    }
    if (!alguna) t += "       (ninguna respuesta)\n";
  }
  return t;
}

std::string informeJson(const Comprobacion& inf) {
  const ResultadoLectura& r = inf.lectura;
  QJsonArray palabras;
  for (const PalabraCargada& p : r.palabras) {
    QJsonObject palabra{{"line", qint64{p.linea}}, {"word", texto(cp1252AUtf8(p.palabra))}};
    for (int k = 1; k <= kNumCategorias; ++k)
      palabra.insert(texto(nombreCategoria(k)), texto(cp1252AUtf8(p.soluciones[k - 1])));
    palabras.append(palabra);
  }
  QJsonValue error;  // null while the program loads the file
  if (r.error) {
    // The message of the finding made for that key.
    std::string mensaje;
    for (const Hallazgo& h : inf.hallazgos)
      if (h.nivel == Nivel::Error && h.linea == std::max(r.error->linea, 1LL)) {
        mensaje = h.mensaje;
        break;
      }
    error = QJsonObject{{"line", qint64{r.error->linea}}, {"message", texto(mensaje)}};
  }
  QJsonArray hallazgos;
  for (const Hallazgo& h : inf.hallazgos)
    hallazgos.append(QJsonObject{
        {"line", qint64{h.linea}}, {"level", textoNivel(h.nivel)}, {"message", texto(h.mensaje)}});
  const QJsonObject documento{{"encoding", r.codificacion == Codificacion::Utf8 ? "utf-8" : "windows-1252"},
                              {"words", palabras},
                              {"error", error},
                              {"findings", hallazgos}};
  std::string j;
  escribeJson(j, documento);
  return j + "\n";
}

std::string informeJson(FuenteBytes& fuente) { return informeJson(compruebaPalabras(fuente)); }

}  // namespace telvio

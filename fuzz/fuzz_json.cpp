// The checker's JSON report, read back with Qt's JSON parser, says what was
// read: for any bytes, the words, answers, error and findings of the checker's
// own reading; for a well-formed file written from the bytes, the words and
// answers written into it; and for a report of any words, answers and
// messages, those very texts.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Comprobador.h"
#include "FicheroGenerado.h"
#include "JsonInforme.h"
#include "LectorPalabras.h"
#include "Propiedades.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;

QJsonObject leeJson(const std::string& texto) {
  exige(texto.ends_with("}\n"), "the report is one object and a line end");
  std::string error;
  const std::optional<QJsonObject> j = prueba::leeInformeJson(texto, error);
  if (!j) std::fprintf(stderr, "%s\n", error.c_str());
  exige(j.has_value(), "the report is valid JSON");
  exige(texto == prueba::escritoEnOrden(*j), "the report has its keys, in order, each once");
  return *j;
}

bool esLinea(const QJsonValue& j, long long linea) { return j.isDouble() && j.toInteger() == linea; }
bool esTexto(const QJsonValue& j, const std::string& cp1252) {
  return j.isString() && j.toString().toStdString() == cp1252AUtf8(cp1252);
}
std::string utf8(const QJsonValue& j) { return j.toString().toStdString(); }

// The report's word w: its line, the word and the seven answers, in UTF-8.
void compruebaPalabra(const QJsonValue& p, long long linea, const std::string& palabra,
                      const std::array<std::string, kNumCategorias>& soluciones) {
  exige(p.toObject().size() == 2 + kNumCategorias, "a word has its line, its text and seven answers");
  exige(esLinea(p["line"], linea), "a word's line is the one read");
  exige(esTexto(p["word"], palabra), "a word is the one read");
  for (int k = 1; k <= kNumCategorias; ++k)
    exige(esTexto(p[QString::fromStdString(cp1252AUtf8(kNombresCategoria[k - 1]))], soluciones[k - 1]),
          "an answer is the one read");
}

void compruebaInforme(const std::string& texto, const Comprobacion& inf) {
  const QJsonObject j = leeJson(texto);
  const ResultadoLectura& r = inf.lectura;
  exige(utf8(j["encoding"]) == (r.codificacion == Codificacion::Utf8 ? "utf-8" : "windows-1252"),
        "the encoding is the one read");
  const QJsonArray palabras = j["words"].toArray();
  exige(static_cast<std::size_t>(palabras.size()) == r.palabras.size(), "the report has every word read");
  for (std::size_t w = 0; w < r.palabras.size(); ++w)
    compruebaPalabra(palabras[static_cast<qsizetype>(w)], r.palabras[w].linea, r.palabras[w].palabra,
                     r.palabras[w].soluciones);
  exige(j["error"].isNull() == !r.error, "the error is there when the file is refused");
  if (r.error) exige(esLinea(j["error"]["line"], r.error->linea), "the error is on the bad key's line");
  const QJsonArray hallazgos = j["findings"].toArray();
  exige(static_cast<std::size_t>(hallazgos.size()) == inf.hallazgos.size(), "the report has every finding");
  for (std::size_t i = 0; i < inf.hallazgos.size(); ++i) {
    const Hallazgo& h = inf.hallazgos[i];
    const QJsonValue hallazgo = hallazgos[static_cast<qsizetype>(i)];
    exige(esLinea(hallazgo["line"], h.linea), "a finding's line is its own");
    exige(utf8(hallazgo["level"]) == (h.nivel == Nivel::Error ? "error" : "aviso"),
          "a finding's level is its own");
    exige(utf8(hallazgo["message"]) == h.mensaje, "a finding's message is its own");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  // A word file made of these bytes, as telvio-check --json reports it.
  {
    FuenteMemoria fichero(std::string_view(reinterpret_cast<const char*>(datos), largo));
    const Comprobacion leido = compruebaPalabras(fichero);
    compruebaInforme(informeJson(leido), leido);
  }

  // A well-formed file written from these bytes: the report gives what was written.
  {
    FuzzedDataProvider entrada(datos, largo);
    const fuzz::FicheroGenerado g = fuzz::generaFichero(entrada);
    FuenteMemoria fichero(g.bytes);
    const QJsonObject j = leeJson(informeJson(fichero));
    exige(utf8(j["encoding"]) == (g.utf8 ? "utf-8" : "windows-1252"),
          "a written file is reported in its encoding");
    exige(j["error"].isNull(), "a well-formed file has no error");
    const QJsonArray palabras = j["words"].toArray();
    exige(static_cast<std::size_t>(palabras.size()) == g.palabras.size(),
          "a written file is reported with its words");
    for (std::size_t w = 0; w < g.palabras.size(); ++w)
      compruebaPalabra(palabras[static_cast<qsizetype>(w)], g.palabras[w].linea, g.palabras[w].palabra,
                       g.palabras[w].soluciones);
  }

  // A report holding any Windows-1252 words and answers and any messages.
  FuzzedDataProvider entrada(datos, largo);
  Comprobacion inf;
  inf.lectura.codificacion = entrada.ConsumeBool() ? Codificacion::Utf8 : Codificacion::Windows1252;
  const int palabras = entrada.ConsumeIntegralInRange(0, kMaxPalabras);
  for (int w = 0; w < palabras; ++w) {
    PalabraCargada p;
    p.linea = entrada.ConsumeIntegral<long long>();
    p.palabra = entrada.ConsumeRandomLengthString(kLargoLinea);
    for (auto& s : p.soluciones) s = entrada.ConsumeRandomLengthString(kLargoRespuesta);
    inf.lectura.palabras.push_back(std::move(p));
  }
  if (entrada.ConsumeBool())
    inf.lectura.error = Aviso{Suceso::ClaveErronea, entrada.ConsumeIntegral<long long>(), "", 0, 0};
  while (entrada.remaining_bytes() > 0) {
    Hallazgo h;
    h.linea = entrada.ConsumeIntegral<long long>();
    h.nivel = entrada.ConsumeBool() ? Nivel::Error : Nivel::Aviso;
    h.mensaje = cp1252AUtf8(entrada.ConsumeRandomLengthString(200));
    inf.hallazgos.push_back(std::move(h));
  }
  compruebaInforme(informeJson(inf), inf);
  return 0;
}

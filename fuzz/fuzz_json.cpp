// The checker's JSON report, read back with a strict JSON reader, says what was
// read: for any bytes, the words, answers, error and findings of the checker's
// own reading; for a well-formed file written from the bytes, the words and
// answers written into it; and for a report of any words, answers and
// messages, those very texts.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Comprobador.h"
#include "FicheroGenerado.h"
#include "JsonEstricto.h"
#include "LectorPalabras.h"
#include "Propiedades.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;
using telvio::prueba::Json;

Json leeJson(const std::string& texto) {
  exige(texto.ends_with("}\n"), "the report is one object and a line end");
  try {
    const Json j = prueba::LectorJson::lee(texto);
    exige(j.claves == std::vector<std::string>{"encoding", "words", "error", "findings"},
          "the report has its four keys, in order");
    return j;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    exige(false, "the report is valid JSON");
    return {};
  }
}

bool esLinea(const Json& j, long long linea) {
  return j.tipo == Json::Tipo::Numero && j.numero == static_cast<double>(linea);
}
bool esTexto(const Json& j, const std::string& cp1252) {
  return j.tipo == Json::Tipo::Cadena && j.cadena == cp1252AUtf8(cp1252);
}

// The report's word w: its line, the word and the seven answers, in UTF-8.
void compruebaPalabra(const Json& p, long long linea, const std::string& palabra,
                      const std::array<std::string, kNumCategorias>& soluciones) {
  exige(p.claves.size() == 2 + kNumCategorias, "a word has its line, its text and seven answers");
  exige(esLinea(p["line"], linea), "a word's line is the one read");
  exige(esTexto(p["word"], palabra), "a word is the one read");
  for (int k = 1; k <= kNumCategorias; ++k)
    exige(esTexto(p[cp1252AUtf8(kNombresCategoria[k - 1])], soluciones[k - 1]), "an answer is the one read");
}

void compruebaInforme(const std::string& texto, const Comprobacion& inf) {
  const Json j = leeJson(texto);
  const ResultadoLectura& r = inf.lectura;
  exige(j["encoding"].cadena == (r.codificacion == Codificacion::Utf8 ? "utf-8" : "windows-1252"),
        "the encoding is the one read");
  const auto& palabras = j["words"].lista;
  exige(palabras.size() == r.palabras.size(), "the report has every word read");
  for (std::size_t w = 0; w < palabras.size(); ++w)
    compruebaPalabra(palabras[w], r.palabras[w].linea, r.palabras[w].palabra, r.palabras[w].soluciones);
  exige(j["error"].esNulo() == !r.error, "the error is there when the file is refused");
  if (r.error) exige(esLinea(j["error"]["line"], r.error->linea), "the error is on the bad key's line");
  const auto& hallazgos = j["findings"].lista;
  exige(hallazgos.size() == inf.hallazgos.size(), "the report has every finding");
  for (std::size_t i = 0; i < hallazgos.size(); ++i) {
    const Hallazgo& h = inf.hallazgos[i];
    exige(esLinea(hallazgos[i]["line"], h.linea), "a finding's line is its own");
    exige(hallazgos[i]["level"].cadena == (h.nivel == Nivel::Error ? "error" : "aviso"),
          "a finding's level is its own");
    exige(hallazgos[i]["message"].cadena == h.mensaje, "a finding's message is its own");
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
    const Json j = leeJson(informeJson(fichero));
    exige(j["encoding"].cadena == (g.utf8 ? "utf-8" : "windows-1252"),
          "a written file is reported in its encoding");
    exige(j["error"].esNulo(), "a well-formed file has no error");
    const auto& palabras = j["words"].lista;
    exige(palabras.size() == g.palabras.size(), "a written file is reported with its words");
    for (std::size_t w = 0; w < palabras.size(); ++w)
      compruebaPalabra(palabras[w], g.palabras[w].linea, g.palabras[w].palabra, g.palabras[w].soluciones);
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

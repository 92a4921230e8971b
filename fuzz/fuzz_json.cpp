// The checker's JSON report is always valid JSON, whatever file it reads and
// whatever bytes the words, answers and messages it reports hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Comprobador.h"
#include "LectorPalabras.h"
#include "Propiedades.h"
#include "ValidadorJson.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;
using telvio::fuzz::ValidadorJson;

void compruebaJson(const std::string& json) {
  std::vector<std::string> claves;
  exige(ValidadorJson().valida(json, &claves), "the report is valid JSON");
  exige(claves == std::vector<std::string>{"encoding", "words", "error", "findings"},
        "the report has its four keys, in order");
  exige(json.ends_with("}\n"), "the report is one object and a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  // The report of a word file made of these bytes, as telvio-check --json gives it.
  {
    FuenteMemoria fichero(std::string_view(reinterpret_cast<const char*>(datos), largo));
    compruebaJson(informeJson(fichero));
  }

  // A report holding any Windows-1252 words and answers and any messages.
  FuzzedDataProvider entrada(datos, largo);
  Informe inf;
  inf.lectura.codificacion = entrada.ConsumeBool() ? Codificacion::Utf8 : Codificacion::Windows1252;
  const int palabras = entrada.ConsumeIntegralInRange(0, kMaxPalabras);
  for (int w = 0; w < palabras; ++w) {
    PalabraCargada p;
    p.linea = entrada.ConsumeIntegral<long long>();
    p.palabra = entrada.ConsumeRandomLengthString(kLargoLinea);
    for (auto& s : p.soluciones) s = entrada.ConsumeRandomLengthString(kLargoRespuesta);
    inf.lectura.palabras.push_back(std::move(p));
  }
  if (entrada.ConsumeBool()) inf.lectura.error = Aviso{Suceso::ClaveErronea, entrada.ConsumeIntegral<long long>(), "", 0, 0};
  while (entrada.remaining_bytes() > 0) {
    Hallazgo h;
    h.linea = entrada.ConsumeIntegral<long long>();
    h.nivel = entrada.ConsumeBool() ? Nivel::Error : Nivel::Aviso;
    h.mensaje = cp1252AUtf8(entrada.ConsumeRandomLengthString(200));
    inf.hallazgos.push_back(std::move(h));
  }
  compruebaJson(informeJson(inf));
  return 0;
}

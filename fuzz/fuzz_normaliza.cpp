// normaliza and the comparison of the correction on any bytes.
//
// normaliza never leaves a blank beside a hyphen nor a ')' and, applied to its
// own result, changes nothing, except where its steps uncover something that
// an earlier step would have taken: a blank or control character at either end
// (after a removed "(" or ")") or a "(" at the start (after a removed ")").
//
// The comparison must accept what the pupil typed exactly as the teacher wrote
// it, whatever the case of its ASCII letters and the blanks around its hyphens.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Propiedades.h"
#include "Texto.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;

bool control(char c) { return static_cast<unsigned char>(c) <= 32; }

// The answer as the answer field stores it when the pupil leaves it.
std::string guardada(std::string_view tecleada) { return recorta(normaliza(tecleada), kLargoRespuesta); }

std::string conBlancosJuntoAGuiones(std::string_view t) {
  std::string r;
  for (char c : t) {
    if (c == '-') r += "  -  ";
    else r += c;
  }
  return r;
}

std::string minusculas(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view x(reinterpret_cast<const char*>(datos), largo);

  const std::string n = normaliza(x);
  exige(n.size() <= x.size(), "normaliza never lengthens");
  exige(n.find(" -") == std::string::npos && n.find("- ") == std::string::npos,
        "no blank beside a hyphen");
  exige(n.find(')') == std::string::npos, "no closing parenthesis");
  if (!n.empty() && !control(n.front()) && !control(n.back()) && n.front() != '(')
    exige(normaliza(n) == n, "normaliza is idempotent on its results");
  exige(mayusculas(n) == normaliza(mayusculas(x)), "capitals and normaliza commute");

  // A solution as the reader stores it: at most 66 characters.
  const std::string solucion = recorta(x, kLargoRespuesta);
  exige(mismaRespuesta(solucion, guardada(solucion)), "the solution typed as written is a hit");
  exige(mismaRespuesta(solucion, guardada(mayusculas(solucion))), "an answer in capitals is a hit");
  exige(mismaRespuesta(solucion, guardada(minusculas(solucion))), "an answer in small letters is a hit");
  const std::string espaciada = conBlancosJuntoAGuiones(solucion);
  if (normaliza(espaciada).size() <= kLargoRespuesta)
    exige(mismaRespuesta(solucion, guardada(espaciada)), "blanks around hyphens do not matter");
  return 0;
}

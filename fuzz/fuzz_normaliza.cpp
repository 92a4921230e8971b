// normaliza and the comparison of the correction on any bytes.
//
// normaliza gives what its five steps, carried out one after the other as
// written, give: it removes blanks and control characters at the ends, the
// "(" at the start, every ")" and the blanks that touch a hyphen, and nothing
// else.
//
// The comparison must accept what the pupil typed exactly as the teacher wrote
// it, whatever the case of its ASCII letters and the blanks around its hyphens,
// and refuse an answer with a character that counts taken away or added.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Propiedades.h"
#include "Texto.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;

bool control(char c) { return static_cast<unsigned char>(c) <= 32; }

// The five steps of the normalisation, each done as its rule says, one
// removal at a time (slow, so only on short texts).
std::string cincoPasos(std::string t) {
  std::size_t a = 0, b = t.size();
  while (a < b && control(t[a])) ++a;
  while (b > a && control(t[b - 1])) --b;
  t = t.substr(a, b - a);
  while (!t.empty() && t.front() == '(') t.erase(0, 1);
  for (std::size_t i; (i = t.find(')')) != std::string::npos;) t.erase(i, 1);
  for (std::size_t i; (i = t.find(" -")) != std::string::npos;) t.erase(i, 1);
  for (std::size_t i; (i = t.find("- ")) != std::string::npos;) t.erase(i + 1, 1);
  return t;
}
constexpr std::size_t kLargoModelo = 1024;

// A character that no normalisation removes: one of them more or fewer makes
// another answer, whatever the case of the letters.
bool cuenta(char c) { return !control(c) && c != '(' && c != ')'; }

// The answer as the answer field stores it when the pupil leaves it.
std::string guardada(std::string_view tecleada) { return recorta(normaliza(tecleada), kLargoRespuesta); }

std::string conBlancosJuntoAGuiones(std::string_view t) {
  std::string r;
  for (char c : t) {
    if (c == '-')
      r += "  -  ";
    else
      r += c;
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
  if (x.size() <= kLargoModelo) exige(n == cincoPasos(std::string(x)), "normaliza does its five steps");
  // What the steps leave, on texts of any length.
  exige(n.size() <= x.size(), "normaliza never lengthens");
  exige(n.find(" -") == std::string::npos && n.find("- ") == std::string::npos, "no blank beside a hyphen");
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

  // One character that counts more or fewer makes another answer.
  const std::size_t h = std::hash<std::string_view>{}(x);
  std::string mas = solucion;
  mas.insert(h % (mas.size() + 1), 1, 'x');
  if (normaliza(mas).size() <= kLargoRespuesta)
    exige(!mismaRespuesta(solucion, guardada(mas)), "an answer with a letter more is refused");
  std::size_t cuentan = 0;
  for (char c : solucion) cuentan += cuenta(c);
  if (cuentan > 0) {
    std::string menos = solucion;
    std::size_t quitar = h % cuentan;
    for (std::size_t i = 0; i < menos.size(); ++i)
      if (cuenta(menos[i]) && quitar-- == 0) {
        menos.erase(i, 1);
        break;
      }
    exige(!mismaRespuesta(solucion, guardada(menos)), "an answer with a character less is refused");
  }
  return 0;
}

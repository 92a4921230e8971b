/*
 * Checks addresses and host names by plain scans over the bytes, keeping no state.
 * esDireccionSimple cuts the text at its "@" and requires a dot-atom before it and a domain after
 * it; tieneSaltoLinea stands apart, for values that need only be free of line breaks.
 */
#include "Direcciones.h"

#include <algorithm>

namespace telvio {

namespace {

bool esAtext(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// dot-atom: atoms of atext joined by single dots.
bool esDotAtom(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '.') {
      // Reading s[i + 1] stays in range because a final dot was refused above.
      if (s[i + 1] == '.') return false;
    } else if (!esAtext(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool esDominio(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  std::size_t inicio = 0;
  while (true) {
    // With no dot left, find gives npos and min turns it into the end of the text, which marks the
    // last label. In "a.es." the last label is empty, so a final dot is refused.
    const std::size_t fin = std::min(s.find('.', inicio), s.size());
    const std::string_view etiqueta = s.substr(inicio, fin - inicio);
    if (etiqueta.empty() || etiqueta.size() > 63) return false;
    if (etiqueta.front() == '-' || etiqueta.back() == '-') return false;
    for (char ch : etiqueta) {
      const auto c = static_cast<unsigned char>(ch);
      const bool valido =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!valido) return false;
    }
    if (fin == s.size()) return true;
    inicio = fin + 1;
  }
}

bool tieneSaltoLinea(std::string_view texto) { return texto.find_first_of("\r\n") != std::string_view::npos; }

bool esDireccionSimple(std::string_view direccion) {
  if (direccion.size() > 254) return false;
  const std::size_t arroba = direccion.rfind('@');
  if (arroba == std::string_view::npos) return false;
  const std::string_view local = direccion.substr(0, arroba);
  return local.size() <= 64 && esDotAtom(local) && esDominio(direccion.substr(arroba + 1));
}

}  // namespace telvio

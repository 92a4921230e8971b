#include "Texto.h"

#include <array>

namespace telvio {

const std::string_view kNombresCategoria[kNumCategorias] = {"LEXEMA",     "PREFIJO",   "INFIJO",   "SUFIJO",
                                                            "DESINENCIA", "G\xC9NERO", "N\xDAMERO"};

void quitaBlancos(std::string& texto) {
  const std::string_view queda = sinBlancos(texto);
  const auto inicio = static_cast<std::size_t>(queda.data() - texto.data());
  texto.erase(inicio + queda.size());
  texto.erase(0, inicio);
}

std::string separaCampo(std::string& linea) {
  const std::size_t dosPuntos = linea.find(':');
  std::string campo = linea.substr(0, dosPuntos);
  linea.erase(0, dosPuntos == std::string::npos ? linea.size() : dosPuntos + 1);
  for (int k = 0; k < kNumCategorias; ++k) {
    if (campo == kNombresCategoria[k]) return std::string(1, static_cast<char>('1' + k));
  }
  return campo;
}

NumeroClave convierteClave(std::string_view clave) {
  // A whole number: an optional sign and decimal digits, nothing else, within
  // the range of a 32-bit integer.
  std::size_t i = 0;
  bool negativo = false;
  if (i < clave.size() && (clave[i] == '+' || clave[i] == '-')) negativo = clave[i++] == '-';
  if (i == clave.size()) return {};
  long long valor = 0;
  for (; i < clave.size(); ++i) {
    if (clave[i] < '0' || clave[i] > '9') return {};
    valor = valor * 10 + (clave[i] - '0');
    if (valor > 2147483648LL) return {};
  }
  if (negativo) valor = -valor;
  if (valor > 2147483647LL) return {};
  return {true, valor};
}

std::string normaliza(std::string_view texto) {
  auto control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t inicio = 0, fin = texto.size();
  while (inicio < fin && control(texto[inicio])) ++inicio;
  while (fin > inicio && control(texto[fin - 1])) --fin;
  while (inicio < fin && texto[inicio] == '(') ++inicio;

  std::string sinParentesis;
  sinParentesis.reserve(fin - inicio);
  for (std::size_t i = inicio; i < fin; ++i)
    if (texto[i] != ')') sinParentesis += texto[i];

  // Every blank that touches a hyphen goes; other blanks stay.
  std::string r;
  r.reserve(sinParentesis.size());
  for (std::size_t i = 0; i < sinParentesis.size(); ++i) {
    const char c = sinParentesis[i];
    if (c == ' ') {
      std::size_t j = i;
      while (j < sinParentesis.size() && sinParentesis[j] == ' ') ++j;
      const bool guionDespues = j < sinParentesis.size() && sinParentesis[j] == '-';
      const bool guionAntes = !r.empty() && r.back() == '-';
      if (!guionDespues && !guionAntes) r.append(j - i, ' ');
      i = j - 1;
    } else {
      r += c;
    }
  }
  return r;
}

std::string mayusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

namespace {
// normaliza until it changes nothing more. One pass is not always enough: a
// removed ")" can leave a blank at the end ("des )" gives "des ") or a "(" at
// the start, and a removed "(" a blank at the start ("( des" gives " des"),
// which the next pass takes. The stored answer has already been through one
// pass when the pupil left the field, the solution has not; comparing the
// settled forms keeps the two sides alike, so the solution typed as written
// is a hit. Every pass that changes the text shortens it, so this ends.
std::string normalizaDelTodo(std::string_view texto) {
  std::string actual = normaliza(texto);
  for (;;) {
    std::string siguiente = normaliza(actual);
    if (siguiente == actual) return actual;
    actual = std::move(siguiente);
  }
}
}  // namespace

bool mismaRespuesta(std::string_view solucion, std::string_view respuesta) {
  return mayusculas(normalizaDelTodo(solucion)) == mayusculas(normalizaDelTodo(respuesta));
}

std::string recorta(std::string_view texto, std::size_t n) { return std::string(texto.substr(0, n)); }

int porcentaje(long long parte, long long total) {
  if (total == 0) return 0;
  const long long numerador = 100 * parte;
  long long q = numerador / total;
  const long long resto = numerador % total;
  if (2 * resto > total || (2 * resto == total && q % 2 != 0)) ++q;
  return static_cast<int>(q);
}

namespace {
// Code points of the bytes 0x80..0x9F; the five holes map to themselves.
constexpr std::array<char32_t, 32> kAltos = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void anadeUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

char32_t cp1252AUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kAltos[c - 0x80];
  return c;
}

int unicodeACp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kAltos.size(); ++i)
    if (kAltos[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

std::string cp1252AUtf8(std::string_view texto) {
  std::string r;
  r.reserve(texto.size() + texto.size() / 4);
  for (char c : texto) anadeUtf8(r, cp1252AUnicode(static_cast<unsigned char>(c)));
  return r;
}

CaracterUtf8 leeUtf8(std::string_view bytes) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80) return {EstadoUtf8::Valido, b, 1};
  // The continuation bytes a lead byte asks for, and the narrower range its
  // first one must fall in to keep the form shortest, off the surrogates and
  // within U+10FFFF.
  std::size_t largo = 0;
  unsigned char min = 0x80, max = 0xBF;
  char32_t punto = 0;
  if (b < 0xC0) return {EstadoUtf8::Invalido, 0xFFFD, 1};
  if (b < 0xC2) return {EstadoUtf8::Sobrelargo, 0xFFFD, 1};
  if (b < 0xE0) {
    largo = 2;
    punto = b & 0x1F;
  } else if (b < 0xF0) {
    largo = 3;
    punto = b & 0x0F;
    if (b == 0xE0) min = 0xA0;
    if (b == 0xED) max = 0x9F;
  } else if (b < 0xF5) {
    largo = 4;
    punto = b & 0x07;
    if (b == 0xF0) min = 0x90;
    if (b == 0xF4) max = 0x8F;
  } else {
    return {b < 0xF8 ? EstadoUtf8::FueraDeRango : EstadoUtf8::Invalido, 0xFFFD, 1};
  }
  for (std::size_t i = 1; i < largo; ++i) {
    if (i == bytes.size()) return {EstadoUtf8::Truncado, 0xFFFD, i};
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < min || c > max) {
      EstadoUtf8 e = EstadoUtf8::Invalido;
      if (i == 1 && c >= 0x80 && c <= 0xBF)
        e = b == 0xE0 || b == 0xF0 ? EstadoUtf8::Sobrelargo
            : b == 0xED            ? EstadoUtf8::Suplente
                                   : EstadoUtf8::FueraDeRango;
      return {e, 0xFFFD, i};
    }
    min = 0x80;
    max = 0xBF;
    punto = (punto << 6) | (c & 0x3F);
  }
  return {EstadoUtf8::Valido, punto, largo};
}

std::string utf8ACp1252(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    const CaracterUtf8 c = leeUtf8(texto.substr(i));
    if (c.estado != EstadoUtf8::Valido) {
      // One '?' for every byte of what is not a character.
      r += '?';
      ++i;
      continue;
    }
    const int byte = unicodeACp1252(c.punto);
    r += byte < 0 ? '?' : static_cast<char>(byte);
    i += c.largo;
  }
  return r;
}

namespace {

// The plain ASCII letter of a Windows-1252 accented one, or 0.
char sinAcento(unsigned char c) {
  static constexpr std::string_view kDe =
      "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC"
      "\xDD"
      "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC"
      "\xFD\xFF";
  static constexpr std::string_view kA =
      "AAAAAACEEEEIIIINOOOOOUUUUY"
      "aaaaaaceeeeiiiinooooouuuuyy";
  const std::size_t p = kDe.find(static_cast<char>(c));
  return p == std::string_view::npos ? 0 : kA[p];
}

constexpr std::size_t kLargoParteNombre = 60;

}  // namespace

char quitaAcento(char c) {
  const char s = sinAcento(static_cast<unsigned char>(c));
  return s ? s : c;
}

std::string parteSegura(std::string_view cp1252, std::string_view siVacia) {
  std::string r;
  for (char ch : cp1252) {
    const auto c = static_cast<unsigned char>(ch);
    char s = 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
      s = static_cast<char>(c);
    } else {
      s = sinAcento(c);
    }
    if (s == 0) s = '_';
    // One '_' for a run of blanks or symbols.
    if (s == '_' && !r.empty() && r.back() == '_') continue;
    r += s;
    if (r.size() == kLargoParteNombre) break;
  }
  while (!r.empty() && (r.front() == '.' || r.front() == '_' || r.front() == '-')) r.erase(0, 1);
  while (!r.empty() && (r.back() == '.' || r.back() == '_')) r.pop_back();
  return r.empty() ? std::string(siVacia) : r;
}

std::string escapaHtml(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&#39;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

}  // namespace telvio

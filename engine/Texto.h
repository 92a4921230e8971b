#pragma once
// Text routines of the exercise. Every text here is single-byte Windows-1252,
// one byte per character; conversion to and from Unicode happens only through
// cp1252AUtf8 / utf8ACp1252, at the edge of the program.

#include <cstdint>
#include <string>
#include <string_view>

namespace telvio {

inline constexpr int kMaxPalabras = 14;
inline constexpr int kNumCategorias = 7;
inline constexpr std::size_t kLargoLinea = 80;      // word lines, words, pupil name and group
inline constexpr std::size_t kLargoRespuesta = 66;  // answers and solutions

// The seven category keys of a word file, in category order (1..7), Windows-1252.
extern const std::string_view kNombresCategoria[kNumCategorias];

// Removes blanks (code 32 only) at both ends, but never below one character:
// a text of blanks becomes a single blank.
void quitaBlancos(std::string& texto);
// What quitaBlancos leaves of `texto`, as a piece of it.
inline std::string_view sinBlancos(std::string_view texto) {
  while (texto.size() > 1 && texto.front() == ' ') texto.remove_prefix(1);
  while (texto.size() > 1 && texto.back() == ' ') texto.remove_suffix(1);
  return texto;
}

// Takes the next field from the front of `linea`: the text up to the first ':'
// (or all of it), removing that text and the ':' from `linea`. A field that is
// exactly a category name is returned as that category's digit.
std::string separaCampo(std::string& linea);

// The category named by a key: its number when the key is a whole number
// (after separaCampo has turned names into digits). Empty when the key is not
// a whole number at all; a whole number outside 1..7 is returned as is.
struct NumeroClave {
  bool esNumero = false;
  long long valor = 0;
};
NumeroClave convierteClave(std::string_view clave);

// The normalised form of a typed term: control characters and blanks trimmed,
// leading '(' and every ')' removed, blanks beside hyphens removed.
std::string normaliza(std::string_view texto);

// ASCII a-z to A-Z; every other byte (accented letters, ñ) unchanged.
std::string mayusculas(std::string_view texto);

// The correction's comparison of a stored answer with the expected one: equal
// after normalisation and capitals. An answer typed exactly as the solution is
// written is always a hit.
bool mismaRespuesta(std::string_view solucion, std::string_view respuesta);

// The first `n` characters of `texto`.
std::string recorta(std::string_view texto, std::size_t n);

// 100*parte/total rounded to the nearest whole number, halves to even; 0 when total is 0.
int porcentaje(long long parte, long long total);

// What the bytes at the front of a UTF-8 text hold.
enum class EstadoUtf8 : unsigned char {
  Valido,        // a whole character, the shortest form of a code point
  Truncado,      // a good start of a character, but the bytes end before it does
  Invalido,      // a byte that cannot begin a character, or a character cut by one that cannot go on with it
  Sobrelargo,    // a longer form than the code point needs (C0, C1, E0 80..9F, F0 80..8F)
  Suplente,      // a UTF-16 surrogate, U+D800..U+DFFF (ED A0..BF)
  FueraDeRango,  // beyond U+10FFFF (F4 90..BF, F5..F7)
};

struct CaracterUtf8 {
  EstadoUtf8 estado = EstadoUtf8::Invalido;
  // The code point when Valido; U+FFFD otherwise.
  char32_t punto = 0xFFFD;
  // Bytes taken: the whole character when Valido, every byte there is when
  // Truncado, and otherwise the bytes that looked right before the fault was
  // plain (at least one), so a caller skipping them resumes where a new
  // character may begin.
  std::size_t largo = 1;
};

// The UTF-8 decoder of the program: the first character of `bytes` (not empty),
// by the strict rules of UTF-8. A block read piece by piece can be fed again
// with more bytes while the answer is Truncado.
CaracterUtf8 leeUtf8(std::string_view bytes);

// Windows-1252 <-> UTF-8. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which have no
// character in Windows-1252, travel as U+0081 etc. so the round trip is exact.
// A character with no Windows-1252 form becomes '?'; each byte of a sequence
// leeUtf8 does not take as Valido too.
std::string cp1252AUtf8(std::string_view texto);
std::string utf8ACp1252(std::string_view texto);
char32_t cp1252AUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or -1 when it has none.
int unicodeACp1252(char32_t c);

// A Windows-1252 letter with its accent taken off (á -> a, Ñ -> N); any other
// byte as it is.
char quitaAcento(char c);

// A piece of a file name made of a Windows-1252 text: letters without their
// accents, digits, '.' and '-', one '_' for each run of anything else, at most
// 60 characters and nothing at the ends that a file manager would hide or
// trip over; `siVacia` when nothing is left.
std::string parteSegura(std::string_view cp1252, std::string_view siVacia);

// The text with &, <, >, " and ' written as HTML's entities, for a page's
// text and its attribute values alike.
std::string escapaHtml(std::string_view s);

}  // namespace telvio

/*
 * Checks the text helpers against tables of cases: putting an answer in normal form and comparing
 * it with the solution, cutting fields and keys out of a line, rounding a percentage, and
 * converting between Windows-1252 and UTF-8. The expected values follow from each other across
 * tests: the comparison cases build on what normaliza leaves behind, and the conversion of broken
 * bytes to '?' matches the lengths expected of leeUtf8. Most tables run inside one test and name
 * the failing row with SCOPED_TRACE; those for normaliza and leeUtf8 are parameterised, so each
 * row is a test of its own.
 */
#include "Texto.h"

#include <gtest/gtest.h>

namespace telvio {
namespace {

struct CasoNormaliza {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // ASCII letters, digits or underscores.
  const char* nombre;
  const char* entrada;
  const char* esperado;
  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
  // as a dump of the struct's bytes.
  friend void PrintTo(const CasoNormaliza& c, std::ostream* os) { *os << c.nombre; }
};

class Normaliza : public ::testing::TestWithParam<CasoNormaliza> {};

TEST_P(Normaliza, DaLaFormaEsperada) {
  const auto& c = GetParam();
  EXPECT_EQ(normaliza(c.entrada), c.esperado);
}

// Blanks at the ends go, but one uncovered by removing an opening parenthesis stays: "( des" gives
// " des". An opening parenthesis goes only at the start, a closing one also inside, so "x(y)z"
// gives "x(yz".
INSTANTIATE_TEST_SUITE_P(
    Casos, Normaliza,
    ::testing::Values(CasoNormaliza{"ParentesisAlrededor", "(des)", "des"},
                      CasoNormaliza{"DosParentesisIniciales", "((des", "des"},
                      CasoNormaliza{"ParentesisInterior", "x(y)z", "x(yz"},
                      CasoNormaliza{"BlancosJuntoAlGuion", "des - hac", "des-hac"},
                      CasoNormaliza{"VariosBlancosJuntoAlGuion", "des   -    hac", "des-hac"},
                      CasoNormaliza{"BlancoSinGuionSeQueda", "des hac", "des hac"},
                      CasoNormaliza{"SoloBlancos", "    ", ""},
                      CasoNormaliza{"BlancosYTabuladores", " \t niñ\t \r\n", "niñ"},
                      CasoNormaliza{"BlancoTrasParentesisInicialSeQueda", "( des", " des"},
                      CasoNormaliza{"GuionesSeguidos", "a - - b", "a--b"}, CasoNormaliza{"Vacio", "", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The correction's comparison, with the answer stored as leaving its field stores it.
TEST(MismaRespuesta, ComparaComoLaCorreccion) {
  // The accented row fails because upper-casing touches ASCII letters only: byte E9 never becomes
  // C9. For "( des", one pass leaves " des", yet both that and a plain "des" must count as right.
  struct {
    const char* solucion;
    const char* tecleada;
    bool acierto;
  } casos[] = {
      {"SUFIJO", "sufijo", true},
      {"G\xC9NERO", "g\xE9nero", false},
      {"a-b", "a - b", true},
      {"a-b", "b-a", false},
      {"", "", true},
      {"", "x", false},
      // Written exactly as the solution, even where one pass of normaliza
      // leaves something that a second pass takes.
      {"des )", "des )", true},
      {"( des", "( des", true},
      {"()(des", "()(des", true},
      {"( des", "des", true},
      {"(des)", "des", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.solucion) + " / " + c.tecleada);
    // Repeats the steps an answer goes through before it is compared, normal form first and then
    // the cut to kLargoRespuesta, so mismaRespuesta receives a stored answer and not the raw
    // typing.
    const std::string guardada = recorta(normaliza(c.tecleada), kLargoRespuesta);
    EXPECT_EQ(mismaRespuesta(c.solucion, guardada), c.acierto);
  }
}

// Only spaces count as blanks here, so tabs stay. A text made of spaces alone shrinks to one space
// instead of becoming empty, while an empty one stays empty.
TEST(QuitaBlancos, QuitaSoloBlancosYDejaUnoSiNoHayMas) {
  struct {
    std::string entrada, esperado;
  } casos[] = {{"", ""},  {"  niñas  ", "niñas"}, {"     ", " "}, {"\tLEXEMA\t", "\tLEXEMA\t"}, {" a", "a"},
               {"x", "x"}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    std::string t = c.entrada;
    quitaBlancos(t);
    EXPECT_EQ(t, c.esperado);
    // The copying form must agree with the in-place one on every row.
    EXPECT_EQ(sinBlancos(c.entrada), c.esperado);
  }
}

// Each call takes the text up to the first colon out of linea, colon included; with no colon left
// it takes the rest and leaves linea empty. A known name comes back as its number, but only on an
// exact match: "LEXEMA " with a trailing blank is returned as it is.
TEST(SeparaCampo, TomaCampoHastaDosPuntosYConvierteNombres) {
  std::string linea = "LEXEMA: niñ:otro";
  EXPECT_EQ(separaCampo(linea), "1");
  EXPECT_EQ(linea, " niñ:otro");
  EXPECT_EQ(separaCampo(linea), " niñ");
  EXPECT_EQ(linea, "otro");
  EXPECT_EQ(separaCampo(linea), "otro");
  EXPECT_EQ(linea, "");

  std::string valorCategoria = "G\xC9NERO";
  EXPECT_EQ(separaCampo(valorCategoria), "6");
  std::string conBlanco = "LEXEMA :x";
  EXPECT_EQ(separaCampo(conBlanco), "LEXEMA ");
}

// The whole text must be an integer, with an optional sign: "1 " and a lone "+" are refused.
// 2147483647, the largest 32-bit signed value, is still accepted, while 99999999999 is not a
// number rather than a wrapped one.
TEST(ConvierteClave, SoloNumerosEnterosSonClaves) {
  struct {
    const char* clave;
    bool esNumero;
    long long valor;
  } casos[] = {{"3", true, 3},
               {"+7", true, 7},
               {"0", true, 0},
               {"-2", true, -2},
               {"12", true, 12},
               {"", false, 0},
               {"lexema", false, 0},
               {"1 ", false, 0},
               {"+", false, 0},
               {"99999999999", false, 0},
               {"2147483647", true, 2147483647}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.clave);
    const auto r = convierteClave(c.clave);
    EXPECT_EQ(r.esNumero, c.esNumero);
    // For refused keys the value in the table is only filler, so it isn't compared.
    if (c.esNumero) {
      EXPECT_EQ(r.valor, c.valor);
    }
  }
}

TEST(Mayusculas, SoloCambiaLetrasAscii) {
  EXPECT_EQ(mayusculas("sufijo"), "SUFIJO");
  EXPECT_EQ(mayusculas("g\xE9nero \xF1"), "G\xE9NERO \xF1");
}

// Exact halves go to the even neighbour: 7/8 is 87.5 and gives 88, but 1/8 is 12.5 and gives 12;
// likewise 1/200 gives 0 and 3/200 gives 2. A total of zero gives 0 instead of dividing.
TEST(Porcentaje, RedondeaAlParMasCercano) {
  struct {
    long long parte, total;
    int esperado;
  } casos[] = {{7, 8, 88}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62},  {10, 13, 77}, {3, 13, 23}, {0, 0, 0},
               {1, 2, 50}, {1, 3, 33}, {2, 3, 67}, {1, 200, 0}, {3, 200, 2},  {5, 5, 100}};
  for (auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.parte << "/" << c.total);
    EXPECT_EQ(porcentaje(c.parte, c.total), c.esperado);
  }
}

TEST(Codificacion, IdaYVueltaExactaParaLosDoscientosCincuentaYSeisBytes) {
  std::string todos;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
  // Covers the five bytes to which Windows-1252 assigns no character as well; they too must
  // survive the round trip.
  EXPECT_EQ(utf8ACp1252(cp1252AUtf8(todos)), todos);
  // The literal is split because a hex escape takes every hex digit after it, and the "a" would
  // otherwise join \xF1.
  EXPECT_EQ(cp1252AUtf8("ni\xF1"
                        "a \x80"),
            "niña €");
}

// A well-formed character missing from Windows-1252 costs one '?' whatever its length, whereas
// malformed input costs one for each byte rejected.
TEST(Codificacion, LoQueNoCabeEnWindows1252SeVuelveInterrogacion) {
  EXPECT_EQ(utf8ACp1252("a\xE2\x86\x92"
                        "b"),
            "a?b");                                 // U+2192
  EXPECT_EQ(utf8ACp1252("\xF0\x9F\x98\x80"), "?");  // emoji
  EXPECT_EQ(utf8ACp1252("\xC3"), "?");              // cut sequence
  EXPECT_EQ(utf8ACp1252("\xED\xA0\x80"), "???");    // surrogate
  EXPECT_EQ(utf8ACp1252("\xE2\x82"
                        "A"),
            "??A");  // one '?' for each byte of a broken character
}

// What leeUtf8 makes of the first character of a byte sequence: the edges of
// each length, the forms UTF-8 forbids, and where a broken one ends.
struct CasoUtf8 {
  const char* nombre;
  // A std::string and not a C string, so that the row holding a single zero byte keeps its length
  // of 1.
  std::string bytes;
  EstadoUtf8 estado;
  char32_t punto;  // when Valido
  // Bytes the reader must step over, also when the character is bad, so that reading can go on
  // from there.
  std::size_t largo;
  friend void PrintTo(const CasoUtf8& c, std::ostream* os) { *os << c.nombre; }
};

class LeeUtf8 : public ::testing::TestWithParam<CasoUtf8> {};

TEST_P(LeeUtf8, VeredictoPuntoYBytesTomados) {
  const CasoUtf8& c = GetParam();
  const CaracterUtf8 r = leeUtf8(c.bytes);
  EXPECT_EQ(r.estado, c.estado);
  EXPECT_EQ(r.largo, c.largo);
  // Anything but a valid character yields U+FFFD, so the zeros in the punto column of those rows
  // are never compared.
  EXPECT_EQ(r.punto, c.estado == EstadoUtf8::Valido ? c.punto : 0xFFFD);
  // A truncated character is always a good start: the rest of it completes it.
  if (c.estado == EstadoUtf8::Truncado) {
    // Pads to four bytes with the lowest continuation byte. Only the first character is read, so
    // extra padding does no harm: "\xC3" becomes C3 80 80 80 and the first two bytes suffice.
    // Truncated rows must hold at most four bytes, or the unsigned subtraction would wrap.
    const std::string entero = c.bytes + std::string(4 - c.bytes.size(), '\x80');
    EXPECT_EQ(leeUtf8(entero).estado, EstadoUtf8::Valido) << "a truncated sequence must be a valid prefix";
  }
}

using E = EstadoUtf8;
// When the second byte already rules the character out, only the lead byte is taken: E0 9F BF
// would be U+07FF, which fits in two bytes, so it is overlong with length 1. When a good start is
// broken later, that start is taken whole: E2 82 followed by "A" gives 2, and "A" is read next.
INSTANTIATE_TEST_SUITE_P(
    Secuencias, LeeUtf8,
    ::testing::Values(CasoUtf8{"Ascii", "a\xC3\xB1", E::Valido, U'a', 1},
                      CasoUtf8{"Nulo", std::string(1, '\0'), E::Valido, 0, 1},
                      CasoUtf8{"Del", "\x7F", E::Valido, 0x7F, 1},
                      CasoUtf8{"DosPrimero", "\xC2\x80", E::Valido, 0x80, 2},
                      CasoUtf8{"Enye", "\xC3\xB1x", E::Valido, 0xF1, 2},
                      CasoUtf8{"DosUltimo", "\xDF\xBF", E::Valido, 0x7FF, 2},
                      CasoUtf8{"TresPrimero", "\xE0\xA0\x80", E::Valido, 0x800, 3},
                      CasoUtf8{"Euro", "\xE2\x82\xAC", E::Valido, 0x20AC, 3},
                      CasoUtf8{"AntesDeSuplentes", "\xED\x9F\xBF", E::Valido, 0xD7FF, 3},
                      CasoUtf8{"TrasSuplentes", "\xEE\x80\x80", E::Valido, 0xE000, 3},
                      CasoUtf8{"TresUltimo", "\xEF\xBF\xBF", E::Valido, 0xFFFF, 3},
                      CasoUtf8{"CuatroPrimero", "\xF0\x90\x80\x80", E::Valido, 0x10000, 4},
                      CasoUtf8{"Emoji", "\xF0\x9F\x98\x80", E::Valido, 0x1F600, 4},
                      CasoUtf8{"CuatroUltimo", "\xF4\x8F\xBF\xBF", E::Valido, 0x10FFFF, 4},
                      CasoUtf8{"ContinuacionSuelta", "\x80", E::Invalido, 0, 1},
                      CasoUtf8{"ContinuacionSueltaAlta", "\xBF\x80", E::Invalido, 0, 1},
                      CasoUtf8{"SobrelargoC0", "\xC0\x80", E::Sobrelargo, 0, 1},
                      CasoUtf8{"SobrelargoC1", "\xC1\xBF", E::Sobrelargo, 0, 1},
                      CasoUtf8{"SobrelargoTres", "\xE0\x9F\xBF", E::Sobrelargo, 0, 1},
                      CasoUtf8{"SobrelargoCuatro", "\xF0\x8F\xBF\xBF", E::Sobrelargo, 0, 1},
                      CasoUtf8{"SuplentePrimero", "\xED\xA0\x80", E::Suplente, 0, 1},
                      CasoUtf8{"SuplenteUltimo", "\xED\xBF\xBF", E::Suplente, 0, 1},
                      CasoUtf8{"MasAllaDe10FFFF", "\xF4\x90\x80\x80", E::FueraDeRango, 0, 1},
                      CasoUtf8{"CabezaF5", "\xF5\x80\x80\x80", E::FueraDeRango, 0, 1},
                      CasoUtf8{"CabezaF8", "\xF8\x88\x80\x80\x80", E::Invalido, 0, 1},
                      CasoUtf8{"CabezaFF", "\xFF", E::Invalido, 0, 1},
                      CasoUtf8{"DosSinContinuacion",
                               "\xC3"
                               "A",
                               E::Invalido, 0, 1},
                      CasoUtf8{"TresCortadoPorAscii",
                               "\xE2\x82"
                               "A",
                               E::Invalido, 0, 2},
                      CasoUtf8{"CuatroCortadoPorCabeza", "\xF0\x9F\x98\xC3\xB1", E::Invalido, 0, 3},
                      CasoUtf8{"DosTruncado", "\xC3", E::Truncado, 0, 1},
                      CasoUtf8{"TresTruncado", "\xE2\x82", E::Truncado, 0, 2},
                      CasoUtf8{"CuatroTruncado", "\xF0\x9F\x98", E::Truncado, 0, 3},
                      CasoUtf8{"TruncadoTrasE0", "\xE0\xA0", E::Truncado, 0, 2}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

// The results format: the results line, the attachment's name and its CSV
// dialect, each written and read back by the same pair of functions.
#include "FormatoResultados.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "Texto.h"

namespace telvio {
namespace {

// nombre becomes the suffix of the test's name, so it must be unique among the cases and hold only
// ASCII letters and digits. PrintTo shows it alone, which keeps raw Windows-1252 bytes out of the
// test output.
struct CasoLinea {
  const char* nombre;
  std::string alumno, grupo, fichero;  // Windows-1252, as the engine keeps them
  int pa = 0, pf = 0;
  friend void PrintTo(const CasoLinea& c, std::ostream* os) { *os << c.nombre; }
};

class LineaResultadosTest : public ::testing::TestWithParam<CasoLinea> {};

// What the engine writes (the summary as the statistics page holds it, with
// its line break), read back by the report, as it stands and after the mail
// has turned it into UTF-8.
TEST_P(LineaResultadosTest, ReadsBackWhatWasWritten) {
  const CasoLinea& c = GetParam();
  // The line break appended here must neither make the reading fail nor end up in a field.
  const std::string linea =
      lineaResultados(c.alumno, c.grupo, resumenResultados(c.fichero, c.pa, c.pf) + "\r\n");
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
    // The line and the expected values go through the same conversion, so the reader must hand
    // back the bytes it was given. The marks it looks for are ASCII, the same in both encodings.
    const auto como = [utf8](const std::string& s) { return utf8 ? cp1252AUtf8(s) : s; };
    const std::optional<LineaResultados> r = leeLineaResultados(como(linea));
    ASSERT_TRUE(r) << como(linea);
    EXPECT_EQ(r->alumno, como(c.alumno));
    EXPECT_EQ(r->grupo, como(c.grupo));
    EXPECT_EQ(r->fichero, como(c.fichero));
    EXPECT_EQ(r->pa, c.pa);
    EXPECT_EQ(r->pf, c.pf);
  }
}

// The form is alumno, comma, blank, grupo, two blanks, summary, and several cases put those marks
// inside the fields. In CommaInTheName the first comma belongs to the name; in MarksInTheName the
// 1 and 2 do too, and 40 and 60 must come back. The group "1A " leaves three blanks before f.txt,
// the first of them its own. UndefinedBytes holds bytes with no character in Windows-1252, which
// must still survive the conversion to UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Casos, LineaResultadosTest,
    ::testing::Values(CasoLinea{"Plain", "Ana", "1A", "palabras1.txt", 38, 62},
                      CasoLinea{"Accents",
                                "Mar\xED"
                                "a Pe\xF1"
                                "a",
                                "6\xBA B", "acentuaci\xF3n.txt", 50, 50},
                      CasoLinea{"CommaInTheName",
                                "N\xFA\xF1"
                                "ez Gil, Luc\xED"
                                "a",
                                "6\xBA B", "f.txt", 75, 25},
                      CasoLinea{"CommasAndBlanksInTheFileName", "Ana", "1A", "tema 3, palabras (2).txt", 12,
                                88},
                      CasoLinea{"DoubleBlanksInNameAndGroup", "Ana  P\xE9rez", "6\xBA  B", "f.txt", 88, 12},
                      CasoLinea{"BlankAtTheEndOfTheGroup", "Ana", "1A ", "f.txt", 50, 50},
                      CasoLinea{"MarksInTheName", "Ana = Aciertos: 1% Fallos:2%", "1A", "f.txt", 40, 60},
                      CasoLinea{"NoGroup", "Ana", "", "f.txt", 100, 0},
                      CasoLinea{"NoWordFileLoaded", "Ana", "1A", "", 0, 0},
                      CasoLinea{"NeitherGroupNorFile", "Ana", "", "", 0, 0},
                      CasoLinea{"AllWrong", "Luis", "2B", "f.txt", 0, 100},
                      CasoLinea{"Longest", std::string(kLargoLinea, '\xD1'), std::string(kLargoLinea, 'g'),
                                "f.txt", 100, 0},
                      CasoLinea{"UndefinedBytes",
                                "\x81"
                                "Ana\x9D",
                                "\x8D", "\x8F\x90.txt", 1, 99}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LineaResultados, WritesTheMarksAsTheStatisticsPageShowsThem) {
  // Fixes the exact text, which the round trip cannot do: a writer and a reader changed together
  // would still agree there. There is a blank after "Aciertos:" and none after "Fallos:".
  EXPECT_EQ(resumenResultados("palabras1.txt", 38, 62), "palabras1.txt = Aciertos: 38% Fallos:62%");
  EXPECT_EQ(lineaResultados("Ana", "1A", "f.txt = Aciertos: 0% Fallos:0%"),
            "Ana, 1A  f.txt = Aciertos: 0% Fallos:0%");
}

TEST(LineaResultados, RefusesALineOfAnotherForm) {
  // The good line is read first, so that the refusals below come from what was changed in it: a
  // lost % or number, a value above 100, text after the end, one blank instead of two, no comma,
  // an empty name.
  const std::string bien = "Ana, 1A  f.txt = Aciertos: 50% Fallos:50%";
  ASSERT_TRUE(leeLineaResultados(bien));
  for (const char* malo :
       {"Ana, 1A  f.txt = Aciertos: 50 Fallos:50%", "Ana, 1A  f.txt = Aciertos: 50% Fallos:50",
        "Ana, 1A  f.txt = Aciertos: 101% Fallos:0%", "Ana, 1A  f.txt = Aciertos: % Fallos:0%",
        "Ana, 1A  f.txt = Aciertos: 50% Fallos:50% y algo", "Ana, 1A f.txt = Aciertos: 50% Fallos:50%",
        "Ana 1A  f.txt = Aciertos: 50% Fallos:50%", ", 1A  f.txt = Aciertos: 50% Fallos:50%",
        "Ana, 1A  f.txt = Aciertos: 10000% Fallos:0%", ""}) {
    SCOPED_TRACE(malo);
    EXPECT_FALSE(leeLineaResultados(malo));
  }
}

TEST(AdjuntoResultados, KnownByItsTypeOrItsName) {
  // Either sign is enough: the type text/csv with an unrelated name, or a name from nombreAdjunto
  // under a general type. The type has to match whole, so text/csvx is refused.
  EXPECT_TRUE(esAdjuntoResultados("text/csv", "x.bin"));
  EXPECT_TRUE(esAdjuntoResultados("application/octet-stream", nombreAdjunto("f.txt", "Ana")));
  EXPECT_FALSE(esAdjuntoResultados("text/plain", ""));
  EXPECT_FALSE(esAdjuntoResultados("text/csvx", "a.txt"));
  EXPECT_FALSE(esAdjuntoResultados("", ""));
}

// The report's folder of a word file is the file's part of the attachment's name.
TEST(AdjuntoResultados, TheWordFilesPartIsTheOneInTheName) {
  // The empty name and ".txt" matter most here: both sides must use the same substitute for an
  // empty part, or folder and attachment would no longer agree.
  for (const char* fichero : {"palabras1.txt", "tema 3.TXT", "..\\x.txt", "", ".txt", "a.b.c"}) {
    SCOPED_TRACE(fichero);
    EXPECT_EQ(nombreAdjunto(fichero, "Ana"), "resultados-" + parteFicheroResultados(fichero) + "-Ana.csv");
  }
  EXPECT_EQ(nombreResultados("palabras1.txt", "Ana", ".eml"), "resultados-palabras1-Ana.eml");
}

TEST(ColumnasCsv, DatesAndCategoriesReadBackAsWritten) {
  for (const FechaCsv& f : {FechaCsv{2026, 12, 15, 10, 31, 5}, FechaCsv{1999, 1, 1, 0, 0, 0},
                            FechaCsv{2024, 2, 29, 23, 59, 59}}) {
    const std::string texto = textoFechaCsv(f);
    SCOPED_TRACE(texto);
    const std::optional<FechaCsv> leida = leeFechaCsv(texto);
    ASSERT_TRUE(leida);
    EXPECT_EQ(std::tie(leida->anio, leida->mes, leida->dia, leida->hora, leida->minuto, leida->segundo),
              std::tie(f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo));
  }
  EXPECT_EQ(textoFechaCsv({2026, 12, 5, 14, 3, 0}), "2026-12-05 14:03:00");
  ASSERT_TRUE(leeFechaCsv("2026-12-15 10:31")) << "the seconds may be missing";
  EXPECT_EQ(leeFechaCsv("2026-12-15 10:31")->segundo, 0);
  // Refused in turn: empty, no time, slashes, a two-digit year, a T before the time, a letter
  // within the month.
  for (const char* malo : {"", "2026-12-15", "2026/12/15 10:31:05", "26-12-15 10:31:05",
                           "2026-12-15T10:31:05", "2026-1x-15 10:31:05"}) {
    SCOPED_TRACE(malo);
    EXPECT_FALSE(leeFechaCsv(malo));
  }
  // Categories count from 1 while kNombresCategoria starts at 0, hence k - 1. That leaves 0 free
  // to mean no category, which is expected below even for names that differ only in accent, case
  // or a trailing blank.
  for (int k = 1; k <= kNumCategorias; ++k) {
    EXPECT_EQ(categoriaCsv(k), cp1252AUtf8(kNombresCategoria[k - 1]));
    EXPECT_EQ(numeroCategoriaCsv(categoriaCsv(k)), k);
  }
  EXPECT_EQ(categoriaCsv(6), "GÉNERO");
  for (const char* otra : {"", "RAÍZ", "genero", "GENERO", "LEXEMA "})
    EXPECT_EQ(numeroCategoriaCsv(otra), 0) << otra;
}

TEST(FilaCsv, EveryFieldWrittenSafelyBetweenSeparators) {
  std::string s;
  // Each field shows one rule: the separator inside a;b forces quotes, an empty field leaves
  // nothing between separators, and =1 gets an apostrophe so that a spreadsheet takes it as text
  // and not as a formula.
  anadeFilaCsv(s, {"a;b", "", "=1", "c"});
  EXPECT_EQ(s, "\"a;b\";;'=1;c\r\n");
  std::vector<std::vector<std::string>> filas;
  // The byte-order mark must not stick to the first field, and the added apostrophe must be gone
  // after reading.
  ASSERT_TRUE(leeCsv(std::string(kBom) + s + s, filas));
  EXPECT_EQ(filas, (std::vector<std::vector<std::string>>(2, {"a;b", "", "=1", "c"})));
}

struct CasoCampo {
  const char* nombre;
  std::string valor;    // UTF-8
  std::string escrito;  // as it stands in the file
  friend void PrintTo(const CasoCampo& c, std::ostream* os) { *os << c.nombre; }
};

class CampoCsvTest : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CampoCsvTest, WrittenSafelyAndReadBackExactly) {
  const CasoCampo& c = GetParam();
  EXPECT_EQ(campoCsv(c.valor), c.escrito);
  std::vector<std::vector<std::string>> filas;
  // The field stands between x and y, so a separator, quote or line break escaping from it would
  // change the number of rows or fields.
  const std::string linea = "x;" + campoCsv(c.valor) + ";y\r\n";
  ASSERT_TRUE(leeCsv(linea, filas)) << linea;
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0], (std::vector<std::string>{"x", c.valor, "y"}));
}

// An apostrophe goes before a leading =, + or @ and before a hyphen with a digit behind it, as in
// -1+2; -s, -ción and a lone hyphen stay as typed. '=1 becomes ''=1 because reading takes one
// apostrophe off before a formula sign, and the typed one would otherwise be lost. 'a needs no
// second one, since a plain letter follows.
INSTANTIATE_TEST_SUITE_P(
    Casos, CampoCsvTest,
    ::testing::Values(CasoCampo{"Plain", "niñ", "niñ"}, CasoCampo{"Empty", "", ""},
                      CasoCampo{"Separator", "a;b", "\"a;b\""},
                      CasoCampo{"Quotes", "dijo \"no\"", "\"dijo \"\"no\"\"\""},
                      CasoCampo{"LineBreaks", "uno\r\ndos\nres", "\"uno\r\ndos\nres\""},
                      CasoCampo{"BlanksAtTheEnds", " a ", "\" a \""},
                      CasoCampo{"Formula", "=HIPERVINCULO(\"x\")", "\"'=HIPERVINCULO(\"\"x\"\")\""},
                      CasoCampo{"Plus", "+34", "'+34"}, CasoCampo{"At", "@suma", "'@suma"},
                      CasoCampo{"MinusNumber", "-1+2", "'-1+2"}, CasoCampo{"EndingStaysAsTyped", "-s", "-s"},
                      CasoCampo{"AccentedEnding", "-ción", "-ción"}, CasoCampo{"LoneHyphen", "-", "-"},
                      CasoCampo{"ApostropheBeforeFormula", "'=1", "''=1"},
                      CasoCampo{"PlainApostrophe", "'a", "'a"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LeeCsv, RefusesWhatIsNotWellFormed) {
  std::vector<std::vector<std::string>> filas;
  // In turn: a quote that is not closed, a quote inside a bare field, and text after a closing
  // quote.
  for (const char* malo : {"a;\"abierto\r\n", "a;b\"c\r\n", "\"x\"y;z\r\n"}) {
    SCOPED_TRACE(malo);
    EXPECT_FALSE(leeCsv(malo, filas));
  }
  // filas is the vector the failed reads were given, so the comparison also requires that no row
  // of theirs remains.
  ASSERT_TRUE(leeCsv("a;b\nc;d", filas)) << "bare LF and no final break are read too";
  EXPECT_EQ(filas, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}));
}

struct CasoNombre {
  const char* nombre;
  std::string fichero, alumno;  // Windows-1252
  std::string esperado;
  friend void PrintTo(const CasoNombre& c, std::ostream* os) { *os << c.nombre; }
};

class NombreAdjuntoTest : public ::testing::TestWithParam<CasoNombre> {};

TEST_P(NombreAdjuntoTest, SafeCharactersOnly) {
  const CasoNombre& c = GetParam();
  EXPECT_EQ(nombreAdjunto(c.fichero, c.alumno), c.esperado);
}

// Accents are dropped and other unfit characters become _, so a/b\c:d gives a_b_c_d, while the
// folders in ../..\x.txt disappear with either slash. A part with nothing left falls back to
// palabras or alumno, and each part is cut at 60 characters.
INSTANTIATE_TEST_SUITE_P(
    Casos, NombreAdjuntoTest,
    ::testing::Values(CasoNombre{"Accents", "palabras1.txt",
                                 "Mar\xED"
                                 "a Pe\xF1"
                                 "a",
                                 "resultados-palabras1-Maria_Pena.csv"},
                      CasoNombre{"PathTricks", "../..\\x.txt", "a/b\\c:d", "resultados-x-a_b_c_d.csv"},
                      CasoNombre{"Empty", "", "", "resultados-palabras-alumno.csv"},
                      CasoNombre{"OnlySymbols", "***.txt", "\"\"", "resultados-palabras-alumno.csv"},
                      CasoNombre{"Long", std::string(200, 'f') + ".txt", std::string(200, 'a'),
                                 "resultados-" + std::string(60, 'f') + "-" + std::string(60, 'a') + ".csv"}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

// The editor's document: what it reads of a word file, what it writes, and the
// rules it applies to each cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CasosReglas.h"
#include "DocumentoPalabras.h"

namespace telvio {
namespace {

namespace fs = std::filesystem;

// Binary mode matters: the tests compare exact bytes, and a text-mode stream on Windows would turn
// \r\n into \n and stop at a Ctrl-Z. A file that cannot be opened gives an empty string, not an
// error, so a wrong fixture path shows up later as a failed comparison.
std::string leeTodo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the pupils' program reads of some bytes: its words and answers (before
// a bad key, when it refuses the file).
std::string loQueLeeElPrograma(const std::string& bytes) {
  // Each word becomes one line of text, such as "[casa] 1=cas 2= " and so on, with every category
  // present even when empty. One string comparison then checks the words, their order and all the
  // answers, and a failure prints readably.
  FuenteMemoria fuente(bytes);
  const ResultadoLectura r = leePalabras(fuente);
  std::string t;
  for (const PalabraCargada& p : r.palabras) {
    t += "[" + p.palabra + "]";
    for (int k = 0; k < kNumCategorias; ++k) t += " " + std::to_string(k + 1) + "=" + p.soluciones[k];
    t += "\n";
  }
  return t;
}

// One word file for the round-trip test. nombre becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct CasoIdaYVuelta {
  std::string nombre;
  std::string bytes;
  // GoogleTest finds PrintTo by argument lookup when it reports a parameter. Printing only the
  // name keeps raw bytes such as \x1A or whole lesson files out of the test output.
  friend void PrintTo(const CasoIdaYVuelta& c, std::ostream* os) { *os << c.nombre; }
};

// The sample word files and the lessons.
std::vector<std::string> ejemplos() {
  std::vector<std::string> r;
  for (const fs::path& carpeta : {fs::path(TELVIO_EJEMPLOS), fs::path(TELVIO_EJEMPLOS) / "lecciones"}) {
    std::vector<std::string> txt;
    // directory_iterator does not descend into subfolders, which is why the lecciones folder is
    // listed on its own, and its order is unspecified. Sorting within each folder keeps the order
    // of the tests the same on every machine.
    for (const auto& e : fs::directory_iterator(carpeta))
      if (e.path().extension() == ".txt") txt.push_back(e.path().string());
    std::sort(txt.begin(), txt.end());
    r.insert(r.end(), txt.begin(), txt.end());
  }
  return r;
}

// GoogleTest accepts only ASCII letters, digits and underscores in a parameter's name, so "mi-caso
// 2" becomes "mi_caso_2". Two stems that differ only in replaced characters would end up with the
// same name, which GoogleTest rejects. The cast is needed because isalnum is undefined for
// negative char values.
std::string nombrePrueba(std::string n) {
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

std::vector<CasoIdaYVuelta> casosIdaYVuelta() {
  // The bytes are Windows-1252, where \xF1 is ñ and \xC9 is É. A literal is cut in two after \xF1
  // when an "a" follows, because a hex escape takes every hex digit after it and "\xF1as" would
  // not compile to ñ plus "as". Keep the cut when editing these words.
  std::vector<CasoIdaYVuelta> r = {
      {"NotasBlancosYLineasVacias",
       "ni\xF1"
       "as\r\n  nota del profesor  \r\n\r\nLEXEMA:ni\xF1\r\n   \r\nG\xC9NERO: a \r\n*\r\n\r\nFLN\r\n"},
      {"ClavesConSuNumeroYRepetidas", "casa\n1: cas\nLEXEMA: cas2\n6: a\n*\nFLN\n"},
      {"RespuestaDeMasDe66", "casa\nSUFIJO: " + std::string(70, 'x') + "\n*\nFLN\n"},
      {"SinFlnNiAsteriscoFinal", "casa\nLEXEMA: cas\n*\nperro\nLEXEMA: perr"},
      {"PalabraTrasLineaDeUnaLetra", "a\nLEXEMA: a\n*\nFLN\n"},
      {"CategoriaComoRespuesta", "casa\nSUFIJO:LEXEMA\n*\nFLN\n"},
      {"AsteriscoEnLineaDeClave", "casa\nLEXEMA: cas *\nSUFIJO: a\n*\nFLN\n"},
      {"SegundosDosPuntos", "casa\nLEXEMA: a:b\n*\nFLN\n"},
      {"CtrlZ",
       "casa\nLEXEMA: cas\n*\n\x1A"
       "perro\n*\nFLN\n"},
      {"LineaDeMasDe80", std::string(90, 'p') + "\nLEXEMA: p\n*\nFLN\n"},
      {"FlnEnMinusculasEsPalabra", "casa\n*\nfln\n*\nFLN\n"},
      {"Windows1252Entero", "\x80uro\nLEXEMA: \x80ur\n*\nFLN\n"},
      {"ClaveErroneaLeidoHastaElla", "casa\nLEXEMA: cas\n*\nperro\nLEXEMA : perr\nGENERO: o\n*\nFLN\n"},
      {"QuincePalabras", leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/quince_palabras.txt")},
      {"Utf8ConBom", leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/ejemplo_utf8_bom.txt")},
  };
  // The prefix tells which folder a file came from and keeps a lesson and a sample with the same
  // stem from getting the same test name.
  for (const std::string& e : ejemplos())
    r.push_back({(fs::path(e).parent_path().filename() == "lecciones" ? "Leccion_" : "Ejemplo_") +
                     nombrePrueba(fs::path(e).stem().string()),
                 leeTodo(e)});
  return r;
}

class IdaYVuelta : public ::testing::TestWithParam<CasoIdaYVuelta> {};

// What the editor shows, as the program holds it: the first 14 words, each
// text without its blanks at both ends, answers cut to 66 characters.
std::string loQueMuestraElEditor(const Documento& d) {
  // Builds the same layout as loQueLeeElPrograma, so the two strings can be compared directly. Any
  // change to the format of one must be made in the other.
  std::string t;
  int n = 0;
  for (const FilaPalabra& f : d.filas) {
    // The short circuit matters: an empty row is skipped before ++n, so it does not use up one of
    // the places. With casa, an empty row and perro, perro is word 2.
    if (f.vacia() || ++n > kMaxPalabras) continue;
    std::string palabra = utf8ACp1252(f.palabra);
    quitaBlancos(palabra);
    t += "[" + palabra + "]";
    for (int k = 0; k < kNumCategorias; ++k) {
      // Cells hold UTF-8 while the file holds Windows-1252, where ñ is one byte instead of two, so
      // the text is converted first. Trimming comes before the cut, so blanks at the ends do not
      // count towards the 66 characters; an answer of 70 x's comes out as 66.
      std::string v = utf8ACp1252(f.respuestas[k]);
      quitaBlancos(v);
      if (v == " ") v.clear();
      t += " " + std::to_string(k + 1) + "=" + recorta(v, kLargoRespuesta);
    }
    t += "\n";
  }
  return t;
}

TEST_P(IdaYVuelta, ElProgramaLeeLoMismoYLoEscritoVuelveIgual) {
  // The parameter's bytes are opened and written once, and the result is then opened and written
  // again. The first pass may tidy the input, for example its line ends; the second must change
  // nothing.
  const Apertura a = abreDocumento(GetParam().bytes);
  const std::string escrito = escribeDocumento(a.documento);
  // The program reads the saved file as the editor shows it; a file the editor
  // opened without a mark means to the program what it meant before.
  EXPECT_EQ(loQueLeeElPrograma(escrito), loQueMuestraElEditor(a.documento));
  // With marks the two readings may rightly differ: the program stops at a key such as "LEXEMA :",
  // while the editor takes its answer and marks the cell. Only an unmarked file has to keep its
  // meaning.
  if (a.marcas.empty()) {
    EXPECT_EQ(loQueLeeElPrograma(escrito), loQueLeeElPrograma(GetParam().bytes));
  }
  // What the editor wrote comes back byte for byte.
  const Apertura otra = abreDocumento(escrito);
  EXPECT_EQ(otra.documento, a.documento);
  EXPECT_EQ(escribeDocumento(otra.documento), escrito);
  // Holds for inputs with a Ctrl-Z too: what came after it was not loaded, so it is not in the
  // written file either.
  EXPECT_FALSE(otra.noLeidoDesde);
  // The form the program reads on every system.
  EXPECT_TRUE(escrito.ends_with("FLN\r\n"));
  for (std::size_t i = 0; i < escrito.size(); ++i)
    if (escrito[i] == '\n') {
      // Must come before the next check: i is unsigned, so at i = 0 the index i - 1 would wrap
      // round to a huge value.
      ASSERT_GT(i, 0u);
      ASSERT_EQ(escrito[i - 1], '\r') << i;
    }
}

// The lambda names each test after its case, as in
// Ficheros/IdaYVuelta.ElProgramaLeeLoMismoYLoEscritoVuelveIgual/CtrlZ, so a single file can be
// picked with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Ficheros, IdaYVuelta, ::testing::ValuesIn(casosIdaYVuelta()),
                         [](const auto& info) { return info.param.nombre; });

// The lessons are kept exactly as the editor saves them: opening one and
// saving it again changes no byte.
TEST(Lecciones, EstanComoLasGuardaElEditor) {
  int lecciones = 0;
  for (const std::string& e : ejemplos()) {
    if (fs::path(e).parent_path().filename() != "lecciones") continue;
    SCOPED_TRACE(e);
    ++lecciones;
    const std::string bytes = leeTodo(e);
    EXPECT_EQ(escribeDocumento(abreDocumento(bytes).documento), bytes);
  }
  // Without this count the test would pass without checking anything if the lessons folder held no
  // .txt file.
  EXPECT_GT(lecciones, 0);
}

TEST(Apertura, NotasDentroDeLaPalabraSeGuardanComoNotas) {
  // The input is already in the saved form: Windows-1252, \r\n at each line end, one blank after
  // the colon and the note between the word and its first key. That is why the output can be
  // compared with the same bytes.
  const Apertura a = abreDocumento(
      "ni\xF1"
      "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\n*\r\nFLN\r\n");
  ASSERT_EQ(a.documento.filas.size(), 1u);
  EXPECT_EQ(a.documento.filas[0].notas, std::vector<std::string>{"Sustantivo femenino plural"});
  EXPECT_TRUE(a.marcas.empty());
  EXPECT_EQ(escribeDocumento(a.documento),
            "ni\xF1"
            "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\n*\r\nFLN\r\n");
}

// A file the program refuses or reads short: every word and every answer is
// in the table, and what was not read as written is marked where it is.
TEST(Apertura, NingunaPalabraSePierdeYLoLeidoDeOtroModoQuedaMarcado) {
  // Rows count from 0 and file lines from 1. The column is a category number from 1 (LEXEMA) to 7
  // (NÚMERO), or one of the constants for the word and the notes. fragmento is only a part of the
  // message, so the rest of its wording can change.
  struct Marcada {
    int fila, columna;
    long long linea;
    std::string fragmento;
  };
  struct {
    const char* nombre;
    std::string bytes;
    std::vector<std::string> palabras;
    std::vector<std::pair<int, std::pair<int, std::string>>> respuestas;  // row, category, answer
    std::vector<std::pair<int, std::string>> notas;                       // row, note
    std::vector<Marcada> marcas;
  } casos[] = {
      {"LexemaEnMinusculasEnLaLinea7",
       "casa\nLEXEMA: cas\nG\xC9NERO: a\n*\nperro\nG\xC9NERO: o\nLexema: perr\nN\xDAMERO: s\n*\nFLN\n",
       {"casa", "perro"},
       {{1, {1, "perr"}}, {1, {6, "o"}}, {1, {7, "s"}}},
       {},
       {{1, 1, 7, "la clave «Lexema» se ha leído como LEXEMA"}}},
      {"BlancosAntesDeLosDosPuntosYSinTilde",
       "casa\nSUFIJO : a\nGENERO: a\n7 : s\n*\nFLN\n",
       {"casa"},
       {{0, {4, "a"}}, {0, {6, "a"}}, {0, {7, "s"}}},
       {},
       {{0, 4, 2, "«SUFIJO »"}, {0, 6, 3, "«GENERO»"}, {0, 7, 4, "«7 »"}}},
      {"LineaQueNoSePuedeColocarEsNotaDeSuPalabra",
       "ni\xF1"
       "as\nOjo: acento\nLEXEMA: ni\xF1\n9: nada\n*\nFLN\n",
       {"niñas"},
       {{0, {1, "niñ"}}},
       {{0, "Ojo: acento"}, {0, "9: nada"}},
       {{0, kColumnaNotas, 2, "«Ojo: acento» no es una respuesta"}, {0, kColumnaNotas, 4, "«9: nada»"}}},
      {"ValorQueElProgramaPierde",
       "deshacer\nPREFIJO: des\nLEXEMA: hac *\nDESINENCIA: er\n*\nFLN\n",
       {"deshacer", "DESINENCIA: er"},
       {{0, {2, "des"}}},
       {},
       {{0, kColumnaPalabra, 3, "lleva «*», que termina la palabra"}}},
      {"QuincePalabras",
       leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/quince_palabras.txt"),
       {},
       {},
       {},
       {{14, kColumnaPalabra, 43, "carga como mucho 14 palabras"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Apertura a = abreDocumento(c.bytes);
    // An empty word list here does not mean "no words": it stands for the fifteen-word file, where
    // only the number of rows is checked. The row past the limit of 14 must still be in the table.
    // A new case needs its words listed, or it will be held to 15 rows.
    if (!c.palabras.empty()) {
      std::vector<std::string> palabras;
      for (const FilaPalabra& f : a.documento.filas) palabras.push_back(f.palabra);
      EXPECT_EQ(palabras, c.palabras);
    } else {
      EXPECT_EQ(a.documento.filas.size(), 15u);
    }
    for (const auto& [fila, r] : c.respuestas) {
      ASSERT_LT(static_cast<std::size_t>(fila), a.documento.filas.size());
      // The cases give categories from 1, as the file's numbered keys do, while respuestas counts
      // from 0: category 6 is respuestas[5].
      EXPECT_EQ(a.documento.filas[fila].respuestas[r.first - 1], r.second) << "categoría " << r.first;
    }
    for (const auto& [fila, nota] : c.notas) {
      const auto& n = a.documento.filas[fila].notas;
      EXPECT_NE(std::find(n.begin(), n.end(), nota), n.end()) << nota;
    }
    // All the marks go into the trace, so a failure shows what the editor did say and not just
    // that the expected mark is absent.
    std::string todas;
    for (const Marca& m : a.marcas)
      todas += std::to_string(m.fila) + "," + std::to_string(m.columna) + "," + std::to_string(m.linea) +
               ": " + m.mensaje + "\n";
    SCOPED_TRACE(todas);
    // The equal count, together with the search for each expected mark, also catches extra marks,
    // which the search alone would let through.
    EXPECT_EQ(a.marcas.size(), c.marcas.size());
    for (const Marcada& esperada : c.marcas)
      EXPECT_TRUE(std::any_of(a.marcas.begin(), a.marcas.end(), [&](const Marca& m) {
        return m.fila == esperada.fila && m.columna == esperada.columna && m.linea == esperada.linea &&
               m.mensaje.find(esperada.fragmento) != std::string::npos;
      })) << esperada.fragmento;
    EXPECT_FALSE(a.noLeidoDesde);
  }
}

// What the program does at a line is told in the words of telvio-check,
// at the same line; the editor adds only what it does itself.
TEST(Apertura, LasMarcasDicenLoQueDiceElComprobador) {
  std::string bytes =
      "casa\nLEXEMA: cas\nG\xC9NERO: a\nG\xC9NERO: o\nSUFIJO:LEXEMA\n*\n"  // repeated; a category name
      "deshacer\nLEXEMA: hac *\n*\n"                                       // the '*' ends the word
      "x\nperro\n" +                                                       // a one-letter line skipped
      std::string(90, 'o') +
      "\n*\n";  // a note cut at 80
  // This makes 16 words in all, two over the limit, yet only the fifteenth is expected to carry a
  // mark: the program stops there, so palabra16 gets none of its own.
  for (int n = 4; n <= 16; ++n) bytes += "palabra" + std::to_string(n) + "\nLEXEMA: palabr\n*\n";
  bytes += "FLN\n";
  const Apertura a = abreDocumento(bytes);
  struct Esperada {
    int fila, columna;
    long long linea;
    std::string fragmento;
  };
  // "SUFIJO:LEXEMA" is expected to show «1» because an answer that is itself a category name is
  // stored as that category's number, and LEXEMA is 1. Row 2 has two marks, told apart by their
  // lines, 11 and 12.
  const Esperada esperadas[] = {
      {0, 6, 4,
       "segunda respuesta de GÉNERO para la palabra 1: «o» sustituye a la anterior, como en el programa"},
      {0, 4, 5, "el programa guarda «1», como se ve aquí"},
      {1, kColumnaPalabra, 8,
       "que termina la palabra 2: el programa no guarda lo escrito en ella, y el editor tampoco"},
      {2, kColumnaPalabra, 11,
       "se toma «perro» como la palabra 3, porque la línea 10, de un solo carácter, se salta"},
      {2, kColumnaPalabra, 12, "línea de más de 80 caracteres"},
      {14, kColumnaPalabra, 47,
       "«palabra15» sería la palabra 15: el programa carga como mucho 14 palabras y deja de "
       "leer aquí; el editor las muestra todas"},
  };
  std::string todas;
  for (const Marca& m : a.marcas)
    todas += std::to_string(m.fila) + "," + std::to_string(m.columna) + "," + std::to_string(m.linea) + ": " +
             m.mensaje + "\n";
  SCOPED_TRACE(todas);
  ASSERT_EQ(a.marcas.size(), std::size(esperadas));
  for (const Esperada& e : esperadas) {
    SCOPED_TRACE(e.fragmento);
    // The search goes by position only and the text is checked afterwards, so a wrong message
    // fails with the real text shown instead of as "not found". The ASSERT that follows must stay
    // ahead of the use of m.
    const auto m = std::find_if(a.marcas.begin(), a.marcas.end(), [&](const Marca& m) {
      return m.fila == e.fila && m.columna == e.columna && m.linea == e.linea;
    });
    ASSERT_NE(m, a.marcas.end());
    EXPECT_NE(m->mensaje.find(e.fragmento), std::string::npos);
    // The checker's finding at that line is where the mark begins.
    EXPECT_TRUE(std::any_of(a.hallazgos.begin(), a.hallazgos.end(), [&](const Hallazgo& h) {
      return h.linea == e.linea && m->mensaje.starts_with(h.mensaje);
    }));
  }
}

// What the program never reads (after a Ctrl-Z, after the end marker) is not
// loaded, and the opening says from which line, why, and which lines.
TEST(Apertura, LoQueElProgramaNoLeeSeDiceConSuLinea) {
  struct {
    const char* nombre;
    std::string bytes;
    long long desde;
    std::string motivo;
    std::vector<std::string> noLeidas;
    std::string marca;  // on the last word
  } casos[] = {
      {"CtrlZ",
       "casa\nLEXEMA: cas\n*\n\x1A"
       "perro\n*\nFLN\n",
       4,
       "Ctrl-Z",
       {"perro", "*", "FLN"},
       "las 3 líneas que lo siguen"},
      {"PalabrasTrasFln",
       "casa\nLEXEMA: cas\n*\nFLN\nperro\nLEXEMA: perr\n*\n\n",
       4,
       "«FLN»",
       {"perro", "LEXEMA: perr", "*"},
       "hay 3 líneas que ni el programa ni el editor leen"},
      {"NotaTrasFlnYTrasCtrlZ",
       "casa\r\n*\r\nFLN\r\nrepasar\r\n\x1A"
       "fin\r\n",
       3,
       "«FLN»",
       {"repasar", "fin"},
       "hay 2 líneas"},
      {"UnaLineaTrasFlnEnUtf8",
       "ni\xC3\xB1"
       "a\n*\nFLN\nacentuación\n",
       3,
       "«FLN»",
       {"acentuación"},
       "hay 1 línea que"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Apertura a = abreDocumento(c.bytes);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(a.noLeidoDesde);
    EXPECT_EQ(*a.noLeidoDesde, c.desde);
    EXPECT_NE(a.motivo.find(c.motivo), std::string::npos) << a.motivo;
    EXPECT_EQ(a.lineasNoLeidas, c.noLeidas);
    EXPECT_EQ(a.documento.filas.size(), 1u);
    ASSERT_EQ(a.marcas.size(), 1u);
    EXPECT_EQ(a.marcas[0].linea, c.desde);
    EXPECT_NE(a.marcas[0].mensaje.find(c.marca), std::string::npos) << a.marcas[0].mensaje;
  }
  // Blank lines after the end marker hold nothing to lose.
  EXPECT_FALSE(abreDocumento("casa\r\n*\r\nFLN\r\n\r\n   \r\n").noLeidoDesde);
}

TEST(Admision, LoQueElFicheroNoPuedeLlevarSeQuitaYSeDicePorQue) {
  // Only the offending characters go; the rest of the text stays. From "pFLNa" just the N is
  // removed, which is enough to break the end marker. A pasted \r\n becomes two blanks and gives
  // no reason, so an empty motivo does not prove that the text is unchanged. The word column
  // accepts «:» and «*», which notes and answers do not.
  struct {
    const char* nombre;
    int columna;  // -1: a note line
    std::string escrito, queda, motivo;
  } casos[] = {
      {"NotaConDosPuntos", -1, "Dos sufijos: -ader- y -ía", "Dos sufijos -ader- y -ía",
       "una nota no puede llevar «:»"},
      {"NotaConAsterisco", -1, "ojo *", "ojo ", "una nota no puede llevar «*»"},
      {"NotaConCtrlZ", -1,
       "fin\x1A"
       "aquí",
       "finaquí", "caracteres de control"},
      {"NotaSinNadaQueQuitar", -1, "Sustantivo femenino", "Sustantivo femenino", ""},
      {"RespuestaConAsterisco", 1, "cas*", "cas", "una respuesta no puede llevar «*»"},
      {"RespuestaConDosPuntos", 4, "er:ía", "ería", "una respuesta no puede llevar «:»"},
      {"RespuestaLarga", 4, std::string(70, 'x'), std::string(66, 'x'), "como mucho 66"},
      {"CaracterSinWindows1252", 1, "niñ→", "niñ", "«→» no cabe en un fichero de palabras"},
      {"SaltoDeLineaPegado", 1, "d\r\no", "d  o", ""},
      {"PalabraConFln", kColumnaPalabra, "pFLNa", "pFLa", "«FLN»"},
      {"PalabraLarga", kColumnaPalabra, std::string(85, 'p'), std::string(80, 'p'), "como mucho 80"},
      {"PalabraConDosPuntosYAsterisco", kColumnaPalabra, "a:b*", "a:b*", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Admitido a = c.columna < 0 ? admiteEnNota(c.escrito) : admiteEnCelda(c.columna, c.escrito);
    EXPECT_EQ(a.texto, c.queda);
    // The empty case needs its own exact check, because find("") succeeds on any string and would
    // accept an unwanted message.
    if (c.motivo.empty()) {
      EXPECT_EQ(a.motivo, "");
    } else {
      EXPECT_NE(a.motivo.find(c.motivo), std::string::npos) << a.motivo;
    }
  }
}

// ---------------------------------------------------------------------------
// The rules shared with telvio-check, met as the cells of a row.

class Reglas : public ::testing::TestWithParam<prueba::CasoRegla> {};

TEST_P(Reglas, ElEditorLoDiceEnLaCelda) {
  // Each shared rule case becomes a document of one row with at most one answer. Category 0 stands
  // for the word itself, hence the test before the index categoria - 1.
  const prueba::CasoRegla& c = GetParam();
  Documento d;
  FilaPalabra f;
  f.palabra = c.palabra;
  if (c.categoria > 0) f.respuestas[c.categoria - 1] = c.valor;
  d.filas.push_back(f);
  const auto problemas = compruebaDocumento(d);
  std::string todos;
  for (const ProblemaCelda& p : problemas)
    todos += std::to_string(p.columna) + ": " + p.problema.mensaje + "\n";
  SCOPED_TRACE(todos);
  if (!c.regla) {
    // A row of only a word is told that it has no answer, and nothing else.
    for (const ProblemaCelda& p : problemas) EXPECT_EQ(p.problema.regla, Regla::SinRespuestas);
    return;
  }
  // Row, column, rule, level and text must all match in the same problem. Other problems may
  // appear beside it, for instance the one about a row with no answers.
  const bool dicho = std::any_of(problemas.begin(), problemas.end(), [&](const ProblemaCelda& p) {
    return p.fila == 0 && p.columna == c.categoria && p.problema.regla == *c.regla &&
           p.problema.nivel == c.nivelEditor && p.problema.mensaje.find(c.fragmento) != std::string::npos;
  });
  EXPECT_TRUE(dicho) << "falta «" << c.fragmento << "» en la columna " << c.categoria;
}

INSTANTIATE_TEST_SUITE_P(Casos, Reglas, ::testing::ValuesIn(prueba::casosReglas()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A plain TEST can share the name Reglas with the fixture above because the parameterized suite is
// registered as Casos/Reglas.
TEST(Reglas, FilaSinPalabraFilaVaciaSinRespuestasYNotasQueSeLeerianComoClaves) {
  Documento d;
  FilaPalabra sinPalabra;
  sinPalabra.respuestas[0] = "cas";
  FilaPalabra conNotas;
  conNotas.palabra = "casa";
  conNotas.notas = {"Ojo: lleva tilde", "fin *", "comentario sin problema"};
  d.filas = {sinPalabra, conNotas, FilaPalabra{}};
  const auto p = compruebaDocumento(d);
  // Problems come in row order: one for the row without a word, three for casa (no answers, then
  // its first two notes in their order) and one for the empty row. The third note has neither «:»
  // nor «*» and gives nothing. The checks below rely on these positions.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].problema.regla, Regla::PalabraVacia);
  EXPECT_EQ(p[0].fila, 0);
  EXPECT_EQ(p[1].problema.regla, Regla::SinRespuestas);
  EXPECT_EQ(p[1].problema.nivel, Nivel::Aviso);
  EXPECT_EQ(p[2].problema.regla, Regla::NotaConClave);
  EXPECT_NE(p[2].problema.mensaje.find("como una clave"), std::string::npos);
  EXPECT_EQ(p[3].problema.regla, Regla::NotaConClave);
  EXPECT_NE(p[3].problema.mensaje.find("el final de la palabra"), std::string::npos);
  EXPECT_EQ(p[4].problema.regla, Regla::FilaVacia);
  EXPECT_EQ(p[4].fila, 2);
  for (const auto& x : p) {
    if (x.problema.regla != Regla::SinRespuestas) {
      EXPECT_EQ(x.problema.nivel, Nivel::Error);
    }
  }
}

// An answer is reported when its letters have no place of their own in the word. In "niñas" with
// LEXEMA "niñas" the only s is already taken, so NÚMERO "s" is warned about; with LEXEMA "niñ" and
// GÉNERO "a" the s is free and nothing is said.
TEST(Reglas, DosRespuestasSobreLasMismasLetras) {
  struct {
    const char* palabra;
    // Positions count from 0 and categoria from 1, so the "a" at index 5 is category 6. Write ""
    // for a category without an answer: an entry left off the end would be a null pointer.
    std::array<const char*, kNumCategorias> respuestas;  // LEXEMA … NÚMERO
    int categoria;                                       // 0: nothing to say
    const char* fragmento;
  } casos[] = {
      {"panaderías",
       {"pan", "", "", "ader-ía", "", "a", "s"},
       6,
       "«a» de GÉNERO solo aparece en «panaderías» dentro de «ía» de SUFIJO"},
      {"niñas", {"niñ", "", "", "", "", "a", "s"}, 0, ""},
      {"cafeteras", {"caf", "", "et", "er", "", "a", "s"}, 0, ""},
      {"niñas",
       {"niñas", "", "", "", "", "", "s"},
       7,
       "«s» de NÚMERO solo aparece en «niñas» dentro de «niñas»"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.palabra);
    Documento d;
    FilaPalabra f;
    f.palabra = c.palabra;
    for (int k = 0; k < kNumCategorias; ++k) f.respuestas[k] = c.respuestas[k];
    d.filas = {f};
    std::vector<ProblemaCelda> solapes;
    // Other rules may speak about the same row, so only the shared-letters problems are kept and
    // counted.
    for (const ProblemaCelda& p : compruebaDocumento(d))
      if (p.problema.regla == Regla::LetrasCompartidas) solapes.push_back(p);
    if (c.categoria == 0) {
      EXPECT_TRUE(solapes.empty());
      continue;
    }
    ASSERT_EQ(solapes.size(), 1u);
    EXPECT_EQ(solapes[0].columna, c.categoria);
    EXPECT_EQ(solapes[0].problema.nivel, Nivel::Aviso);
    EXPECT_NE(solapes[0].problema.mensaje.find(c.fragmento), std::string::npos)
        << solapes[0].problema.mensaje;
  }
}

// ---------------------------------------------------------------------------
// The division beside each word.

TEST(Division, CadaTerminoEnSuSitioYLoQueFaltaEntreCorchetes) {
  // Terms are placed by where they stand in the word, not by category: "terr" is listed before
  // "des-en" but the result is des-en-terr-ar. Letters no answer covers go in brackets, so "niñas"
  // without its GÉNERO gives niñ-[a]-s. An answer not found in the word, such as "pez" in "peces",
  // is not shown and its letters stay bracketed. With no answers at all the division is empty, not
  // [casa].
  struct {
    const char* palabra;
    std::array<const char*, kNumCategorias> respuestas;  // LEXEMA … NÚMERO
    const char* division;
  } casos[] = {
      {"niñas", {"niñ", "", "", "", "", "a", "s"}, "niñ-a-s"},
      {"niñas", {"niñ", "", "", "", "", "", "s"}, "niñ-[a]-s"},
      {"cafeteras", {"caf", "", "et", "er", "", "a", "s"}, "caf-et-er-a-s"},
      {"desenterrar", {"terr", "des-en", "", "", "ar", "", ""}, "des-en-terr-ar"},
      {"deshacer", {"hac", "des", "", "", "er", "", ""}, "des-hac-er"},
      {"peces", {"pez", "", "", "", "", "", "s"}, "[pece]-s"},
      {"Árboles", {"Árbol", "", "", "", "", "", "es"}, "Árbol-es"},
      {"casa", {"", "", "", "", "", "", ""}, ""},
  };
  for (const auto& c : casos) {
    FilaPalabra f;
    f.palabra = c.palabra;
    for (int k = 0; k < kNumCategorias; ++k) f.respuestas[k] = c.respuestas[k];
    EXPECT_EQ(division(f), c.division) << c.palabra;
  }
}

}  // namespace
}  // namespace telvio

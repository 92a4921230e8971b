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

std::string leeTodo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the pupils' program reads of some bytes: its words and answers (before
// a bad key, when it refuses the file).
std::string loQueLeeElPrograma(const std::string& bytes) {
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

struct CasoIdaYVuelta {
  std::string nombre;
  std::string bytes;
  friend void PrintTo(const CasoIdaYVuelta& c, std::ostream* os) { *os << c.nombre; }
};

// The sample word files and the lessons.
std::vector<std::string> ejemplos() {
  std::vector<std::string> r;
  for (const fs::path carpeta : {fs::path(TELVIO_EJEMPLOS), fs::path(TELVIO_EJEMPLOS) / "lecciones"}) {
    std::vector<std::string> txt;
    for (const auto& e : fs::directory_iterator(carpeta))
      if (e.path().extension() == ".txt") txt.push_back(e.path().string());
    std::sort(txt.begin(), txt.end());
    r.insert(r.end(), txt.begin(), txt.end());
  }
  return r;
}

std::string nombrePrueba(std::string n) {
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

std::vector<CasoIdaYVuelta> casosIdaYVuelta() {
  std::vector<CasoIdaYVuelta> r = {
      {"NotasBlancosYLineasVacias",
       "ni\xF1" "as\r\n  nota del profesor  \r\n\r\nLEXEMA:ni\xF1\r\n   \r\nG\xC9NERO: a \r\n*\r\n\r\nFLN\r\n"},
      {"ClavesConSuNumeroYRepetidas", "casa\n1: cas\nLEXEMA: cas2\n6: a\n*\nFLN\n"},
      {"RespuestaDeMasDe66", "casa\nSUFIJO: " + std::string(70, 'x') + "\n*\nFLN\n"},
      {"SinFlnNiAsteriscoFinal", "casa\nLEXEMA: cas\n*\nperro\nLEXEMA: perr"},
      {"PalabraTrasLineaDeUnaLetra", "a\nLEXEMA: a\n*\nFLN\n"},
      {"CategoriaComoRespuesta", "casa\nSUFIJO:LEXEMA\n*\nFLN\n"},
      {"AsteriscoEnLineaDeClave", "casa\nLEXEMA: cas *\nSUFIJO: a\n*\nFLN\n"},
      {"SegundosDosPuntos", "casa\nLEXEMA: a:b\n*\nFLN\n"},
      {"CtrlZ", "casa\nLEXEMA: cas\n*\n\x1A" "perro\n*\nFLN\n"},
      {"LineaDeMasDe80", std::string(90, 'p') + "\nLEXEMA: p\n*\nFLN\n"},
      {"FlnEnMinusculasEsPalabra", "casa\n*\nfln\n*\nFLN\n"},
      {"Windows1252Entero", "\x80uro\nLEXEMA: \x80ur\n*\nFLN\n"},
      {"ClaveErroneaLeidoHastaElla", "casa\nLEXEMA: cas\n*\nperro\nLEXEMA : perr\nGENERO: o\n*\nFLN\n"},
      {"QuincePalabras", leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/quince_palabras.txt")},
      {"Utf8ConBom", leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/ejemplo_utf8_bom.txt")},
  };
  for (const std::string& e : ejemplos())
    r.push_back({(fs::path(e).parent_path().filename() == "lecciones" ? "Leccion_" : "Ejemplo_") +
                     nombrePrueba(fs::path(e).stem().string()),
                 leeTodo(e)});
  return r;
}

class IdaYVuelta : public ::testing::TestWithParam<CasoIdaYVuelta> {};

TEST_P(IdaYVuelta, ElProgramaLeeLoMismoYLoEscritoVuelveIgual) {
  const Apertura a = abreDocumento(GetParam().bytes);
  const std::string escrito = escribeDocumento(a.documento);
  EXPECT_EQ(loQueLeeElPrograma(escrito), loQueLeeElPrograma(GetParam().bytes));
  // What the editor wrote comes back byte for byte.
  const Apertura otra = abreDocumento(escrito);
  EXPECT_EQ(otra.documento, a.documento);
  EXPECT_EQ(escribeDocumento(otra.documento), escrito);
  EXPECT_FALSE(otra.noLeidoDesde);
  // The form the program reads on every system.
  EXPECT_TRUE(escrito.ends_with("FLN\r\n"));
  for (std::size_t i = 0; i < escrito.size(); ++i)
    if (escrito[i] == '\n') {
      ASSERT_GT(i, 0u);
      ASSERT_EQ(escrito[i - 1], '\r') << i;
    }
}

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
  EXPECT_GT(lecciones, 0);
}

TEST(Apertura, NotasDentroDeLaPalabraSeGuardanComoNotas) {
  const Apertura a = abreDocumento("ni\xF1" "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\nOjo: acento\r\n*\r\nFLN\r\n");
  // "Ojo: acento" is a bad key: the program refuses the file there.
  ASSERT_EQ(a.documento.filas.size(), 1u);
  EXPECT_EQ(a.documento.filas[0].notas, std::vector<std::string>{"Sustantivo femenino plural"});
  EXPECT_EQ(escribeDocumento(a.documento),
            "ni\xF1" "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\n*\r\nFLN\r\n");
}

TEST(Apertura, LoQueNoSeLeeSeDiceConSuLineaYSuMotivo) {
  struct {
    const char* nombre;
    std::string bytes;
    long long linea;
    std::string motivo;
    std::vector<std::string> noLeidas;
    std::size_t palabras;
  } casos[] = {
      {"ClaveErronea", "casa\nLEXEMA: cas\n*\nperro\nG\xC9NERO : o\r\nLEXEMA: perr\n*\nFLN\n", 5,
       "clave «GÉNERO » no válida (sobran blancos entre la clave y «:»)",
       {"GÉNERO : o", "LEXEMA: perr", "*", "FLN"}, 2},
      {"PalabraQuince", leeTodo(std::string(TELVIO_FIXTURES_MOTOR) + "/quince_palabras.txt"), 43,
       "sería la palabra 15: el programa carga como mucho 14 palabras", {}, 14},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Apertura a = abreDocumento(c.bytes);
    ASSERT_TRUE(a.noLeidoDesde);
    EXPECT_EQ(*a.noLeidoDesde, c.linea);
    EXPECT_NE(a.motivo.find(c.motivo), std::string::npos) << a.motivo;
    EXPECT_EQ(a.documento.filas.size(), c.palabras);
    if (!c.noLeidas.empty()) {
      EXPECT_EQ(a.lineasNoLeidas, c.noLeidas);
    }
    EXPECT_FALSE(a.lineasNoLeidas.empty());
  }
}

// ---------------------------------------------------------------------------
// The rules shared with telvio-check, met as the cells of a row.

class Reglas : public ::testing::TestWithParam<prueba::CasoRegla> {};

TEST_P(Reglas, ElEditorLoDiceEnLaCelda) {
  const prueba::CasoRegla& c = GetParam();
  Documento d;
  FilaPalabra f;
  f.palabra = c.palabra;
  if (c.categoria > 0) f.respuestas[c.categoria - 1] = c.valor;
  d.filas.push_back(f);
  const auto problemas = compruebaDocumento(d);
  std::string todos;
  for (const ProblemaCelda& p : problemas) todos += std::to_string(p.columna) + ": " + p.problema.mensaje + "\n";
  SCOPED_TRACE(todos);
  if (!c.regla) {
    EXPECT_TRUE(problemas.empty());
    return;
  }
  const bool dicho = std::any_of(problemas.begin(), problemas.end(), [&](const ProblemaCelda& p) {
    return p.fila == 0 && p.columna == c.categoria && p.problema.regla == *c.regla &&
           p.problema.nivel == c.nivelEditor && p.problema.mensaje.find(c.fragmento) != std::string::npos;
  });
  EXPECT_TRUE(dicho) << "falta «" << c.fragmento << "» en la columna " << c.categoria;
}

INSTANTIATE_TEST_SUITE_P(Casos, Reglas, ::testing::ValuesIn(prueba::casosReglas()),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Reglas, FilaSinPalabraYNotasQueSeLeerianComoClaves) {
  Documento d;
  FilaPalabra sinPalabra;
  sinPalabra.respuestas[0] = "cas";
  FilaPalabra conNotas;
  conNotas.palabra = "casa";
  conNotas.notas = {"Ojo: lleva tilde", "fin *", "comentario sin problema"};
  d.filas = {sinPalabra, conNotas, FilaPalabra{}};
  const auto p = compruebaDocumento(d);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].problema.regla, Regla::PalabraVacia);
  EXPECT_EQ(p[0].fila, 0);
  EXPECT_EQ(p[1].problema.regla, Regla::NotaConClave);
  EXPECT_NE(p[1].problema.mensaje.find("como una clave"), std::string::npos);
  EXPECT_EQ(p[2].problema.regla, Regla::NotaConClave);
  EXPECT_NE(p[2].problema.mensaje.find("el final de la palabra"), std::string::npos);
  for (const auto& x : p) EXPECT_EQ(x.problema.nivel, Nivel::Error);
}

// ---------------------------------------------------------------------------
// The division beside each word.

TEST(Division, CadaTerminoEnSuSitioYLoQueFaltaEntreCorchetes) {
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

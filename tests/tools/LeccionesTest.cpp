// The word files shipped with the program, the samples and the lessons: the
// program and the checker read every one of them cleanly, every analysis
// spells its word, and the lessons keep the conventions the guide teaches
// (what a lesson asks for, tildes as the word's singular has them).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Comprobador.h"
#include "Motor.h"
#include "VentanaFalsa.h"

namespace telvio {
namespace {

namespace fs = std::filesystem;

const fs::path kEjemplos = TELVIO_EJEMPLOS;
const fs::path kLecciones = kEjemplos / "lecciones";

std::string leeTodo(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<fs::path> ficherosDe(const fs::path& carpeta) {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(carpeta))
    if (e.is_regular_file() && e.path().extension() == ".txt") r.push_back(e.path());
  std::sort(r.begin(), r.end());
  return r;
}

std::vector<fs::path> todos() {
  std::vector<fs::path> r = ficherosDe(kEjemplos);
  const std::vector<fs::path> lecciones = ficherosDe(kLecciones);
  r.insert(r.end(), lecciones.begin(), lecciones.end());
  return r;
}

// A word as its answers spell it: the terms in the order they stand in the
// word, hyphens removed. A lexeme that changes form (tierra, desenterrar) is
// written as it stands in the word (terr), so it spells its word like any
// other term, and no word is exempt.
std::string deletreo(const Ejercicio& e, int w) {
  static constexpr int kOrdenEnLaPalabra[] = {2, 1, 3, 4, 5, 6, 7};  // PREFIJO, LEXEMA, INFIJO...
  std::string r;
  for (int k : kOrdenEnLaPalabra)
    for (char c : e.Soluciones[k][w])
      if (c != '-') r += c;
  return r;
}

// "01-1eso-plurales.txt": two digits, a hyphen, then lower-case letters,
// digits and hyphens.
bool nombreDeLeccion(const std::string& n) {
  const std::string_view ext = ".txt";
  if (n.size() < 4 + ext.size() || !n.ends_with(ext) || !std::isdigit(static_cast<unsigned char>(n[0])) ||
      !std::isdigit(static_cast<unsigned char>(n[1])) || n[2] != '-')
    return false;
  return std::all_of(n.begin() + 3, n.end() - ext.size(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

class Ejemplos : public ::testing::TestWithParam<fs::path> {};

TEST_P(Ejemplos, SeCarganSinAvisosYCadaAnalisisDeletreaSuPalabra) {
  const fs::path ruta = GetParam();
  const std::string bytes = leeTodo(ruta);
  ASSERT_FALSE(bytes.empty());

  // The program's own load.
  VentanaFalsa v;
  Motor motor(v, nullptr);
  motor.cargaFichero(ruta.string());
  EXPECT_TRUE(v.errores.empty());
  EXPECT_TRUE(v.mensajes.empty()) << "el programa rechaza el fichero";
  const Ejercicio& e = motor.estado();
  ASSERT_GT(e.NumPalabras, 0);

  // The checker: nothing to tell the teacher.
  FuenteMemoria fuente(bytes);
  const Comprobacion informe = compruebaPalabras(fuente);
  EXPECT_TRUE(informe.cargaria());
  for (const Hallazgo& h : informe.hallazgos) {
    // A note line inside a word is what the editor writes for the teacher;
    // the checker may still say that the program skips it, and that is all.
    if (h.nivel == Nivel::Aviso && h.mensaje.starts_with("línea sin «:» ni «*» dentro de")) continue;
    ADD_FAILURE() << ruta.filename() << ":" << h.linea << ": " << h.mensaje;
  }
  ASSERT_EQ(static_cast<int>(informe.lectura.palabras.size()), e.NumPalabras);

  for (int w = 1; w <= e.NumPalabras; ++w) {
    SCOPED_TRACE(cp1252AUtf8(e.Palabras[w]));
    EXPECT_EQ(cp1252AUtf8(deletreo(e, w)), cp1252AUtf8(e.Palabras[w]))
        << "las respuestas, en el orden de la palabra, no la escriben";
    EXPECT_FALSE(e.Soluciones[1][w].empty()) << "toda palabra tiene lexema";
  }
}

// A file's words, read as the program reads them, in UTF-8.
struct PalabraDeFichero {
  std::string palabra;
  std::array<std::string, kNumCategorias> soluciones;  // LEXEMA first
};

std::vector<PalabraDeFichero> palabrasDe(const fs::path& ruta) {
  const std::string bytes = leeTodo(ruta);  // the source reads it in place
  FuenteMemoria fuente(bytes);
  const ResultadoLectura r = leePalabras(fuente, {});
  std::vector<PalabraDeFichero> v;
  for (const PalabraCargada& p : r.palabras) {
    PalabraDeFichero w{cp1252AUtf8(p.palabra), {}};
    for (int k = 0; k < kNumCategorias; ++k) w.soluciones[k] = cp1252AUtf8(p.soluciones[k]);
    v.push_back(w);
  }
  return v;
}

// A lexeme is written as it stands in the word, so a plural that gains a
// tilde (joven, jóvenes) would make the pupil type the singular misspelt
// (jóven). Every lexeme that carries a tilde is checked against the word it
// comes from, as the dictionary writes it: the lexeme up to its accented
// vowel stands in that word with the same tilde. What follows the vowel may
// change by a spelling rule (lápiz, lápic-es), so it is not compared.
const std::map<std::string, std::string> kPalabraDeLaQueViene = {
    {"árboles", "árbol"},   {"fáciles", "fácil"},     {"lápices", "lápiz"},
    {"raíces", "raíz"},     {"inútil", "útil"},       {"inútiles", "útil"},
    {"inmóviles", "móvil"}, {"ilógicas", "lógica"},
};

std::string hastaLaVocalConTilde(const std::string& lexema) {
  std::size_t fin = std::string::npos;
  for (const char* v : {"á", "é", "í", "ó", "ú"}) {
    const std::size_t i = lexema.rfind(v);
    if (i != std::string::npos && (fin == std::string::npos || i + 2 > fin)) fin = i + 2;
  }
  return fin == std::string::npos ? std::string() : lexema.substr(0, fin);
}

TEST(Tildes, NingunLexemaLlevaUnaTildeQueSuPalabraNoTiene) {
  std::set<std::string> usadas;
  for (const fs::path& ruta : todos()) {
    for (const PalabraDeFichero& w : palabrasDe(ruta)) {
      const std::string conTilde = hastaLaVocalConTilde(w.soluciones[0]);
      if (conTilde.empty()) continue;
      SCOPED_TRACE(ruta.filename().string() + ": " + w.palabra);
      const auto base = kPalabraDeLaQueViene.find(w.palabra);
      if (base == kPalabraDeLaQueViene.end()) {
        ADD_FAILURE() << "el lexema " << w.soluciones[0]
                      << " lleva tilde: falta en la tabla la palabra de la que viene";
        continue;
      }
      usadas.insert(w.palabra);
      EXPECT_NE(base->second.find(conTilde), std::string::npos)
          << "el lexema " << w.soluciones[0] << " lleva una tilde que " << base->second << " no tiene";
    }
  }
  for (const auto& [palabra, base] : kPalabraDeLaQueViene)
    EXPECT_TRUE(usadas.count(palabra)) << palabra << " ya no está en ningún fichero: sobra en la tabla";
}

// What each lesson practises, by categories: those every word fills, those
// of which every word fills at least one, and those no word may fill.
enum Categoria { LEX = 1, PRE, INF, SUF, DES, GEN, NUM };

struct TemaLeccion {
  std::string fichero;
  std::set<int> todas;
  std::set<int> algunaDe;
  std::set<int> permitidas;
  bool sinVerbosEnAr = false;  // parasynthesis is shown with the suffix in its own field
};

const std::vector<TemaLeccion> kTemas = {
    {"01-1eso-plurales.txt", {LEX, NUM}, {}, {LEX, GEN, NUM}},
    {"02-1eso-plurales-z-y-tildes.txt", {LEX, NUM}, {}, {LEX, NUM}},
    {"03-1eso-prefijos.txt", {LEX, PRE}, {}, {LEX, PRE, DES, GEN, NUM}},
    {"04-1eso-sufijos.txt", {LEX, SUF}, {}, {LEX, SUF, GEN, NUM}},
    {"05-2eso-verbos-regulares.txt", {LEX, DES}, {}, {LEX, DES}},
    {"06-2eso-parasinteticos.txt", {LEX, PRE, SUF}, {}, {LEX, PRE, SUF, DES, GEN, NUM}, true},
    {"07-3eso-4eso-lexemas-que-cambian.txt", {LEX}, {PRE, SUF}, {LEX, PRE, SUF, DES, GEN, NUM}},
    {"08-3eso-4eso-repaso.txt", {LEX}, {PRE, SUF}, {LEX, PRE, SUF, DES, GEN, NUM}},
    {"09-3eso-4eso-interfijos.txt", {LEX, INF, SUF}, {}, {LEX, INF, SUF, GEN, NUM}},
};

// A form of a verb in -ar: its ending begins with the a of the first conjugation.
bool desinenciaDeLaPrimera(const std::string& d) { return d.starts_with("a") || d.starts_with("á"); }

TEST(Lecciones, CadaPalabraPracticaElTemaDeSuLeccion) {
  std::set<std::string> conTema;
  for (const TemaLeccion& tema : kTemas) conTema.insert(tema.fichero);
  for (const fs::path& ruta : ficherosDe(kLecciones))
    EXPECT_TRUE(conTema.count(ruta.filename().string())) << ruta.filename() << " no tiene tema en la tabla";

  for (const TemaLeccion& tema : kTemas) {
    SCOPED_TRACE(tema.fichero);
    const std::vector<PalabraDeFichero> palabras = palabrasDe(kLecciones / tema.fichero);
    ASSERT_EQ(palabras.size(), 14u);
    for (const PalabraDeFichero& w : palabras) {
      SCOPED_TRACE(w.palabra);
      bool alguna = tema.algunaDe.empty();
      for (int k = 1; k <= kNumCategorias; ++k) {
        const bool llena = !w.soluciones[k - 1].empty();
        if (tema.todas.count(k)) {
          EXPECT_TRUE(llena) << nombreCategoria(k) << " vacío";
        }
        if (llena && !tema.permitidas.count(k)) ADD_FAILURE() << nombreCategoria(k) << " no es del tema";
        alguna |= llena && tema.algunaDe.count(k);
      }
      EXPECT_TRUE(alguna) << "ninguna de las categorías del tema";
      if (tema.sinVerbosEnAr) {
        EXPECT_FALSE(desinenciaDeLaPrimera(w.soluciones[DES - 1])) << "un verbo en -ar";
      }
    }
  }
}

// The sample lesson shows every category at least once.
TEST(Muestra, UsaLasSieteCategorias) {
  std::set<int> usadas;
  for (const PalabraDeFichero& w : palabrasDe(kEjemplos / "palabras1.txt"))
    for (int k = 1; k <= kNumCategorias; ++k)
      if (!w.soluciones[k - 1].empty()) usadas.insert(k);
  EXPECT_EQ(usadas.size(), static_cast<std::size_t>(kNumCategorias));
}

INSTANTIATE_TEST_SUITE_P(Ficheros, Ejemplos, ::testing::ValuesIn(todos()), [](const auto& info) {
  std::string n = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// The lessons are saved as the editor saves them, a full file each, with a
// teacher's note on every word, and the guide lists them.
TEST(Lecciones, CatorcePalabrasConSuNotaEnWindows1252ConCrLfYEnLaGuia) {
  const std::vector<fs::path> lecciones = ficherosDe(kLecciones);
  EXPECT_GE(lecciones.size(), 8u);
  const std::string guia = leeTodo(TELVIO_GUIA);
  ASSERT_FALSE(guia.empty());
  for (const fs::path& ruta : lecciones) {
    SCOPED_TRACE(ruta.filename().string());
    EXPECT_TRUE(nombreDeLeccion(ruta.filename().string()));
    EXPECT_NE(guia.find(ruta.filename().string()), std::string::npos) << "la guía no nombra la lección";

    const std::string bytes = leeTodo(ruta);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "línea sin CR LF, byte " << i;
      }
    }
    EXPECT_TRUE(bytes.ends_with("\r\nFLN\r\n"));

    std::map<int, int> notas;  // word number -> note lines
    OpcionesLectura op;
    op.alSuceso = [&notas](const Aviso& a) {
      if (a.suceso == Suceso::LineaIgnorada) ++notas[a.palabra];
    };
    FuenteMemoria fuente(bytes);
    const ResultadoLectura r = leePalabras(fuente, op);
    EXPECT_EQ(r.codificacion, Codificacion::Windows1252);
    ASSERT_EQ(r.palabras.size(), 14u);
    for (int w = 1; w <= 14; ++w) EXPECT_EQ(notas[w], 1) << cp1252AUtf8(r.palabras[w - 1].palabra);
  }
}

}  // namespace
}  // namespace telvio

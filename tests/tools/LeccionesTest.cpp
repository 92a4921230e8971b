// The word files shipped with the program, the samples and the lessons: the
// program and the checker read every one of them cleanly, and every analysis
// spells its word.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

/*
 * Holds the checker to three measures: fixed findings for each fixture file, the rule cases shared
 * with the editor, and what the program itself loads. The first two call compruebaPalabras in this
 * process on bytes held in memory; the JSON and command line tests run the built telvio-check
 * through ejecuta, which returns its exit status, output and errors. To compare the JSON report,
 * the same file also goes through Motor and leePalabras, and all must agree. Expected values name
 * lines of the fixtures, so an edited fixture needs its table row changed too.
 */
#include "Comprobador.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "CasosReglas.h"
#include "JsonInforme.h"
#include "Motor.h"
#include "VentanaFalsa.h"

namespace telvio {
namespace {

namespace fs = std::filesystem;

// A text of the JSON report, in UTF-8.
std::string utf8(const QJsonValue& v) { return v.toString().toStdString(); }

// These stand first because globals of one file are initialised in the order written, and kBueno,
// kMalo and kNoExiste further down are built from them.
const std::string kFixtures = TELVIO_FIXTURES;
const std::string kFixturesMotor = TELVIO_FIXTURES_MOTOR;
const std::string kEjemplos = TELVIO_EJEMPLOS;
const std::string kCheck = TELVIO_CHECK;

// Reads in binary, so line ends, NUL and Ctrl-Z reach the tests untouched. A file that cannot be
// opened gives an empty text, not an error.
std::string leeTodo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Comprobacion compruebaRuta(const std::string& ruta) {
  const std::string datos = leeTodo(ruta);
  FuenteMemoria fuente(datos);
  return compruebaPalabras(fuente);
}

// Quotes for the shell, so that blanks and accents pass as they are; the text itself must hold no
// apostrophe, which would end the quotes.
std::string comillas(const std::string& t) { return "'" + t + "'"; }

// estado stays -1 when the command could not be started or was ended by a signal, a value no exit
// status can have.
struct Ejecucion {
  int estado = -1;
  std::string salida, errores;
};

// Runs a shell command line that calls the checker; `argumentos` are already quoted.
Ejecucion ejecuta(const std::string& argumentos, const std::string& delante = {}) {
  // popen gives back only the standard output, so the errors go to a temporary file. mkstemp
  // creates it under a free name, and the descriptor is closed at once because the shell opens the
  // file again by that name.
  char plantilla[] = "/tmp/telvio-check-errXXXXXX";
  const int fd = mkstemp(plantilla);
  EXPECT_GE(fd, 0);
  close(fd);
  // delante goes before the checker, for instance a cat and its pipe sign. The redirection then
  // applies to the checker alone, and the status of the pipeline is that of its last command,
  // again the checker.
  const std::string orden = delante + comillas(kCheck) + " " + argumentos + " 2>" + plantilla;
  Ejecucion e;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return e;
  // Read to the end before pclose: closing early could cut off the checker while it still writes.
  // append takes the byte count, so NUL bytes are kept.
  char buf[4096];
  while (const std::size_t k = std::fread(buf, 1, sizeof buf, p)) e.salida.append(buf, k);
  const int st = pclose(p);
  e.estado = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // Only after pclose has waited for the checker is the file of errors sure to be complete.
  e.errores = leeTodo(plantilla);
  std::remove(plantilla);
  return e;
}

// ---------------------------------------------------------------------------
// Each finding, on its line.

struct Esperado {
  // Lines count from 1. fragmento is just a piece of the message, so the wording around it can
  // change without touching the table.
  long long linea;
  Nivel nivel;
  std::string fragmento;
};

struct CasoHallazgos {
  const char* nombre;
  std::string ruta;
  std::vector<Esperado> hallazgos;
  friend void PrintTo(const CasoHallazgos& c, std::ostream* os) { *os << c.nombre; }
};

class Hallazgos : public ::testing::TestWithParam<CasoHallazgos> {};

TEST_P(Hallazgos, CadaUnoEnSuLineaYNadaMas) {
  const Comprobacion inf = compruebaRuta(GetParam().ruta);
  std::string todos;
  for (const Hallazgo& h : inf.hallazgos)
    todos += std::to_string(h.linea) + (h.nivel == Nivel::Error ? " error: " : " aviso: ") + h.mensaje + "\n";
  SCOPED_TRACE(todos);
  const auto& esperados = GetParam().hallazgos;
  // Must stop the test when it fails, as the loop indexes both lists with the same i. Equal sizes
  // and a comparison in pairs also fix the order of the findings.
  ASSERT_EQ(inf.hallazgos.size(), esperados.size());
  for (std::size_t i = 0; i < esperados.size(); ++i) {
    EXPECT_EQ(inf.hallazgos[i].linea, esperados[i].linea) << i;
    EXPECT_EQ(inf.hallazgos[i].nivel, esperados[i].nivel) << i;
    EXPECT_NE(inf.hallazgos[i].mensaje.find(esperados[i].fragmento), std::string::npos)
        << "falta «" << esperados[i].fragmento << "» en el hallazgo " << i;
  }
}

constexpr Nivel E = Nivel::Error;
constexpr Nivel A = Nivel::Aviso;

INSTANTIATE_TEST_SUITE_P(
    Ficheros, Hallazgos,
    ::testing::Values(
        CasoHallazgos{"EjemploSinNadaQueDecir", kFixturesMotor + "/ejemplo.txt", {}},
        // The byte-order mark is no character of the first line.
        CasoHallazgos{"Utf8ConMarcaDeOrdenSinNadaQueDecir", kFixturesMotor + "/ejemplo_utf8_bom.txt", {}},
        // A comment line is the teacher's note; two answers on the same letters are told.
        CasoHallazgos{"NotaDelProfesorYLetrasCompartidas",
                      kFixtures + "/notas_y_letras_compartidas.txt",
                      {{5, A, "«a» de GÉNERO solo aparece en «panaderías» dentro de «ía» de SUFIJO"}}},
        CasoHallazgos{"ClavesErroneasTodasConSuPista",
                      kFixtures + "/claves_erroneas.txt",
                      {{3, E, "«GENERO» no válida (¿quería decir «GÉNERO»?"},
                       {7, E, "«lexema» no válida (¿quería decir «LEXEMA»?"},
                       {8, E, "«NÚMERO » no válida (sobran blancos"},
                       {9, E, "«» no válida (falta la clave"}}},
        CasoHallazgos{
            "CuerpoDeLaPalabra",
            kFixtures + "/cuerpo.txt",
            {{3, A, "clave «9» fuera de 1 a 7"},
             {6, A, "«masculino» no aparece en la palabra «árbol»"},
             {7, A, "«-» no tiene ningún término"},
             {7, A, "segunda respuesta de GÉNERO para la palabra 1: «-» sustituye"},
             {8, A, "la respuesta de SUFIJO es «LEXEMA», el nombre de una categoría: el programa guarda «1»"},
             {12, A,
              "la línea «LEXEMA: hac *» lleva «*», que termina la palabra 2: el programa no guarda lo "
              "escrito"},
             {13, A, "se toma «DESINENCIA: er» como la palabra 3, aunque parece una línea de clave"}}},
        CasoHallazgos{"PalabraDeUnaLetraYFlnEnMinusculas",
                      kFixtures + "/una_letra.txt",
                      {{2, A, "línea de un solo carácter «a»"},
                       {3, A, "se toma «LEXEMA: a» como la palabra 1, porque la línea 2"},
                       {4, A, "«femenino» no aparece en la palabra «LEXEMA: a»"},
                       {10, A, "«fln» no es la marca de fin"}}},
        CasoHallazgos{
            "LineaYRespuestaCortadas",
            kFixtures + "/largas.txt",
            {{1, A, "línea de más de 80 caracteres: el programa no lee lo que sigue a «…oooooooooooo»"},
             {3, A, "la respuesta de SUFIJO tiene 70 caracteres: se guardan los 66 primeros"},
             {3, A, "ññññ» no aparece en la palabra «pequeñíno"}}},
        CasoHallazgos{"PalabraQuinceYNadaDespues",
                      kFixtures + "/quince.txt",
                      {{41, A, "«l14Ã©» no aparece en la palabra «pa14ñ»"},
                       {41, A, "«Ã©» parece texto UTF-8"},
                       {43, A, "«pa15ñ» sería la palabra 15"}}},
        CasoHallazgos{"SinFln", kFixtures + "/sin_fln.txt", {{5, A, "termina sin la línea «FLN»"}}},
        CasoHallazgos{"SinAsteriscoFinal",
                      kFixtures + "/sin_asterisco.txt",
                      {{3, A, "termina dentro de la palabra 1, sin su línea «*»"}}},
        CasoHallazgos{"SinPalabras", kFixtures + "/sin_palabras.txt", {{1, A, "no tiene ninguna palabra"}}},
        CasoHallazgos{"Utf8LeidoComoWindows1252HastaElFln",
                      kFixtures + "/utf8_leido_dos_veces.txt",
                      {{1, A, "«Ã±» parece texto UTF-8 leído como Windows-1252 (¿«ñ»?)"},
                       {2, A, "«Ã±» parece texto UTF-8"},
                       {3, E, "clave «GÃ‰NERO» no válida"},
                       {3, A, "«Ã‰» parece texto UTF-8 leído como Windows-1252 (¿«É»?)"},
                       {6, A, "«camiÃ³» no aparece en la palabra «camión»"},
                       {6, A, "«Ã³» parece texto UTF-8 leído como Windows-1252 (¿«ó»?)"}}},
        CasoHallazgos{
            "Utf8ConvertidoDosVecesYCaracterSinWindows1252",
            kFixtures + "/utf8_doble.txt",
            {{1, A, "«Ã±» parece texto UTF-8"},
             {2, A,
              "«niñ ? raíz» lleva un blanco que el programa no quita: si son dos términos, únalos "
              "con un guion, «niñ-?-raíz»"},
             {2, A, "«niñ» no aparece en la palabra «niÃ±a»"},
             {2, A,
              "«→» no cabe en un fichero de palabras, que solo guarda las letras latinas (con tildes y "
              "diéresis, la ñ, la ç) y los signos más comunes: el programa lo muestra como «?»"}}},
        CasoHallazgos{"BytesDeControlNoSonHallazgosSinoSusTerminos",
                      kFixtures + "/controles.txt",
                      {{2, A, "«\"c\\a\"» no aparece en la palabra «co␀sa»"},
                       {3, A, "«a␁b␡» no aparece"},
                       {4, A, "«\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD» no aparece"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Hallazgos, TextoDobleSoloDondeElProgramaLee) {
  // "Ã±" as characters 79-80 is read; as characters 80-81 the line is cut between
  // the two; after Ctrl-Z nothing is read. The 0xF1 keeps the file Windows-1252.
  const std::string datos = std::string(78, 'x') + "\xC3\xB1\n*\n" + std::string(79, 'y') + "\xC3\xB1\n*\n" +
                            "\x1A"
                            "ni\xC3\xB1o\xF1\nFLN\n";
  FuenteMemoria fuente(datos);
  const Comprobacion inf = compruebaPalabras(fuente);
  // A lone 0xF1 before a line break is not valid UTF-8. Were the file taken as UTF-8, C3 B1 would
  // be one ñ and the first finding could not arise. The byte stands after Ctrl-Z, so the encoding
  // is judged on more than what is read as words.
  ASSERT_EQ(inf.lectura.codificacion, Codificacion::Windows1252);
  ASSERT_EQ(inf.hallazgos.size(), 3u);
  EXPECT_EQ(inf.hallazgos[0].linea, 1);
  EXPECT_NE(inf.hallazgos[0].mensaje.find("«Ã±» parece"), std::string::npos);
  EXPECT_EQ(inf.hallazgos[1].linea, 3);
  EXPECT_NE(inf.hallazgos[1].mensaje.find("más de 80"), std::string::npos);
  EXPECT_EQ(inf.hallazgos[2].linea, 5);
  EXPECT_NE(inf.hallazgos[2].mensaje.find("sin la línea «FLN»"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The rules shared with the editor, met as the lines of a file.

class Reglas : public ::testing::TestWithParam<prueba::CasoRegla> {};

TEST_P(Reglas, ElComprobadorLoDiceEnLaLineaDeLaCelda) {
  const prueba::CasoRegla& c = GetParam();
  std::string texto = c.palabra + "\n";
  if (c.categoria > 0) texto += nombreCategoria(c.categoria) + ": " + c.valor + "\n";
  texto += "*\nFLN\n";
  // Written as a teacher's editor would: Windows-1252 when it can hold the text.
  const std::string enCp1252 = utf8ACp1252(texto);
  // Converts there and back: if the text returns unchanged, Windows-1252 can hold it. A → does not
  // survive, so that case is written as UTF-8.
  const std::string datos = cp1252AUtf8(enCp1252) == texto ? enCp1252 : texto;
  FuenteMemoria fuente(datos);
  const Comprobacion inf = compruebaPalabras(fuente);
  std::string todos;
  for (const Hallazgo& h : inf.hallazgos) todos += std::to_string(h.linea) + ": " + h.mensaje + "\n";
  SCOPED_TRACE(todos);
  EXPECT_TRUE(inf.cargaria());
  if (!c.regla) {
    EXPECT_TRUE(inf.hallazgos.empty());
    return;
  }
  const long long linea = c.categoria > 0 ? 2 : 1;
  // Other findings may stand beside the one sought. The level is Aviso here even where nivelEditor
  // says Error, as for a one-letter word: the program skips such a line and still loads the file.
  const bool dicho = std::any_of(inf.hallazgos.begin(), inf.hallazgos.end(), [&](const Hallazgo& h) {
    return h.linea == linea && h.nivel == Nivel::Aviso && h.mensaje.find(c.fragmento) != std::string::npos;
  });
  EXPECT_TRUE(dicho) << "falta «" << c.fragmento << "» en la línea " << linea;
  // The JSON report carries the same finding.
  const std::string json = informeJson(inf);
  // JSON puts a backslash before a quote, so the piece is compared only up to its first quote;
  // without one, find gives npos and substr keeps it whole.
  EXPECT_NE(json.find(c.fragmento.substr(0, c.fragmento.find('"'))), std::string::npos);
}

// The cases a file line can hold as typed.
std::vector<prueba::CasoRegla> casosDeFichero() {
  // Leaves out the cases with enFichero false: an answer with *, for instance, would end the word
  // in a file before the rule could see it.
  std::vector<prueba::CasoRegla> r;
  for (const auto& c : prueba::casosReglas())
    if (c.enFichero) r.push_back(c);
  return r;
}

INSTANTIATE_TEST_SUITE_P(Casos, Reglas, ::testing::ValuesIn(casosDeFichero()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------------------
// The JSON report holds exactly what the program loads.

std::vector<std::string> ficherosComparados() {
  std::vector<std::string> r = {kFixturesMotor + "/ejemplo.txt", kFixturesMotor + "/ejemplo_utf8.txt",
                                kFixturesMotor + "/ejemplo_utf8_bom.txt",
                                kFixturesMotor + "/quince_palabras.txt"};
  // Takes whatever .txt files the two folders hold, so a new fixture or example is compared
  // without a change here. An absent folder adds none. Sorting is needed because directory order
  // is unspecified.
  for (const std::string& carpeta : {kFixtures, kEjemplos}) {
    std::vector<std::string> txt;
    if (fs::is_directory(carpeta))
      for (const auto& e : fs::directory_iterator(carpeta))
        if (e.path().extension() == ".txt") txt.push_back(e.path().string());
    std::sort(txt.begin(), txt.end());
    r.insert(r.end(), txt.begin(), txt.end());
  }
  return r;
}

// The keys of a word and their order are checked with the whole report's.
::testing::AssertionResult mismaPalabra(const QJsonValue& j, long long linea, const std::string& palabra,
                                        const std::array<std::string, kNumCategorias + 1>& soluciones) {
  // A missing key gives an undefined value, which reads as 0 or as an empty text; the type is
  // tested first so that it cannot pass for a real one.
  if (!j["line"].isDouble() || j["line"].toInteger() != linea)
    return ::testing::AssertionFailure() << "línea " << j["line"].toInteger() << " en vez de " << linea;
  if (!j["word"].isString() || utf8(j["word"]) != cp1252AUtf8(palabra))
    return ::testing::AssertionFailure() << "palabra «" << utf8(j["word"]) << "»";
  for (int k = 1; k <= kNumCategorias; ++k) {
    const QJsonValue v = j[QString::fromStdString(cp1252AUtf8(kNombresCategoria[k - 1]))];
    if (!v.isString() || utf8(v) != cp1252AUtf8(soluciones[k]))
      return ::testing::AssertionFailure()
             << "categoría " << k << ": «" << utf8(v) << "» en vez de «" << cp1252AUtf8(soluciones[k]) << "»";
  }
  return ::testing::AssertionSuccess();
}

class IgualQueElPrograma : public ::testing::TestWithParam<std::string> {};

TEST_P(IgualQueElPrograma, PalabrasRespuestasYErrorDelJson) {
  const std::string ruta = GetParam();
  const Ejecucion ej = ejecuta("--json " + comillas(ruta));
  SCOPED_TRACE(ej.salida);
  std::string noValido;
  const std::optional<QJsonObject> documento = prueba::leeInformeJson(ej.salida, noValido);
  ASSERT_TRUE(documento) << noValido;
  const QJsonObject& j = *documento;
  // Every key in its place and order, and nothing else.
  EXPECT_EQ(ej.salida, prueba::escritoEnOrden(j));
  for (const QJsonValue& h : j["findings"].toArray()) {
    EXPECT_TRUE(utf8(h["level"]) == "error" || utf8(h["level"]) == "aviso");
    EXPECT_GE(h["line"].toInteger(), 1);
  }

  // The program itself, loading the same file into a window that remembers.
  VentanaFalsa v;
  Motor motor(v, nullptr);
  motor.cargaFichero(ruta);
  ASSERT_TRUE(v.errores.empty());
  const bool rechazado = !v.mensajes.empty();

  // What the program reads before it decides (the same call as its load).
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  ASSERT_TRUE(f);
  FuenteFichero fuente(f);
  // Read once more by itself, because the encoding, the line numbers and the place of the error
  // are taken from this result and not from the engine's state.
  const ResultadoLectura leido = leePalabras(fuente);
  std::fclose(f);

  EXPECT_EQ(utf8(j["encoding"]), leido.codificacion == Codificacion::Utf8 ? "utf-8" : "windows-1252");
  const QJsonArray palabras = j["words"].toArray();
  // For a refused file the report must still hold the words read before the wrong key, so they are
  // compared with leido and not with the engine.
  if (rechazado) {
    EXPECT_EQ(v.mensajes[0].texto, textos::kErrorFichero);
    EXPECT_EQ(ej.estado, 1);
    ASSERT_TRUE(j["error"].isObject());
    ASSERT_TRUE(leido.error);
    EXPECT_EQ(j["error"]["line"].toInteger(), leido.error->linea);
    EXPECT_NE(utf8(j["error"]["message"]).find("ERROR EN FICHERO DE FRASES"), std::string::npos);
    ASSERT_EQ(static_cast<std::size_t>(palabras.size()), leido.palabras.size());
    for (std::size_t w = 0; w < leido.palabras.size(); ++w) {
      std::array<std::string, kNumCategorias + 1> soluciones;
      // Shifted by one: the reader's answers start at 0, while mismaPalabra expects category k at
      // index k.
      std::copy(leido.palabras[w].soluciones.begin(), leido.palabras[w].soluciones.end(),
                soluciones.begin() + 1);
      EXPECT_TRUE(mismaPalabra(palabras[static_cast<qsizetype>(w)], leido.palabras[w].linea,
                               leido.palabras[w].palabra, soluciones))
          << w;
    }
  } else {
    EXPECT_EQ(ej.estado, 0);
    EXPECT_TRUE(j["error"].isNull());
    const Ejercicio& e = motor.estado();
    // The report counts words from 0 and the engine from 1, hence w - 1 below. The count is
    // asserted first, which keeps that index within the report's list.
    ASSERT_EQ(static_cast<int>(palabras.size()), e.NumPalabras);
    for (int w = 1; w <= e.NumPalabras; ++w) {
      std::array<std::string, kNumCategorias + 1> soluciones;
      for (int k = 1; k <= kNumCategorias; ++k) soluciones[k] = e.Soluciones[k][w];
      EXPECT_TRUE(mismaPalabra(palabras[w - 1], leido.palabras[w - 1].linea, e.Palabras[w], soluciones)) << w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ficheros, IgualQueElPrograma, ::testing::ValuesIn(ficherosComparados()),
                         [](const auto& info) {
                           // gtest needs unique names made of ASCII letters, digits and _. The
                           // folder goes in front to keep apart files of the same name in two
                           // folders; since other bytes become _, names in one folder must differ
                           // in more than those.
                           std::string n = fs::path(info.param).parent_path().filename().string() + "_" +
                                           fs::path(info.param).stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Json, EscapaControlesComillasYBarrasConLosTextosExactos) {
  const Ejecucion ej = ejecuta("--json " + comillas(kFixtures + "/controles.txt"));
  // The last byte is left out, as the report's final line break may stand there. Writing i + 1 <
  // size() also works for an empty output, where size() - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < ej.salida.size(); ++i)
    EXPECT_GE(static_cast<unsigned char>(ej.salida[i]), 0x20) << "byte de control sin escapar en " << i;
  std::string noValido;
  const std::optional<QJsonObject> j = prueba::leeInformeJson(ej.salida, noValido);
  ASSERT_TRUE(j) << noValido;
  ASSERT_EQ((*j)["words"].toArray().size(), 1);
  const QJsonValue p = (*j)["words"][0];
  // The length is given because the text holds a NUL, where a plain C string would end after co.
  EXPECT_EQ(utf8(p["word"]), std::string("co\0sa", 5));
  EXPECT_EQ(utf8(p["LEXEMA"]), "\"c\\a\"");
  EXPECT_EQ(utf8(p["SUFIJO"]),
            "\ta\x01"
            "b\x7F");
  // The five bytes without a character in Windows-1252 come out as the code points of the same
  // number, so the report still tells them apart; the finding's message shows U+FFFD instead.
  EXPECT_EQ(utf8(p["PREFIJO"]), "\u0081\u008D\u008F\u0090\u009D");
}

// The report's bytes as scripts have always read them: layout, key order,
// escapes, raw UTF-8, an error and its findings.
TEST(Json, LosBytesDeSiempre) {
  // Compared byte by byte with the .json beside each .txt, so even a changed blank or key order
  // fails. Between them the two files cover a loaded and a refused one.
  for (const char* nombre : {"controles", "claves_erroneas"}) {
    SCOPED_TRACE(nombre);
    const std::string fichero = kFixtures + "/" + nombre;
    EXPECT_EQ(ejecuta("--json " + comillas(fichero + ".txt")).salida, leeTodo(fichero + ".json"));
  }
}

// ---------------------------------------------------------------------------
// The command line.

struct CasoOrden {
  const char* nombre;
  // Shell text, with file names already quoted. The two lists further down are pieces to be found
  // in each stream, so additional output does not fail a case.
  std::string argumentos;
  int estado;
  std::vector<std::string> enSalida, enErrores;
  std::string delante = {};
  friend void PrintTo(const CasoOrden& c, std::ostream* os) { *os << c.nombre; }
};

class Orden : public ::testing::TestWithParam<CasoOrden> {};

TEST_P(Orden, EstadoDeSalidaYMensajes) {
  const CasoOrden& c = GetParam();
  const Ejecucion ej = ejecuta(c.argumentos, c.delante);
  SCOPED_TRACE(ej.salida + ej.errores);
  EXPECT_EQ(ej.estado, c.estado);
  for (const auto& t : c.enSalida) EXPECT_NE(ej.salida.find(t), std::string::npos) << t;
  for (const auto& t : c.enErrores) EXPECT_NE(ej.errores.find(t), std::string::npos) << t;
}

const std::string kBueno = kFixturesMotor + "/ejemplo.txt";
const std::string kMalo = kFixtures + "/claves_erroneas.txt";
const std::string kNoExiste = kFixtures + "/no_existe.txt";

// A file name is bytes: one written in Windows-1252, as a file copied from
// Windows may keep it, is opened as given and named so in the report.
TEST(NombreDeFichero, QueNoEsUtf8SeAbreTalCual) {
  char plantilla[] = "/tmp/telvio-check-nombreXXXXXX";
  ASSERT_NE(mkdtemp(plantilla), nullptr);
  // The literal is split after \xF1 because the a that follows is a hexadecimal digit and would be
  // taken into the escape.
  const std::string ruta = std::string(plantilla) + "/ni\xF1" "as.txt";
  fs::copy_file(kBueno, ruta);
  const Ejecucion ej = ejecuta(comillas(ruta));
  EXPECT_EQ(ej.estado, 0) << ej.errores;
  // rfind with position 0 matches only at the very start, so the report must open with the name in
  // its original bytes, not with a replacement character.
  EXPECT_EQ(ej.salida.rfind(ruta + ": el programa carga 2 palabras", 0), 0u) << ej.salida;
  fs::remove_all(plantilla);
}

// The status is 0 when the files load, 1 when one is refused and 2 when one cannot be opened or
// the command is wrong. The highest wins without stopping the others: IlegibleManda ends with 2
// yet reports the refused and the good file. --help gives 0 even beside a bad file, and after --
// even --json is a file name. The piped case needs delante, since a pipe must be refused whatever
// text it carries.
INSTANTIATE_TEST_SUITE_P(
    Casos, Orden,
    ::testing::Values(
        CasoOrden{"FicheroQueCarga",
                  comillas(kBueno),
                  0,
                  {kBueno + ": el programa carga 2 palabras (codificación Windows-1252):\n"
                            "   1. niñas   (línea 1)\n"
                            "       LEXEMA: niñ\n"
                            "       GÉNERO: a\n"
                            "       NÚMERO: s\n"
                            "   2. deshacer   (línea 6)\n"},
                  {}},
        CasoOrden{
            "FicheroRechazadoComoUnCompilador",
            comillas(kMalo),
            1,
            {kMalo + ":3: error: clave «GENERO» no válida", kMalo + ":7: error: clave «lexema»",
             kMalo + ": el programa NO carga este fichero: muestra «ERROR EN FICHERO DE FRASES» por la clave "
                     "de la línea 3",
             "palabras leídas antes de esa clave:\n   1. niñas   (línea 1)\n       LEXEMA: niñ\n"},
            {}},
        CasoOrden{"AvisosNoImpidenCargar",
                  comillas(kFixtures + "/cuerpo.txt"),
                  0,
                  {kFixtures + "/cuerpo.txt:3: aviso: clave «9»"},
                  {}},
        CasoOrden{"UnoRechazadoEntreVarios",
                  comillas(kBueno) + " " + comillas(kMalo) + " " + comillas(kBueno),
                  1,
                  {kBueno + ": el programa carga", kMalo + ":3: error"},
                  {}},
        CasoOrden{"FicheroQueNoExiste",
                  comillas(kNoExiste),
                  2,
                  {},
                  {"no se puede abrir «" + kNoExiste + "»: el fichero no existe"}},
        CasoOrden{"IlegibleManda",
                  comillas(kMalo) + " " + comillas(kNoExiste) + " " + comillas(kBueno),
                  2,
                  {kMalo + ":3: error", kBueno + ": el programa carga"},
                  {kNoExiste}},
        CasoOrden{"CarpetaEnVezDeFichero",
                  comillas(kFixtures),
                  2,
                  {},
                  {"no se puede abrir «" + kFixtures + "»: es una carpeta, no un fichero"}},
        CasoOrden{
            "JsonDeUnFicheroRechazado", "--json " + comillas(kMalo), 1, {"\"error\": {\"line\": 3"}, {}},
        CasoOrden{
            "JsonDeUnFicheroQueNoExiste", "--json " + comillas(kNoExiste), 2, {}, {"el fichero no existe"}},
        CasoOrden{
            "JsonSoloDeUnFichero", "--json " + comillas(kBueno) + " " + comillas(kBueno), 2, {}, {"un solo"}},
        CasoOrden{"SinFicheros", "", 2, {}, {"Uso: telvio-check"}},
        CasoOrden{"Ayuda", "--help " + comillas(kMalo), 0, {"Uso: telvio-check FICHERO..."}, {}},
        CasoOrden{"OpcionDesconocida",
                  "-x " + comillas(kBueno),
                  2,
                  {},
                  {"telvio-check: opción desconocida «-x»\nUso: telvio-check"}},
        CasoOrden{"JsonNoLlevaValor",
                  "--json=si " + comillas(kBueno),
                  2,
                  {},
                  {"telvio-check: opción desconocida «--json=si»"}},
        CasoOrden{"TrasDosGuionesTodoEsFichero",
                  "-- --json",
                  2,
                  {},
                  {"no se puede abrir «--json»: el fichero no existe"}},
        CasoOrden{
            "TuberiaRechazadaComoEnElPrograma",
            "/dev/stdin",
            2,
            {},
            {"no se puede abrir «/dev/stdin»: no es un fichero de texto sino un dispositivo o una tubería"},
            "cat " + comillas(kFixturesMotor + "/ejemplo_utf8.txt") + " | "},
        CasoOrden{"DispositivoRechazado", "/dev/zero", 2, {}, {"dispositivo"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

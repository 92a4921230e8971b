/*
 * Feeds word files, given as byte strings or fixtures, to the reader and compares what it loads,
 * the encoding it decides on and the events it reports. Most checks go through one helper that
 * reads from memory and another that flattens the result into a line of text, so an expected value
 * can be read at a glance. Table-driven cases pin the grammar and the line number of each event.
 * The later part swaps the memory source for sources that hand out the same bytes in small pieces,
 * and requires an identical reading. Text in expected values is Windows-1252, whatever the
 * encoding of the input.
 */
#include "LectorPalabras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace telvio {
namespace {

// Reads the bytes in one go from memory. Events are collected only when a vector is given, and
// they are appended, so a vector used twice would hold both readings. With seguir left false the
// reading runs with seguirTrasError off; the tests that count or locate events after a bad key
// pass true.
ResultadoLectura lee(std::string_view datos, std::vector<Aviso>* avisos = nullptr, bool seguir = false) {
  FuenteMemoria f(datos);
  OpcionesLectura op;
  op.seguirTrasError = seguir;
  if (avisos) op.alSuceso = [avisos](const Aviso& a) { avisos->push_back(a); };
  return leePalabras(f, op);
}

// Binary mode keeps CR, Ctrl-Z and high bytes as they are on disk, which matters because the
// reader gives CR and Ctrl-Z a meaning. A file that cannot be opened yields an empty text rather
// than an exception, so a missing fixture shows up as a failed comparison in the test that asked
// for it.
std::string leeFichero(const std::string& nombre) {
  std::ifstream in(std::string(TELVIO_FIXTURES) + "/" + nombre, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Words and their answers as one readable text: "niñas[1=niñ 6=a 7=s]".
std::string resumen(const ResultadoLectura& r) {
  // Categories are stored from index 0 but printed from 1, the numbering used in the word files,
  // so soluciones[0] appears as "1=". Empty categories are left out, and a word with no answers
  // still prints "[]". That makes t non-empty after the first word, which is what the separator
  // test relies on.
  std::string t;
  for (const auto& p : r.palabras) {
    if (!t.empty()) t += " | ";
    t += p.palabra + "[";
    bool primero = true;
    for (int k = 0; k < kNumCategorias; ++k) {
      if (p.soluciones[k].empty()) continue;
      if (!primero) t += ' ';
      primero = false;
      t += std::to_string(k + 1) + "=" + p.soluciones[k];
    }
    t += "]";
  }
  // The error goes after the words, so one comparison covers both what was loaded before the bad
  // line and where that line was: "casa[1=cas] ERROR@3".
  if (r.error) t += " ERROR@" + std::to_string(r.error->linea);
  return t;
}

TEST(LeePalabras, EjemploCargaDosPalabras) {
  const auto r = lee(leeFichero("ejemplo.txt"));
  // The literal is split after \xF1 because a hex escape takes in all hex digits that follow:
  // written together, the "a" of "as" would become part of the escape. The same split appears
  // wherever a high byte is followed by a letter from A to F.
  EXPECT_EQ(resumen(r),
            "ni\xF1"
            "as[1=ni\xF1 6=a 7=s] | deshacer[1=hac 2=des 5=er]");
  EXPECT_EQ(r.codificacion, Codificacion::Windows1252);
  ASSERT_EQ(r.palabras.size(), 2u);
  EXPECT_EQ(r.palabras[0].linea, 1);
  EXPECT_EQ(r.palabras[1].linea, 6);
}

TEST(LeePalabras, UnFicheroUtf8SeLeeComoElMismoEnWindows1252) {
  // The Windows-1252 reading serves as the reference. The words of a UTF-8 file are converted
  // while loading, so the summaries must match byte for byte, and only codificacion tells the
  // files apart. A byte-order mark must not end up in the first word.
  const auto esperado = resumen(lee(leeFichero("ejemplo.txt")));
  for (const char* nombre : {"ejemplo_utf8.txt", "ejemplo_utf8_bom.txt"}) {
    SCOPED_TRACE(nombre);
    const auto r = lee(leeFichero(nombre));
    EXPECT_EQ(resumen(r), esperado);
    EXPECT_EQ(r.codificacion, Codificacion::Utf8);
  }
}

// One grammar rule as input and expected summary. The name becomes the suffix of the test's name,
// so it must be unique and made of letters and digits. PrintTo makes GoogleTest show that name
// instead of the raw bytes of the struct.
struct CasoGramatica {
  const char* nombre;
  std::string fichero;
  std::string esperado;
  friend void PrintTo(const CasoGramatica& c, std::ostream* os) { *os << c.nombre; }
};

class Gramatica : public ::testing::TestWithParam<CasoGramatica> {};

TEST_P(Gramatica, CargaLoQueDicenLasReglas) {
  EXPECT_EQ(resumen(lee(GetParam().fichero)), GetParam().esperado);
}

// Some cases worth tracing: in the first, "a" is too short to be a word, so "LEXEMA: a" on the
// next line is taken as the word and only the number is stored. An asterisk inside a key line
// closes the word without storing, so the "SUFIJO: x" after it becomes a new word. The limits are
// 80 characters for a line and 66 for a value; asterisks and colons past column 80 do not count.
// The null-byte case passes explicit lengths, 21 and 9, because a plain literal would stop at the
// null.
INSTANTIATE_TEST_SUITE_P(
    Casos, Gramatica,
    ::testing::Values(
        CasoGramatica{"PalabraDeUnaLetraTomaLaSiguienteLinea", "a\nLEXEMA: a\nN\xDAMERO: s\n*\nFLN\n",
                      "LEXEMA: a[7=s]"},
        CasoGramatica{"LineasEnBlancoEntrePalabrasYEnElCuerpo",
                      "\n   \n\ncasa\n\nLEXEMA: cas\n   \nG\xC9NERO: a\n*\n\n  \nFLN\n", "casa[1=cas 6=a]"},
        CasoGramatica{"FlnEnMinusculasNoTermina", "fln\nLEXEMA: x\n*\nFLN\n", "fln[1=x]"},
        CasoGramatica{"FlnDentroDeOtroTextoTermina", "casa\n*\nXFLNX\notra\n*\n", "casa[]"},
        CasoGramatica{"ClaveConYSinBlancoYPorDigito",
                      "uno\nLEXEMA: ni\xF1\n*\ndos\nLEXEMA:ni\xF1\n*\ntres\n1:ni\xF1\n*\nFLN\n",
                      "uno[1=ni\xF1] | dos[1=ni\xF1] | tres[1=ni\xF1]"},
        CasoGramatica{"SegundoDosPuntosCortaElValor", "casa\nLEXEMA: a:b\n*\nFLN\n", "casa[1=a]"},
        CasoGramatica{"AsteriscoEnLineaDeClaveTerminaSinGuardar", "casa\nLEXEMA: cas *\nSUFIJO: x\n*\nFLN\n",
                      "casa[] | SUFIJO: x[]"},
        CasoGramatica{"ComentarioSinDosPuntosNoCambiaNada",
                      "casa\nesto es un comentario\nLEXEMA: cas\n*\nFLN\n", "casa[1=cas]"},
        CasoGramatica{"PalabraSeguidaDeAsterisco", "casa\n*\nFLN\n", "casa[]"},
        CasoGramatica{"ValorRepetidoReemplaza", "casa\nLEXEMA: a\nLEXEMA: b\n*\nFLN\n", "casa[1=b]"},
        CasoGramatica{"ValorQueEsNombreDeCategoriaSeGuardaComoDigito", "casa\nSUFIJO:LEXEMA\n*\nFLN\n",
                      "casa[4=1]"},
        CasoGramatica{"ClaveNumericaFueraDeRangoNoGuarda", "casa\n8: x\n0: y\nLEXEMA: cas\n*\nFLN\n",
                      "casa[1=cas]"},
        CasoGramatica{"ValorLargoSeCortaA66", "casa\nLEXEMA: " + std::string(70, 'x') + "\n*\nFLN\n",
                      "casa[1=" + std::string(66, 'x') + "]"},
        CasoGramatica{"LineaLargaSoloCuentan80", std::string(90, 'p') + "\n*\nFLN\n",
                      std::string(80, 'p') + "[]"},
        CasoGramatica{"AsteriscoTrasElCaracter80NoTerminaLaPalabra",
                      "casa\n" + std::string(80, 'x') + "*\nLEXEMA: cas\n*\nFLN\n", "casa[1=cas]"},
        CasoGramatica{"DosPuntosTrasElCaracter80NoHacenClave",
                      "casa\n" + std::string(80, 'x') + "MAL: x\nLEXEMA: cas\n*\nFLN\n", "casa[1=cas]"},
        CasoGramatica{"CrSueltoSeDescartaYCrLfTerminaLinea", "ca\rsa\r\nLEXEMA: cas\r\r\n*\r\nFLN",
                      "casa[1=cas]"},
        CasoGramatica{"CtrlZTerminaLaEntrada", "casa\nLEXEMA: cas\n*\n\x1Aotra\n*\nFLN\n", "casa[1=cas]"},
        CasoGramatica{"SinFlnTerminaAlFinal", "casa\nLEXEMA: cas\n*\notra", "casa[1=cas] | otra[]"},
        CasoGramatica{"SinAsteriscoFinalConservaLoLeido", "casa\nLEXEMA: cas", "casa[1=cas]"},
        CasoGramatica{"FicheroVacio", "", ""},
        CasoGramatica{"BytesNulosSonTexto", std::string("ca\0a\nLEXEMA: x\n*\nFLN\n", 21),
                      std::string("ca\0a[1=x]", 9)},
        CasoGramatica{"SoloBlancosEnValorQuedaUnBlanco", "casa\nLEXEMA:   :x\n*\nFLN\n", "casa[1= ]"},
        CasoGramatica{"ClaveConBlancoEsError", "casa\nLEXEMA : cas\n*\nFLN\n", "casa[] ERROR@2"},
        CasoGramatica{"ClaveEnMinusculasEsError", "casa\nlexema: cas\n*\nFLN\n", "casa[] ERROR@2"},
        CasoGramatica{"ClaveVaciaEsError", "casa\nLEXEMA: cas\n: x\n*\nFLN\n", "casa[1=cas] ERROR@3"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LeePalabras, QuincePalabrasCarganCatorceEnOrden) {
  const auto r = lee(leeFichero("quince_palabras.txt"));
  // An ASSERT, since the lines below index up to element 13. The fifteenth word is dropped without
  // being an error, as the last check shows.
  ASSERT_EQ(r.palabras.size(), 14u);
  EXPECT_EQ(r.palabras[0].palabra, "palabra1");
  EXPECT_EQ(r.palabras[0].soluciones[0], "lex1");
  EXPECT_EQ(r.palabras[13].palabra, "palabra14");
  EXPECT_FALSE(r.error);
}

// The C3 B1 pair after FLN is well-formed UTF-8 and lies past the end of the words. It must not
// tip the decision: one invalid sequence, the F1 followed by "a", is enough to make the whole file
// Windows-1252.
TEST(LeePalabras, Windows1252ConBytesQueNoSonUtf8) {
  // "ni\xF1as" is not UTF-8, so every byte is a Windows-1252 character.
  const auto r =
      lee("ni\xF1"
          "as\nLEXEMA: ni\xF1\n*\nFLN\n\xC3\xB1");
  EXPECT_EQ(r.codificacion, Codificacion::Windows1252);
  EXPECT_EQ(resumen(r),
            "ni\xF1"
            "as[1=ni\xF1]");
}

TEST(LeePalabras, Utf8SinEquivalenteSeVuelveInterrogacion) {
  // C3 A9 is é, which Windows-1252 has as E9. E2 86 92 is an arrow that Windows-1252 lacks, so
  // those three bytes become a single question mark.
  const auto r = lee("caf\xC3\xA9\xE2\x86\x92\nLEXEMA: caf\n*\nFLN\n");
  EXPECT_EQ(r.codificacion, Codificacion::Utf8);
  EXPECT_EQ(resumen(r), "caf\xE9?[1=caf]");
}

TEST(LeePalabras, Utf8CuentaCaracteresNoBytes) {
  // 80 two-byte characters fit in a word line.
  std::string palabra;
  // 85 characters take 170 bytes. A limit counted in bytes would keep 40 of them; counted in
  // characters it keeps 80, each a single F1 byte after conversion.
  for (int i = 0; i < 85; ++i) palabra += "\xC3\xB1";
  const auto r = lee(palabra + "\n*\nFLN\n");
  ASSERT_EQ(r.palabras.size(), 1u);
  EXPECT_EQ(r.palabras[0].palabra, std::string(80, '\xF1'));
}

TEST(LeePalabras, LineaEnormeNoCreceLaMemoria) {
  // The huge line has neither a colon nor an asterisk, so it is passed over like a comment. The
  // reader must still find the line break after five million characters and see the asterisk that
  // closes the word.
  std::string datos = "casa\nLEXEMA: cas\n" + std::string(5'000'000, 'x') + "\n*\nFLN\n";
  const auto r = lee(datos);
  EXPECT_EQ(resumen(r), "casa[1=cas]");
}

// An input, one kind of event and the line on which that event must be reported. Lines count from
// 1 and blank ones count too.
struct CasoSuceso {
  const char* nombre;
  std::string fichero;
  Suceso suceso;
  long long linea;
  friend void PrintTo(const CasoSuceso& c, std::ostream* os) { *os << c.nombre; }
};

class Sucesos : public ::testing::TestWithParam<CasoSuceso> {};

TEST_P(Sucesos, SeAvisaEnSuLinea) {
  std::vector<Aviso> avisos;
  // Reading continues after an error here, so a case may look for an event that comes later than a
  // bad key.
  lee(GetParam().fichero, &avisos, true);
  bool visto = false;
  // Only the first event of the wanted kind is compared, since a file can raise the same kind more
  // than once. Finding none would leave the loop without any check made, which is why visto is
  // tested afterwards.
  for (const auto& a : avisos)
    if (a.suceso == GetParam().suceso) {
      EXPECT_EQ(a.linea, GetParam().linea);
      visto = true;
      break;
    }
  EXPECT_TRUE(visto);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Sucesos,
    ::testing::Values(
        CasoSuceso{"ClaveErronea", "casa\n\nLEXEMA : x\n*\nFLN\n", Suceso::ClaveErronea, 3},
        CasoSuceso{"ClaveFueraDeRango", "casa\n9: x\n*\nFLN\n", Suceso::ClaveFueraDeRango, 2},
        CasoSuceso{"LineaCortaSaltada", "\na\nLEXEMA: x\n*\nFLN\n", Suceso::LineaCortaSaltada, 2},
        CasoSuceso{"PalabraTrasLineaCorta", "\na\nLEXEMA: x\n*\nFLN\n", Suceso::PalabraTrasLineaCorta, 3},
        CasoSuceso{"LineaCortada", "casa\nLEXEMA: " + std::string(80, 'x') + "\n*\nFLN\n",
                   Suceso::LineaCortada, 2},
        CasoSuceso{"ValorCortado", "casa\nLEXEMA: " + std::string(67, 'x') + "\n*\nFLN\n",
                   Suceso::ValorCortado, 2},
        CasoSuceso{"ValorPerdido", "casa\nLEXEMA: x*\nFLN\n", Suceso::ValorPerdido, 2},
        CasoSuceso{"ValorRepetido", "casa\nLEXEMA: x\n1: y\n*\nFLN\n", Suceso::ValorRepetido, 3},
        CasoSuceso{"LineaIgnorada", "casa\ncomentario\n*\nFLN\n", Suceso::LineaIgnorada, 2},
        CasoSuceso{"FlnMinusculas", "casa\n*\nFln\n*\nFLN\n", Suceso::FlnMinusculas, 3},
        CasoSuceso{"FinSinFln", "casa\n*\n", Suceso::FinSinFln, 2},
        CasoSuceso{"FinSinAsterisco", "casa\nLEXEMA: x\n", Suceso::FinSinAsterisco, 2},
        CasoSuceso{"ValorEsCategoria", "casa\nSUFIJO:LEXEMA\n*\nFLN\n", Suceso::ValorEsCategoria, 2},
        CasoSuceso{"ValorLeido", "casa\n\nLEXEMA: cas\n*\nFLN\n", Suceso::ValorLeido, 3},
        CasoSuceso{"PalabraSobrante", leeFichero("quince_palabras.txt"), Suceso::PalabraSobrante, 43},
        CasoSuceso{"Fin", "casa\n*\nFLN\n", Suceso::Fin, 3}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LeePalabras, SiguiendoTrasErrorAvisaDeCadaClaveMalaYNoCargaLoPosterior) {
  std::vector<Aviso> avisos;
  const auto r = lee("uno\nLEXEMA: a\nmal: b\nSUFIJO: c\n*\ndos\nfatal: x\n*\nFLN\n", &avisos, true);
  int malas = 0;
  // The comparison adds 1 or 0, so malas counts the bad-key events.
  for (const auto& a : avisos) malas += a.suceso == Suceso::ClaveErronea;
  EXPECT_EQ(malas, 2);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->linea, 3);
  EXPECT_EQ(resumen(r), "uno[1=a] ERROR@3");
}

TEST(Ejemplos, CadaFicheroDeEjemploCargaSinErrores) {
  struct {
    const char* nombre;
    std::size_t palabras;
    Codificacion codificacion;
  } casos[] = {{"ejemplo.txt", 2, Codificacion::Windows1252},
               {"palabras1.txt", 14, Codificacion::Windows1252},
               {"palabras_utf8.txt", 6, Codificacion::Utf8}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The samples live in a directory of their own, so leeFichero, which looks among the fixtures,
    // cannot be used.
    std::ifstream in(std::string(TELVIO_EJEMPLOS) + "/" + c.nombre, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<Aviso> avisos;
    const auto r = lee(ss.str(), &avisos);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.palabras.size(), c.palabras);
    EXPECT_EQ(r.codificacion, c.codificacion);
    // A sample shows only clean lines: nothing cut, skipped or lost.
    for (const auto& a : avisos)
      EXPECT_TRUE(a.suceso == Suceso::PalabraLeida || a.suceso == Suceso::Fin ||
                  a.suceso == Suceso::LineaIgnorada || a.suceso == Suceso::ValorLeido)
          << "line " << a.linea << ": " << a.texto;
    // Marks the categories that at least one word of the sample answers. Only the fourteen-word
    // sample has to cover all of them; the shorter ones are not held to it.
    std::array<bool, kNumCategorias> usada{};
    for (const auto& p : r.palabras)
      for (int k = 0; k < kNumCategorias; ++k) usada[k] = usada[k] || !p.soluciones[k].empty();
    if (c.palabras == 14) {
      for (int k = 0; k < kNumCategorias; ++k) EXPECT_TRUE(usada[k]) << "category " << k + 1;
    }
  }
}

// The one text of a word file that cannot be opened or read, in the form of
// each place that shows it, with the reason in Spanish or else the system's.
TEST(TextoFalloFichero, CadaRedaccionConSuMotivo) {
  using F = FalloFichero;
  using R = RedaccionFallo;
  // The three forms differ around the same reason. Orden starts in lower case and has no final
  // stop, Caja starts with a capital and ends with a stop, and CajaFichero also says "el fichero"
  // before the name. EXDEV stands for a code without a Spanish text, so its expected reason comes
  // from strerror and follows the system's wording.
  struct {
    F fallo;
    R redaccion;
    int codigo;
    std::string esperado;
  } casos[] = {
      {F::Abrir, R::Orden, ENOENT, "no se puede abrir «año 1.txt»: el fichero no existe"},
      {F::Leer, R::Orden, EMFILE, "no se puede leer «año 1.txt»: hay demasiados ficheros abiertos"},
      {F::Abrir, R::Caja, EISDIR, "No se puede abrir «año 1.txt»: es una carpeta, no un fichero."},
      {F::Leer, R::Caja, EIO, "No se puede leer «año 1.txt»: error de entrada/salida del disco."},
      {F::Abrir, R::CajaFichero, ENOTDIR,
       "No se puede abrir el fichero «año 1.txt»: una parte de la ruta no es una carpeta."},
      {F::Leer, R::CajaFichero, EXDEV,
       "No se puede leer el fichero «año 1.txt»: " + std::string(std::strerror(EXDEV)) + "."},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(textoFalloFichero(c.fallo, "año 1.txt", c.codigo, c.redaccion), c.esperado);
  }
  // The exception's own text is the bare reason, without file name or framing.
  EXPECT_STREQ(ErrorFuente(ENOENT).what(), "el fichero no existe");
}

TEST(DetectaCodificacion, DistingueUtf8DeWindows1252) {
  // Plain ASCII reads the same in both encodings and is reported as Windows-1252; a byte-order
  // mark settles on UTF-8 even when only ASCII follows. The last three rows look like UTF-8 but
  // are not: a character cut short by the end of the data, an overlong form of the null character,
  // and a surrogate.
  struct {
    std::string datos;
    Codificacion esperada;
  } casos[] = {{"", Codificacion::Windows1252},
               {"solo ascii\n", Codificacion::Windows1252},
               {"\xEF\xBB\xBFsolo ascii", Codificacion::Utf8},
               {"ni\xC3\xB1"
                "as",
                Codificacion::Utf8},
               {"ni\xF1"
                "as",
                Codificacion::Windows1252},
               {"ni\xC3", Codificacion::Windows1252},
               {"\xC0\x80", Codificacion::Windows1252},
               {"\xED\xA0\x80", Codificacion::Windows1252}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.datos);
    FuenteMemoria f(c.datos);
    EXPECT_EQ(detectaCodificacion(f), c.esperada);
  }
}

// A source that hands out one byte per read, as a pipe may: the reading must not
// depend on how the bytes arrive.
class FuenteGoteo final : public FuenteBytes {
 public:
  // Keeps only a view, so the bytes must outlive the source. The tests pass strings that stay in
  // scope for the whole reading.
  explicit FuenteGoteo(std::string_view datos) : datos_(datos) {}
  // Returns 0 at the end of the data, and also when no room is offered, so that nothing is written
  // to destino in that case.
  std::size_t lee(char* destino, std::size_t n) override {
    if (n == 0 || pos_ == datos_.size()) return 0;
    *destino = datos_[pos_++];
    return 1;
  }
  // The argument is a position from the start, not a distance back. Clamping it to the size keeps
  // pos_ within the data, on which the end test in lee depends: it compares for equality and would
  // miss a position beyond the end.
  void rebobina(unsigned long long d) override { pos_ = std::min<std::size_t>(d, datos_.size()); }

 private:
  std::string_view datos_;
  std::size_t pos_ = 0;
};

TEST(LeePalabras, LeerByteAByteDaLoMismoQueLeerDeUnaVez) {
  const std::string casos[] = {
      "ni\xC3\xB1"
      "as\nLEXEMA: ni\xC3\xB1\n*\nFLN\n",        // two-byte characters
      "euro\nSUFIJO: \xE2\x82\xAC-s\n*\nFLN\n",  // a three-byte one
      "\xEF\xBB\xBFpalabra\nLEXEMA: pal\n*\n",   // byte-order mark, then ASCII
      leeFichero("ejemplo_utf8.txt"),
  };
  for (const auto& datos : casos) {
    SCOPED_TRACE(datos);
    FuenteGoteo goteo(datos);
    const auto r = leePalabras(goteo);
    EXPECT_EQ(resumen(r), resumen(lee(datos)));
    EXPECT_EQ(r.codificacion, Codificacion::Utf8);
    // A new source, because the first has already been read through. Detection alone must reach
    // the same answer as the full reading.
    FuenteGoteo otra(datos);
    EXPECT_EQ(detectaCodificacion(otra), Codificacion::Utf8);
  }
}

// Hands out the bytes in pieces of a fixed size.
class FuenteTrozos final : public FuenteBytes {
 public:
  FuenteTrozos(std::string_view datos, std::size_t trozo) : datos_(datos), trozo_(trozo) {}
  std::size_t lee(char* destino, std::size_t n) override {
    // The smallest of the room offered, the piece size and what is left. Ten bytes in pieces of 4
    // arrive as 4, 4 and 2, and then 0 marks the end. A trozo of 0 would hand out nothing at all.
    const std::size_t k = std::min({n, trozo_, datos_.size() - pos_});
    std::copy_n(datos_.data() + pos_, k, destino);
    pos_ += k;
    return k;
  }
  void rebobina(unsigned long long d) override { pos_ = std::min<std::size_t>(d, datos_.size()); }

 private:
  std::string_view datos_;
  std::size_t trozo_, pos_ = 0;
};

// A character cut between two reads is judged whole: a good one makes the file
// UTF-8, a broken one Windows-1252, whichever byte the break falls on.
TEST(DetectaCodificacion, UnCaracterPartidoEntreLecturasSeJuzgaEntero) {
  // The leading "a" moves the character off the start of a piece. In the first row, pieces of 2
  // split its four bytes as 1, 2 and 1, and pieces of 3 as 2 and 2. The last row puts a good
  // character after a broken one, which must not make up for it.
  struct {
    std::string datos;
    Codificacion esperada;
  } casos[] = {{"a\xF0\x9F\x98\x80z\n", Codificacion::Utf8},
               {"a\xE2\x82\xAC", Codificacion::Utf8},
               {"a\xF0\x9F\x98", Codificacion::Windows1252},  // ends inside the character
               {"a\xE0\x80\x80", Codificacion::Windows1252},  // overlong
               {"a\xF0\x8F\xBF\xBF", Codificacion::Windows1252},
               {"a\xF4\x90\x80\x80", Codificacion::Windows1252},  // beyond U+10FFFF
               {"a\xED\xB0\x80", Codificacion::Windows1252},      // surrogate
               {"a\xE2\x82"
                "z\xC3\xB1",
                Codificacion::Windows1252}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.datos);
    FuenteGoteo goteo(c.datos);
    EXPECT_EQ(detectaCodificacion(goteo), c.esperada);
    for (std::size_t trozo = 2; trozo <= 3; ++trozo) {
      FuenteTrozos trozos(c.datos, trozo);
      EXPECT_EQ(detectaCodificacion(trozos), c.esperada) << "pieces of " << trozo;
    }
  }
}

// Everything a reading reports, events included, as text.
std::string lecturaCompleta(FuenteBytes& f) {
  std::string t;
  OpcionesLectura op;
  // Going on after an error brings later events into the text too, so the comparison reaches the
  // end of the data even when a bad key is met.
  op.seguirTrasError = true;
  // Captures t by reference, which holds because leePalabras finishes before this function
  // returns.
  op.alSuceso = [&t](const Aviso& a) {
    t += std::to_string(static_cast<int>(a.suceso)) + " @" + std::to_string(a.linea) + " w" +
         std::to_string(a.palabra) + " k" + std::to_string(a.categoria) + " [" + a.texto + "]\n";
  };
  const ResultadoLectura r = leePalabras(f, op);
  return t + resumen(r) + (r.codificacion == Codificacion::Utf8 ? " utf8" : " cp1252");
}

// Two long readings agree; else the first line where they part.
::testing::AssertionResult mismaLectura(const std::string& esperada, const std::string& leida) {
  if (esperada == leida) return ::testing::AssertionSuccess();
  std::istringstream a(esperada), b(leida);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool hayA = static_cast<bool>(std::getline(a, la)), hayB = static_cast<bool>(std::getline(b, lb));
    // The text alone is not enough at the end. If one side has an extra empty line, both strings
    // are empty on that turn and only the results of getline differ.
    if (la != lb || hayA != hayB)
      return ::testing::AssertionFailure()
             << "line " << n << ": expected \"" << la << "\", read \"" << lb << "\"";
  }
}

// Some 150 KB of body lines of every kind the reader tells apart, in an order
// that puts each kind across the ends of its reads, under 14 words.
std::string ficheroVariado(std::string_view final) {
  // The lines around column 80 are the delicate ones. Eighty characters plus CR must not count as
  // cut, and 79 "x" followed by three F1 puts a character that takes two bytes in UTF-8 exactly on
  // the limit.
  const std::string clases[] = {
      "una linea de comentario que no se lee",
      "LEXEMA: lex",
      "SUFIJO: s\r",  // CR LF
      "com\rentario con un CR suelto",
      std::string(80, 'o') + "\r",             // 80 characters and CR LF: nothing cut
      std::string(80, 'o') + "*: tras el 80",  // neither '*' nor ':' counts
      std::string(300, 'l'),
      "",
      "    ",
      "  PREFIJO:   pre  ",
      "comentario con e\xF1"
      "e",
      "G\xC9NERO: a",
      "\xC9sta empieza por un byte alto",
      std::string(79, 'x') + "\xF1\xF1\xF1",
      "8: fuera de rango",
  };
  std::string t = "palabra1\n";
  std::uint32_t x = 12345;
  int palabras = 1;
  for (int i = 0; t.size() < 150'000; ++i) {
    // Linear congruential step with a fixed seed. Unsigned 32-bit arithmetic wraps by definition,
    // so the sequence, and with it the file, is the same in each run and a failure can be
    // repeated.
    x = x * 1664525u + 1013904223u;
    // Every 200th turn closes the word and opens the next: i = 199 starts palabra2, and palabra14
    // starts at i = 2599. Once kMaxPalabras is reached, the remaining lines all go to the last
    // word.
    if (i % 200 == 199 && palabras < kMaxPalabras) {
      t += "*\npalabra" + std::to_string(++palabras) + "\n";
      continue;
    }
    // The low bits of such a generator repeat after short cycles, so the choice is made from the
    // bits above the lowest eight.
    t += clases[(x >> 8) % std::size(clases)] + "\n";
  }
  t += "*\n";
  t += final;
  return t;
}

TEST(LeePalabras, LaLecturaNoDependeDeComoLleganLosBytes) {
  const std::string cp1252 = ficheroVariado("FLN\n");
  // The last two rows end in other ways than FLN. After Ctrl-Z there is still text, which must be
  // ignored however it is split, and the final line of 70,000 characters has no line break and is
  // longer than the largest piece used below.
  const struct {
    const char* nombre;
    std::string datos;
  } casos[] = {{"Windows-1252", cp1252},
               {"UTF-8", cp1252AUtf8(cp1252)},
               {"UTF-8 con BOM", "\xEF\xBB\xBF" + cp1252AUtf8(cp1252)},
               {"Ctrl-Z", ficheroVariado("\x1A"
                                         "tras el fin\n*\nFLN\n")},
               {"sin FLN", ficheroVariado("sin fin\n" + std::string(70'000, 'z'))}};
  for (const auto& [nombre, datos] : casos) {
    SCOPED_TRACE(nombre);
    FuenteMemoria entera(datos);
    const std::string esperada = lecturaCompleta(entera);
    // Makes sure the reference reading got as far as the fourteenth word. Without it, two readings
    // that both stopped early would agree and the test would prove little.
    EXPECT_NE(esperada.find("palabra14[1=lex"), std::string::npos);
    // All four sizes are odd, so successive cuts fall on even and odd offsets in turn and reach
    // different places within lines and two-byte characters.
    for (std::size_t trozo : {std::size_t{1}, std::size_t{7}, std::size_t{4093}, std::size_t{65535}}) {
      SCOPED_TRACE(trozo);
      FuenteTrozos f(datos, trozo);
      EXPECT_TRUE(mismaLectura(esperada, lecturaCompleta(f)));
    }
  }
}

}  // namespace
}  // namespace telvio

#include "Motor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "VentanaFalsa.h"

namespace telvio {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string fixture(const std::string& nombre) { return std::string(TELVIO_FIXTURES) + "/" + nombre; }

class ClienteFalso : public ClienteCorreo {
 public:
  std::vector<std::string> pasos;
  std::vector<MensajeCorreo> enviados;
  std::string fallaEn;  // "conecta" or "envia"
  ObservadorCorreo* observador = nullptr;

  void conecta() override {
    pasos.push_back("conecta");
    if (fallaEn == "conecta") throw ErrorCorreo("Conexi\xF3n rechazada");
  }
  void envia(const MensajeCorreo& m) override {
    pasos.push_back("envia");
    if (observador) observador->IdSMTP1Status("250 OK");
    if (fallaEn == "envia") throw ErrorCorreo("535 Authentication failed");
    enviados.push_back(m);
  }
  void desconecta() override { pasos.push_back("desconecta"); }
  void ponObservador(ObservadorCorreo* o) override { observador = o; }
};

class MotorTest : public ::testing::Test {
 protected:
  MotorTest() : motor(v, &correo) {
    v.alDejarFoco = [this](const std::string& control) {
      for (int k = 1; k <= 7; ++k)
        if (control == "RichEdit" + std::to_string(k)) motor.RichEditExit(k);
    };
  }

  void arranca(const std::string& fichero) {
    v.respuestasDialogo.push_back(fixture(fichero));
    motor.FormCreate();
  }
  void elige(int fila) {
    v.pulsaFila(fila);
    motor.SelPanel1Change();
    motor.SelPanel1MouseDown();
  }
  // Types the answers field by field, pressing Enter after each one.
  void responde(const std::vector<std::string>& respuestas) {
    v.enfoca("RichEdit1");
    for (std::size_t k = 0; k < respuestas.size(); ++k) {
      const std::string campo = "RichEdit" + std::to_string(k + 1);
      ASSERT_EQ(v.foco, campo);
      v.textos[campo] = respuestas[k];
      EXPECT_TRUE(motor.RichEdit1KeyPress(campo, '\r'));
    }
  }
  Ejercicio& e() { return motor.estado(); }

  VentanaFalsa v;
  ClienteFalso correo;
  Motor motor;
};

TEST_F(MotorTest, ElCaminoDeUnaPalabra) {
  arranca("ejemplo.txt");
  EXPECT_THAT(v.filas, ElementsAre("ni\xF1" "as", "deshacer"));
  EXPECT_EQ(v.textos["total"], "2");
  EXPECT_EQ(v.pagina, "TabSheet2");
  EXPECT_TRUE(v.visible("SelPanel1"));
  EXPECT_EQ(v.vecesMostrada, 1);
  EXPECT_TRUE(e().ArchivoCargado);
  EXPECT_EQ(v.filtrosDialogo.at(0), "Archivos de texto (*.TXT)|*.TXT");

  elige(1);
  EXPECT_EQ(v.textos["Frase"], "ni\xF1" "as");
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1"}));
  EXPECT_FALSE(v.visible("SelPanel1"));
  EXPECT_TRUE(v.habilitados["Corregir"]);
  EXPECT_EQ(v.pagina, "TabSheet3");
  EXPECT_EQ(motor.PalabraActual(), 1);

  responde({"(ni\xF1)", "", "", "", "", "a", "es"});
  EXPECT_EQ(v.foco, "Corregir");
  EXPECT_EQ(e().Respuestas[1][1], "ni\xF1");
  EXPECT_EQ(e().Respuestas[7][1], "es");

  motor.CorregirClick();
  EXPECT_EQ(e().TotalAciertos, 2);  // lexeme and gender; the empty categories count for nothing
  EXPECT_EQ(e().TotalFallos, 1);
  EXPECT_EQ(e().FallosCategoria[7], 1);
  EXPECT_EQ(v.textos["RichEdit7"], "es -> s");
  const auto rojo = v.formatosDe("RichEdit7");
  ASSERT_EQ(rojo.size(), 1u);
  EXPECT_EQ(rojo[0].inicio, 5);
  EXPECT_EQ(rojo[0].color, kRojoFallo);
  EXPECT_TRUE(rojo[0].negrita);
  EXPECT_EQ(v.formatosDe("RichEdit1").back().color, kVerdeAcierto);
  EXPECT_EQ(v.textos["Taciertos"], "2");
  EXPECT_EQ(v.textos["TFallos"], "1");
  EXPECT_EQ(v.foco, "LeeFich");
  EXPECT_EQ(v.textos["Label17"], " ");  // A = 2, F = 1: no picture
  EXPECT_FALSE(v.habilitados["Corregir"]);
  EXPECT_EQ(v.textos["resueltas"], "1");

  v.pagina = "TabSheet2";
  motor.PageControl1Change();
  EXPECT_EQ(v.textos["Label17"], "");
  EXPECT_EQ(v.posiciones["ProgressBar7"], 100);
  EXPECT_EQ(v.posiciones.count("ProgressBar1"), 0u);
  EXPECT_EQ(v.textos["Label7"], "1");
  EXPECT_EQ(v.textos["Label8"], "1");
  EXPECT_EQ(v.numeros["LCDControl1"], 67);
  EXPECT_EQ(v.numeros["LCDControl2"], 33);
  EXPECT_THAT(v.memos["Memo1"], ElementsAre("ejemplo.txt = Aciertos: 67% Fallos:33%"));
}

struct CasoCorreccion {
  const char* nombre;
  std::string solucion, respuesta;
  bool acierto;
  std::string textoCampo;  // what the field shows afterwards
  int inicioRojo;          // -1: no red part
};

class Correccion : public ::testing::TestWithParam<CasoCorreccion> {};

TEST_P(Correccion, MarcaElCampoYCuenta) {
  const auto& c = GetParam();
  VentanaFalsa v;
  ClienteFalso correo;
  Motor motor(v, &correo);
  // One word whose category 4 holds the case's solution. ctest runs the cases
  // side by side, so each process writes a file of its own.
  const std::string ruta = ::testing::TempDir() + "/correccion_" + std::to_string(::getpid()) + ".txt";
  std::ofstream(ruta, std::ios::binary) << "palabra\nSUFIJO: " << c.solucion << "\n*\nFLN\n";
  v.respuestasDialogo.push_back(ruta);
  motor.FormCreate();
  v.pulsaFila(1);
  motor.SelPanel1Change();
  v.textos["RichEdit4"] = c.respuesta;
  motor.RichEditExit(4);
  motor.CorregirClick();

  const auto& e = motor.estado();
  EXPECT_EQ(e.AciertosCategoria[4], c.acierto && !c.solucion.empty() ? 1 : 0);
  EXPECT_EQ(e.FallosCategoria[4], c.acierto ? 0 : 1);
  EXPECT_EQ(v.textos["RichEdit4"], c.textoCampo);
  const auto formatos = v.formatosDe("RichEdit4");
  ASSERT_FALSE(formatos.empty());
  if (c.acierto) {
    EXPECT_EQ(formatos.back().color, kVerdeAcierto);
    EXPECT_EQ(formatos.back().inicio, 0);
  } else {
    EXPECT_EQ(formatos.back().color, kRojoFallo);
    EXPECT_EQ(formatos.back().inicio, c.inicioRojo);
    EXPECT_EQ(formatos.back().largo, -1);
  }
  EXPECT_TRUE(formatos.back().negrita);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Correccion,
    ::testing::Values(
        CasoCorreccion{"MayusculasAsciiDaIgual", "SUFIJO", "sufijo", true, "sufijo", -1},
        CasoCorreccion{"AcentoEnMayusculaNoEsIgual", "G\xC9NERO", "g\xE9nero", false,
                       "g\xE9nero -> G\xC9NERO", 9},
        CasoCorreccion{"BlancosJuntoAGuionNoCuentan", "a-b", "a - b", true, "a - b", -1},
        CasoCorreccion{"ElOrdenDeLosTerminosImporta", "a-b", "b-a", false, "b-a -> a-b", 6},
        CasoCorreccion{"VacioContraVacioNoCuenta", "", "", true, "", -1},
        CasoCorreccion{"RespuestaSinSolucionEsFallo", "", "x", false, "x -> ", 4},
        CasoCorreccion{"SinRespuestaConSolucionEsFallo", "ci\xF3n", "", false, " -> ci\xF3n", 3},
        CasoCorreccion{"FlechaEnLaRespuestaAdelantaElRojo", "abc", "a>b", false, "a>b -> abc", 2},
        CasoCorreccion{"LaSolucionSeMuestraTalCual", " (ab) ", "x", false, "x -> (ab)", 4}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoNota {
  int aciertos, fallos;
  std::vector<std::string> dibujos;
  std::string texto;
};

TEST_F(MotorTest, CalificacionSegunLosTotales) {
  const CasoNota casos[] = {
      {0, 0, {"bien"}, "\xA1" "BIEN POR AHORA... !"},
      {3, 2, {}, " "},
      {4, 2, {}, " "},
      {5, 2, {"regular"}, "\xA1NO EST\xC1 MAL... !"},
      {7, 2, {"regular", "muybien"}, "\xA1" "FENOMENAL... !"},
      {2, 3, {"mal"}, "\xA1" "BUF... !"},
  };
  // A word without expected answers, corrected with empty answers, counts nothing.
  const std::string ruta = ::testing::TempDir() + "/sin_respuestas.txt";
  std::ofstream(ruta, std::ios::binary) << "palabra\n*\nFLN\n";
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.aciertos << "/" << c.fallos);
    v.respuestasDialogo.push_back(ruta);
    motor.LeeFichClick();
    e().TotalAciertos = c.aciertos;
    e().TotalFallos = c.fallos;
    elige(1);
    motor.CorregirClick();
    std::vector<std::string> vistos;
    for (const char* d : {"regular", "muybien", "mal", "bien"})
      if (v.visible(d)) vistos.push_back(d);
    EXPECT_EQ(vistos, c.dibujos);
    // The only word is solved, so the message line asks for a new file.
    EXPECT_EQ(v.textos["Label17"], textos::kAbreNuevo);
    EXPECT_EQ(e().TotalAciertos, c.aciertos);
  }
}

TEST_F(MotorTest, LaCalificacionMuestraSuTextoMientrasQuedanPalabras) {
  arranca("ejemplo.txt");
  elige(2);
  responde({"hac", "des", "", "", "er", "", ""});
  motor.CorregirClick();
  EXPECT_EQ(e().TotalAciertos, 3);
  EXPECT_TRUE(v.visible("regular"));
  EXPECT_TRUE(v.visible("muybien"));
  EXPECT_EQ(v.textos["Label17"], "\xA1" "FENOMENAL... !");
}

TEST_F(MotorTest, LaRespuestaEscritaComoLaSolucionEsAcierto) {
  // One pass of normaliza leaves " des" and "ci\xF3n " here; the stored answer
  // has had that pass already, the solution has not.
  const std::string ruta = ::testing::TempDir() + "/parentesis_con_blanco.txt";
  std::ofstream(ruta, std::ios::binary) << "deshaci\xF3n\nPREFIJO: ( des\nSUFIJO: ci\xF3n )\n*\nFLN\n";
  v.respuestasDialogo.push_back(ruta);
  motor.FormCreate();
  elige(1);
  responde({"", "( des", "", "ci\xF3n )"});
  motor.CorregirClick();
  EXPECT_EQ(e().TotalAciertos, 2);
  EXPECT_EQ(e().TotalFallos, 0);
}

TEST_F(MotorTest, UnaPalabraCorregidaNoSeCorrigeOtraVez) {
  arranca("ejemplo.txt");
  elige(1);
  motor.CorregirClick();
  const int fallos = e().TotalFallos;
  elige(1);
  EXPECT_TRUE(v.habilitados["Corregir"]);
  EXPECT_EQ(v.textos["RichEdit1"], "");
  motor.CorregirClick();
  EXPECT_EQ(v.textos["Label17"], textos::kYaAnalizada);
  EXPECT_EQ(e().TotalFallos, fallos);
  EXPECT_FALSE(v.habilitados["Corregir"]);

  elige(2);
  motor.CorregirClick();
  EXPECT_EQ(v.textos["Label17"], textos::kAbreNuevo);
  elige(1);
  motor.CorregirClick();
  EXPECT_EQ(v.textos["Label17"], textos::kAbreNuevo);
  EXPECT_EQ(v.textos["resueltas"], "2");
}

TEST_F(MotorTest, ElegirUnaPalabraVaciaLosCamposYConservaLasRespuestas) {
  arranca("ejemplo.txt");
  elige(1);
  responde({"ni\xF1"});
  elige(2);
  elige(1);
  for (int k = 1; k <= 7; ++k) {
    const std::string campo = "RichEdit" + std::to_string(k);
    EXPECT_EQ(v.textos[campo], "");
    const auto f = v.formatosDe(campo);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].color, kNegro);
    EXPECT_FALSE(f[0].negrita);
  }
  EXPECT_EQ(e().Respuestas[1][1], "ni\xF1");
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1", "JCheck2"}));
}

TEST_F(MotorTest, UnCambioConRespVacioSeIgnoraYRepetirloDaLoMismo) {
  arranca("ejemplo.txt");
  v.resp = "";
  v.respIndex = 0;
  motor.SelPanel1Change();
  EXPECT_TRUE(v.marcadas.empty());
  EXPECT_TRUE(v.visible("SelPanel1"));
  v.pulsaFila(2);
  motor.SelPanel1Change();
  const auto textosAntes = v.textos;
  const auto marcadasAntes = v.marcadas;
  motor.SelPanel1Change();
  EXPECT_EQ(v.textos, textosAntes);
  EXPECT_EQ(v.marcadas, marcadasAntes);
}

TEST_F(MotorTest, TeclasMuevenElFocoYGuardan) {
  arranca("ejemplo.txt");
  elige(1);
  v.enfoca("RichEdit4");
  v.textos["RichEdit4"] = "  it - o ";
  EXPECT_TRUE(motor.RichEdit2KeyDown("RichEdit4", 38));
  EXPECT_EQ(v.foco, "RichEdit3");
  EXPECT_EQ(e().Respuestas[4][1], "it-o");
  EXPECT_TRUE(motor.RichEdit2KeyDown("RichEdit3", 40));
  EXPECT_EQ(v.foco, "RichEdit4");
  EXPECT_FALSE(motor.RichEdit2KeyDown("RichEdit4", 37));
  EXPECT_FALSE(motor.RichEdit1KeyPress("RichEdit4", 'a'));
  EXPECT_EQ(v.foco, "RichEdit4");
}

TEST_F(MotorTest, SalirDeUnCampoGuardaSegunLasReglas) {
  arranca("ejemplo.txt");
  elige(1);
  v.textos["RichEdit1"] = std::string(70, 'x');
  motor.RichEditExit(1);
  EXPECT_EQ(e().Respuestas[1][1], std::string(66, 'x'));
  v.textos["RichEdit1"] = "";
  motor.RichEditExit(1);
  EXPECT_EQ(e().Respuestas[1][1], std::string(66, 'x')) << "an emptied field keeps the stored answer";
  v.textos["RichEdit2"] = "   ";
  motor.RichEditExit(2);
  EXPECT_EQ(e().Respuestas[2][1], "");
}

TEST_F(MotorTest, SinPalabraElegidaNadaSeGuardaNiSeCorrige) {
  arranca("ejemplo.txt");
  ASSERT_EQ(motor.PalabraActual(), 0);
  v.textos["RichEdit1"] = "algo";
  motor.RichEditExit(1);
  motor.CorregirClick();
  for (int w = 1; w <= 14; ++w) {
    EXPECT_EQ(e().Respuestas[1][w], "");
    EXPECT_FALSE(e().Resuelta[w]);
  }
  EXPECT_EQ(e().TotalAciertos + e().TotalFallos, 0);
  EXPECT_FALSE(v.habilitados["Corregir"]);
  EXPECT_EQ(v.textos["resueltas"], "0");
}

TEST_F(MotorTest, CorregirConElFocoEnUnCampoGuardaAntesLoEscrito) {
  arranca("ejemplo.txt");
  elige(1);
  v.foco = "RichEdit1";  // the pupil is still typing here and uses Alt+C
  v.textos["RichEdit1"] = "ni\xF1";
  motor.CorregirClick();
  EXPECT_EQ(e().AciertosCategoria[1], 1);
}

TEST_F(MotorTest, SegundoFicheroConservaContadoresYLimpiaMarcas) {
  arranca("ejemplo.txt");
  elige(1);
  motor.CorregirClick();
  const int aciertos = e().TotalAciertos, fallos = e().TotalFallos;
  ASSERT_GT(fallos, 0);
  v.respuestasDialogo.push_back(fixture("quince_palabras.txt"));
  motor.LeeFichClick();
  EXPECT_EQ(e().TotalAciertos, aciertos);
  EXPECT_EQ(e().TotalFallos, fallos);
  EXPECT_TRUE(v.marcadas.empty());
  EXPECT_EQ(e().NumPalabras, 14);
  EXPECT_EQ(v.textos["total"], "14");
  EXPECT_EQ(e().Soluciones[1][1], "lex1");
  for (int w = 1; w <= 14; ++w) EXPECT_FALSE(e().Resuelta[w]);
  EXPECT_EQ(e().TotResueltas(), 0);
  motor.VerEstadisticaClick();
  EXPECT_THAT(v.memos["Memo1"][0], HasSubstr("quince_palabras.txt = Aciertos: "));
}

TEST_F(MotorTest, CancelarElDialogoNoCambiaNada) {
  motor.FormCreate();
  EXPECT_EQ(v.vecesMostrada, 0);
  EXPECT_FALSE(e().ArchivoCargado);
  EXPECT_EQ(v.pagina, "TabSheet3");
  EXPECT_TRUE(e().todasResueltas());
  EXPECT_EQ(e().TotResueltas(), 0);
  // Any change of page asks again.
  v.pagina = "TabSheet2";
  motor.PageControl1Change();
  EXPECT_EQ(v.carpetasDialogo.size(), 2u);
  EXPECT_TRUE(v.visible("SelPanel1"));
  EXPECT_TRUE(v.numeros.empty()) << "nothing counted: statistics untouched";
}

struct CasoFicheroIlegible {
  const char* nombre;
  std::function<std::string()> prepara;  // returns the path to load
  const char* motivo;
};

TEST_F(MotorTest, UnFicheroIlegibleAvisaYDejaElEjercicioIntacto) {
  const std::string tmp = ::testing::TempDir();
  const CasoFicheroIlegible casos[] = {
      {"NoExiste", [&] { return tmp + "/no_existe.txt"; }, "el fichero no existe"},
      {"Carpeta", [&] { return tmp; }, "es una carpeta"},
      {"Tuberia",
       [&] {
         const std::string r = tmp + "/tuberia.txt";
         ::unlink(r.c_str());
         mkfifo(r.c_str(), 0600);
         return r;
       },
       "tuber\xED" "a"},
      {"Dispositivo", [] { return std::string("/dev/zero"); }, "dispositivo"},
      {"SinPermiso",
       [&] {
         const std::string r = tmp + "/sin_permiso.txt";
         std::ofstream(r) << "casa\n*\nFLN\n";
         chmod(r.c_str(), 0);
         return r;
       },
       "permiso"},
  };
  arranca("ejemplo.txt");
  elige(1);
  motor.CorregirClick();
  const Ejercicio antes = e();
  const auto filas = v.filas;
  const auto marcadas = v.marcadas;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string ruta = c.prepara();
    if (std::string(c.nombre) == "SinPermiso" && getuid() == 0) continue;  // root reads anything
    v.errores.clear();
    v.respuestasDialogo.push_back(ruta);
    motor.LeeFichClick();
    ASSERT_EQ(v.errores.size(), 1u);
    EXPECT_THAT(v.errores[0], HasSubstr(utf8ACp1252(ruta)));
    EXPECT_THAT(v.errores[0], HasSubstr(c.motivo));
    EXPECT_EQ(e().Palabras, antes.Palabras);
    EXPECT_EQ(e().Soluciones, antes.Soluciones);
    EXPECT_EQ(e().Resuelta, antes.Resuelta);
    EXPECT_EQ(e().NumPalabras, antes.NumPalabras);
    EXPECT_EQ(v.filas, filas);
    EXPECT_EQ(v.marcadas, marcadas);
    EXPECT_FALSE(v.terminado);
  }
}

TEST_F(MotorTest, ClaveMalaAlEmpezarTerminaElPrograma) {
  arranca("clave_con_blanco.txt");
  ASSERT_EQ(v.mensajes.size(), 1u);
  EXPECT_EQ(v.mensajes[0].texto, "ERROR EN FICHERO DE FRASES");
  EXPECT_EQ(v.terminado, 0);
}

TEST_F(MotorTest, ClaveMalaConResultadosPendientesNoPierdeNada) {
  arranca("ejemplo.txt");
  elige(1);
  motor.CorregirClick();
  const Ejercicio antes = e();
  v.respuestasDialogo.push_back(fixture("clave_minusculas.txt"));
  motor.LeeFichClick();
  ASSERT_EQ(v.mensajes.size(), 1u);
  EXPECT_EQ(v.mensajes[0].texto, "ERROR EN FICHERO DE FRASES");
  EXPECT_FALSE(v.terminado);
  EXPECT_EQ(e().Palabras, antes.Palabras);
  EXPECT_EQ(e().Resuelta, antes.Resuelta);
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1"}));
}

TEST_F(MotorTest, EstadisticaPorCategoria) {
  arranca("ejemplo.txt");
  e().AciertosCategoria[1] = 1;
  e().FallosCategoria[1] = 7;
  e().AciertosCategoria[2] = 7;
  e().FallosCategoria[2] = 1;
  e().AciertosCategoria[3] = 4;
  e().TotalAciertos = 3;
  e().TotalFallos = 5;
  motor.VerEstadisticaClick();
  motor.VerEstadisticaClick();
  EXPECT_EQ(v.posiciones["ProgressBar1"], 88);
  EXPECT_EQ(v.posiciones["ProgressBar2"], 12);
  EXPECT_EQ(v.posiciones.count("ProgressBar3"), 0u);
  EXPECT_EQ(v.textos["Label3"], "0");
  EXPECT_EQ(v.textos["Label10"], "4");
  EXPECT_EQ(v.numeros["LCDControl1"], 38);
  EXPECT_EQ(v.numeros["LCDControl2"], 62);
  EXPECT_THAT(v.memos["Memo1"], ElementsAre("ejemplo.txt = Aciertos: 38% Fallos:62%"));
}

TEST_F(MotorTest, DatosDelAlumno) {
  motor.BitBtn1Click(std::string(100, 'n'), "");
  EXPECT_EQ(e().NombreAlumno, std::string(80, 'n'));
  EXPECT_EQ(e().CursoAlumno, "");
  motor.BitBtn1Click("", "2\xBA B");
  EXPECT_EQ(e().NombreAlumno, std::string(80, 'n'));
  EXPECT_EQ(e().CursoAlumno, "2\xBA B");
  motor.BitBtn1Click("  ", "");
  EXPECT_EQ(e().NombreAlumno, "  ");
}

TEST_F(MotorTest, CorreoExigeTodasLasPalabrasYUnNombre) {
  const std::string aviso =
      std::string(48, ' ') + "\r" + std::string(12, ' ') + "\xA1" "Analiza todas las palabras" +
      std::string(9, ' ') + "\r" + std::string(13, ' ') + "y escribe tus datos de grupo" +
      std::string(7, ' ') + "\r" + std::string(11, ' ') + "antes de enviar los resultados!" +
      std::string(6, ' ') + "\r" + std::string(9, ' ') + std::string(27, '*') + " \r" +
      "  Telvio - Drelmont   ";
  arranca("ejemplo.txt");
  for (int w : {1, 2}) {
    elige(w);
    motor.CorregirClick();
  }
  motor.CorreoClick();  // every word corrected, but no name
  motor.BitBtn1Click("Ana", "");
  v.respuestasDialogo.push_back(fixture("ejemplo.txt"));
  motor.LeeFichClick();
  motor.CorreoClick();  // a name, but the new file's words are not corrected
  ASSERT_EQ(v.mensajes.size(), 2u);
  for (const auto& m : v.mensajes) {
    EXPECT_EQ(m.texto, aviso);
    EXPECT_EQ(m.titulo, "Aviso");
  }
  EXPECT_TRUE(correo.pasos.empty());
}

TEST_F(MotorTest, CorreoEnviaUnaVezPorFichero) {
  arranca("ejemplo.txt");
  elige(1);
  motor.CorregirClick();
  elige(2);
  motor.CorregirClick();
  motor.BitBtn1Click("Ana P\xE9rez", "");
  motor.CorreoClick();
  EXPECT_THAT(correo.pasos, ElementsAre("conecta", "envia", "desconecta"));
  ASSERT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(correo.enviados[0].asunto, "Ejercicios de morfemas ");
  EXPECT_EQ(correo.enviados[0].cuerpo, "Ana P\xE9rez,   ejemplo.txt = Aciertos: 0% Fallos:100%\r\n");
  // The client also gets the exercise as it stood, for the answers' attachment.
  ASSERT_TRUE(correo.enviados[0].estado.has_value());
  EXPECT_EQ(correo.enviados[0].fichero, "ejemplo.txt");
  EXPECT_EQ(correo.enviados[0].estado->NombreAlumno, "Ana P\xE9rez");
  EXPECT_EQ(correo.enviados[0].estado->NumPalabras, e().NumPalabras);
  EXPECT_EQ(correo.enviados[0].estado->Soluciones, e().Soluciones);
  EXPECT_EQ(correo.enviados[0].estado->Respuestas, e().Respuestas);
  EXPECT_TRUE(e().ResultadosEnviados);
  ASSERT_EQ(v.mensajes.size(), 1u);
  EXPECT_EQ(v.mensajes[0].titulo, "Mensaje de correo:");
  EXPECT_EQ(v.mensajes[0].texto, std::string(50, ' ') + "\r" + std::string(9, ' ') +
                                     "\xA1LOS RESULTADOS SE HAN ENVIADO!" + std::string(8, ' ') + "\r" +
                                     std::string(9, ' ') + std::string(30, '*') + std::string(9, ' ') +
                                     "\r  Telvio - Drelmont   ");
  EXPECT_THAT(v.memos["Memo2"], ElementsAre("250 OK"));

  motor.CorreoClick();  // already sent: nothing at all
  EXPECT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(v.mensajes.size(), 1u);

  v.respuestasDialogo.push_back(fixture("ejemplo.txt"));
  motor.LeeFichClick();
  EXPECT_FALSE(e().ResultadosEnviados);
}

TEST_F(MotorTest, UnFalloDeCorreoSeMuestraYSePuedeReintentar) {
  arranca("ejemplo.txt");
  for (int w : {1, 2}) {
    elige(w);
    motor.CorregirClick();
  }
  motor.BitBtn1Click("Ana", "3\xBA A");
  for (const char* falla : {"conecta", "envia"}) {
    SCOPED_TRACE(falla);
    correo.pasos.clear();
    v.errores.clear();
    correo.fallaEn = falla;
    motor.CorreoClick();
    ASSERT_EQ(v.errores.size(), 1u);
    EXPECT_EQ(correo.pasos.back(), "desconecta");
    EXPECT_FALSE(e().ResultadosEnviados);
    EXPECT_TRUE(v.mensajes.empty());
  }
  EXPECT_EQ(v.errores[0], "535 Authentication failed");
  correo.fallaEn.clear();
  motor.CorreoClick();
  EXPECT_TRUE(e().ResultadosEnviados);
  EXPECT_EQ(correo.enviados.at(0).cuerpo.substr(0, 13), "Ana, 3\xBA A  ej");
}

TEST_F(MotorTest, CorreoSinFicheroCargadoResumeSinNombreDeFichero) {
  motor.FormCreate();  // cancelled
  motor.BitBtn1Click("Ana", "");
  motor.CorreoClick();
  ASSERT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(correo.enviados[0].cuerpo, "Ana,    = Aciertos: 0% Fallos:0%\r\n");
}

TEST_F(MotorTest, ElRastroTlsLlevaSuPrefijo) {
  motor.IdSSLIOHandlerSocket1StatusInfo("SSLv3/TLS read server hello");
  EXPECT_THAT(v.memos["Memo3"], ElementsAre("idSSL:  SSLv3/TLS read server hello"));
}

}  // namespace
}  // namespace telvio

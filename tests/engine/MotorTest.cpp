/*
 * Drives the exercise's engine through the handlers that a window would call, with a fake window
 * and a fake mail client in place of the real ones. A test queues the answers to dialogs, calls
 * the handlers in the order a pupil would cause them, and then looks at the engine's state, at
 * what the window was told to show and at what the client received. The usual path is load a file,
 * choose a word, type answers, correct, look at the statistics, give a name and send. State
 * indices for words and categories start at 1, with the category first:
 * Respuestas[category][word]. Texts shown to the pupil are Windows-1252 bytes.
 */
#include "Motor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CarpetaTemporal.h"
#include "VentanaFalsa.h"

namespace telvio {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string fixture(const std::string& nombre) { return std::string(TELVIO_FIXTURES) + "/" + nombre; }

// Stands in for the mail client: it writes down the calls in order, keeps the messages that went
// through and fails at the step a test names. Steps are noted before the failure is thrown, so
// pasos shows attempts, while enviados and guardados show successes.
class ClienteFalso : public ClienteCorreo {
 public:
  std::vector<std::string> pasos;
  std::vector<MensajeCorreo> enviados;
  // Empty lets all steps succeed. The value "guarda" works too and makes saving to a file fail.
  std::string fallaEn;  // "conecta" or "envia"
  // Not owned, and null until ponObservador is called; envia checks for that before using it.
  ObservadorCorreo* observador = nullptr;

  void conecta() override {
    pasos.push_back("conecta");
    if (fallaEn == "conecta") throw ErrorCorreo("Conexi\xF3n rechazada");
  }
  void envia(const MensajeCorreo& m) override {
    pasos.push_back("envia");
    // The server's reply reaches the observer before the failure is decided, so a test of a
    // refused message still sees a status line.
    if (observador) observador->IdSMTP1Status("250 OK");
    if (fallaEn == "envia") throw ErrorCorreo("535 Authentication failed");
    enviados.push_back(m);
  }
  void desconecta() override { pasos.push_back("desconecta"); }
  void ponObservador(ObservadorCorreo* o) override { observador = o; }
  void guarda(const MensajeCorreo& m, const std::string& ruta) override {
    pasos.push_back("guarda");
    if (fallaEn == "guarda") throw ErrorCorreo("No se pudieron guardar los resultados");
    guardados.emplace_back(m, ruta);
  }
  std::vector<std::pair<MensajeCorreo, std::string>> guardados;
};

class MotorTest : public ::testing::Test {
 protected:
  // Passing v and correo here requires both to exist already, which the order of the members below
  // guarantees.
  MotorTest() : motor(v, &correo) {
    // The engine stores an answer when its field loses the focus. The fake window only announces
    // that a control was left, so this hook turns the notice for "RichEdit1" to "RichEdit7" into
    // the call that stores the answer; other controls match none of the names.
    v.alDejarFoco = [this](const std::string& control) {
      for (int k = 1; k <= 7; ++k)
        if (control == "RichEdit" + std::to_string(k)) motor.RichEditExit(k);
    };
  }

  void arranca(const std::string& fichero) {
    // The answer has to be queued first, because FormCreate opens the file dialog itself.
    v.respuestasDialogo.push_back(fixture(fichero));
    motor.FormCreate();
  }
  void elige(int fila) {
    // Rows count from 1. The row must be set in the window before SelPanel1Change, which reads the
    // choice from there; SelPanel1MouseDown then completes the click, after which the list is
    // hidden.
    v.pulsaFila(fila);
    motor.SelPanel1Change();
    motor.SelPanel1MouseDown();
  }
  // Types the answers field by field, pressing Enter after each one.
  void responde(const std::vector<std::string>& respuestas) {
    v.enfoca("RichEdit1");
    for (std::size_t k = 0; k < respuestas.size(); ++k) {
      const std::string campo = "RichEdit" + std::to_string(k + 1);
      // Only the first field is focused by hand. For the others this checks that Enter on the
      // previous field moved the focus on, and moving it is also what stores the answer through
      // alDejarFoco. A failed ASSERT leaves this helper but not the test that called it.
      ASSERT_EQ(v.foco, campo);
      v.textos[campo] = respuestas[k];
      EXPECT_TRUE(motor.RichEdit1KeyPress(campoRespuesta(static_cast<int>(k) + 1), '\r'));
    }
  }
  // A reference to the live state, not a copy, so tests can also set counters through it.
  Ejercicio& e() { return motor.estado(); }

  // The order of these three matters: motor is built last and destroyed first, so the window and
  // the client it refers to outlive it.
  VentanaFalsa v;
  ClienteFalso correo;
  Motor motor;
};

TEST_F(MotorTest, ElCaminoDeUnaPalabra) {
  arranca("ejemplo.txt");
  EXPECT_THAT(v.filas, ElementsAre("ni\xF1"
                                   "as",
                                   "deshacer"));
  EXPECT_EQ(v.textos["total"], "2");
  EXPECT_EQ(v.pagina, "TabSheet2");
  EXPECT_TRUE(v.visible("SelPanel1"));
  EXPECT_EQ(v.vecesMostrada, 1);
  EXPECT_TRUE(e().ArchivoCargado);
  EXPECT_EQ(v.filtrosDialogo.at(0), "Archivos de texto (*.TXT)|*.TXT");

  elige(1);
  EXPECT_EQ(v.textos["Frase"],
            "ni\xF1"
            "as");
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1"}));
  EXPECT_FALSE(v.visible("SelPanel1"));
  EXPECT_TRUE(v.habilitados["Corregir"]);
  EXPECT_EQ(v.pagina, "TabSheet3");
  EXPECT_EQ(motor.PalabraActual(), 1);

  // The parentheses around the first answer are dropped before it is stored, and the last answer
  // is wrong on purpose, the solution being "s". After seven Enters the focus lands on the correct
  // button.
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
  // In "es -> s" the ">" is at position 4, counting from 0, so the red part starts at 5, with the
  // blank before the solution.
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
  // One failure out of one counted answer in category 7 fills its bar. Category 1 has no failures,
  // so its bar is never given a position, which is not the same as being set to 0.
  EXPECT_EQ(v.posiciones["ProgressBar7"], 100);
  EXPECT_EQ(v.posiciones.count("ProgressBar1"), 0u);
  // Labels 1 to 7 hold the failures by category and 8 to 14 the hits, so Label8 belongs to
  // category 1.
  EXPECT_EQ(v.textos["Label7"], "1");
  EXPECT_EQ(v.textos["Label8"], "1");
  // Two hits out of three answers, 66.7 rounded to 67, and one failure, 33.3 rounded to 33.
  EXPECT_EQ(v.numeros["LCDControl1"], 67);
  EXPECT_EQ(v.numeros["LCDControl2"], 33);
  EXPECT_THAT(v.memos["Memo1"], ElementsAre("ejemplo.txt = Aciertos: 67% Fallos:33%"));
}

// The pupil's answers to the fourteen words of the teachers' sample file, field
// by field, some of them wrong.
struct Respuestas14 {
  int fila;
  std::vector<std::string> campos;
};

// A whole lesson: every word of a full file chosen and corrected, the last row
// too, and the figures that the statistics and the mail give at the end. On
// the way, answers stored for the first word survive choosing another word,
// and the first word corrected later with its fields empty counts them.
TEST_F(MotorTest, ElCaminoDeUnaLeccionEntera) {
  const Respuestas14 leccion[] = {
      {1, {"ni\xF1", "", "", "", "", "a", "s"}},           // 3 hits
      {2, {"hac", "des", "", "", "er", "", ""}},           // 3 hits
      {3, {"pan", "", "ec", "illo", "", "o", "s"}},        // 4 hits, suffix wrong
      {4, {"CAF", "", "et", "er", "", "a", "s"}},          // 5 hits
      {5, {"viej", "", "", "ec-it", "", "o", "s"}},        // 3 hits, infix and suffix wrong
      {6, {"gat", "", "", "it", "", "a", "s"}},            // 4 hits
      {7, {"libr", "", "", "er", "", "o", "s"}},           // 4 hits
      {8, {"orden", "(des)", "", "ad", "", "a", "as"}},    // 4 hits, number wrong
      {9, {"nacion", "", "", "al - idad", "", "", "es"}},  // 3 hits
      {10, {"terr", "en-des", "", "", "ar", "", ""}},      // 2 hits, prefix wrong
      {11,
       {"cant", "", "", "",
        "\xC1"
        "BAMOS",
        "", ""}},                                        // 1 hit, ending wrong
      {12, {"escrib", "re", "", "", "iremos", "", ""}},  // 3 hits
      {13, {"reloj", "", "", "", "", "o", "es"}},        // 2 hits, a gender it has not
      {14,
       {"terr", "sub", "",
        "\xE1"
        "ne",
        "", "o", "s"}},  // 5 hits
  };
  v.respuestasDialogo.push_back(std::string(TELVIO_FIXTURES) + "/leccion_catorce.txt");
  motor.FormCreate();
  ASSERT_EQ(v.filas.size(), 14u);
  ASSERT_EQ(v.textos["total"], "14");

  // The first word answered but not corrected; the second chosen, answered
  // and corrected; the first chosen again, its fields empty, and corrected.
  elige(1);
  responde(leccion[0].campos);
  elige(2);
  responde(leccion[1].campos);
  motor.CorregirClick();
  // Choosing the word again empties its fields but not the stored answers. Leaving an empty field
  // does not overwrite what is stored, so correcting now judges the answers typed the first time.
  elige(1);
  EXPECT_EQ(v.textos["RichEdit1"], "");
  motor.CorregirClick();
  EXPECT_EQ(v.textos["Taciertos"], "6") << "the answers stored for word 1 count";
  EXPECT_EQ(v.textos["TFallos"], "0");
  EXPECT_EQ(v.textos["resueltas"], "2");

  for (const auto& palabra : leccion) {
    // Rows 1 and 2 were corrected above, and correcting them again would add nothing.
    if (palabra.fila <= 2) continue;
    SCOPED_TRACE(::testing::Message() << "row " << palabra.fila);
    elige(palabra.fila);
    EXPECT_EQ(v.textos["Frase"], v.filas[palabra.fila - 1]);
    EXPECT_TRUE(v.marcadas.count("JCheck" + std::to_string(palabra.fila)));
    EXPECT_TRUE(v.habilitados["Corregir"]);
    responde(palabra.campos);
    motor.CorregirClick();
    // The rows are solved in order, so the count of solved words equals the row just done.
    EXPECT_EQ(v.textos["resueltas"], std::to_string(palabra.fila));
    if (palabra.fila < 14) {
      EXPECT_NE(v.textos["Label17"], textos::kAbreNuevo);
    }
  }

  // Every word solved: the message line asks for a new file over the rating's face.
  EXPECT_EQ(v.textos["Label17"], textos::kAbreNuevo);
  EXPECT_TRUE(v.visible("regular"));
  EXPECT_TRUE(v.visible("muybien"));
  EXPECT_EQ(v.marcadas.size(), 14u);
  // The sum of the hits noted beside the table: 3+3+4+5+3+4+4+4+3+2+1+3+2+5 = 46. Expected
  // categories left empty by the pupil would count as failures, while those empty on both sides do
  // not count.
  EXPECT_EQ(v.textos["Taciertos"], "46");
  EXPECT_EQ(v.textos["TFallos"], "7");

  v.pagina = "TabSheet2";
  motor.PageControl1Change();
  // Per category: failures (Label1..7), hits (Label8..14), and the failure
  // share on the bar of each category that has failures.
  const int fallos[] = {0, 1, 1, 2, 1, 1, 1};
  const int aciertos[] = {14, 4, 2, 6, 3, 8, 9};
  const int barras[] = {-1, 20, 33, 25, 25, 11, 10};
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(::testing::Message() << "category " << k);
    EXPECT_EQ(v.textos["Label" + std::to_string(k)], std::to_string(fallos[k - 1]));
    EXPECT_EQ(v.textos["Label" + std::to_string(k + 7)], std::to_string(aciertos[k - 1]));
    const auto barra = v.posiciones.find("ProgressBar" + std::to_string(k));
    EXPECT_EQ(barra == v.posiciones.end() ? -1 : barra->second, barras[k - 1]);
  }
  EXPECT_EQ(v.numeros["LCDControl1"], 87);  // 46 of 53
  EXPECT_EQ(v.numeros["LCDControl2"], 13);
  EXPECT_THAT(v.memos["Memo1"], ElementsAre("leccion_catorce.txt = Aciertos: 87% Fallos:13%"));

  // The lesson done and a name given, the results go, once.
  motor.BitBtn1Click("Ana", "2\xBA B");
  motor.CorreoClick();
  ASSERT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(correo.enviados[0].cuerpo, "Ana, 2\xBA B  leccion_catorce.txt = Aciertos: 87% Fallos:13%\r\n");
  EXPECT_TRUE(e().ResultadosEnviados);
}

// One comparison of an answer with its solution and all that must follow from it: the counters,
// the field's text and colour, and the record kept for the teacher. PrintTo makes a failure show
// the case's name.
struct CasoCorreccion {
  const char* nombre;
  std::string solucion, respuesta;
  bool acierto;
  std::string textoCampo;  // what the field shows afterwards
  int inicioRojo;          // -1: no red part
  Corregida registro;      // what the teacher gets of the category
  friend void PrintTo(const CasoCorreccion& c, std::ostream* os) { *os << c.nombre; }
};

class Correccion : public ::testing::TestWithParam<CasoCorreccion> {};

TEST_P(Correccion, MarcaElCampoYCuenta) {
  const auto& c = GetParam();
  // A window and an engine of its own, since this suite does not use the MotorTest fixture. There
  // is no alDejarFoco hook either, so the answer is stored below by calling RichEditExit directly.
  VentanaFalsa v;
  ClienteFalso correo;
  Motor motor(v, &correo);
  // One word whose category 4 holds the case's solution.
  prueba::CarpetaTemporal carpeta;
  v.respuestasDialogo.push_back(
      carpeta.escribe("palabra.txt", "palabra\nSUFIJO: " + c.solucion + "\n*\nFLN\n"));
  motor.FormCreate();
  v.pulsaFila(1);
  motor.SelPanel1Change();
  v.textos["RichEdit4"] = c.respuesta;
  motor.RichEditExit(4);
  motor.CorregirClick();

  const auto& e = motor.estado();
  // An empty answer to an empty solution is marked as right but adds to neither counter, so the
  // hit is expected only when there is a solution.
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
    // A length of -1 means that the format runs to the end of the text.
    EXPECT_EQ(formatos.back().largo, -1);
  }
  EXPECT_TRUE(formatos.back().negrita);
  // The record holds the normalized answer: "a - b" typed in the field is kept as "a-b", though
  // the field goes on showing what was typed.
  EXPECT_EQ(e.Corregidas[4][1], c.registro);
}

// The red part starts just after the first ">" in the field. For "b-a -> a-b" that is position 6;
// for "a>b -> abc" the answer itself holds a ">", so red starts at 2, inside the answer. Upper and
// lower case are equal for ASCII letters only, which is why É and é do not match. A solution is
// shown with its parentheses, even though they do not count when comparing.
INSTANTIATE_TEST_SUITE_P(
    Casos, Correccion,
    ::testing::Values(
        CasoCorreccion{
            "MayusculasAsciiDaIgual", "SUFIJO", "sufijo", true, "sufijo", -1, {"sufijo", Veredicto::Acierto}},
        CasoCorreccion{"AcentoEnMayusculaNoEsIgual",
                       "G\xC9NERO",
                       "g\xE9nero",
                       false,
                       "g\xE9nero -> G\xC9NERO",
                       9,
                       {"g\xE9nero", Veredicto::Fallo}},
        CasoCorreccion{
            "BlancosJuntoAGuionNoCuentan", "a-b", "a - b", true, "a - b", -1, {"a-b", Veredicto::Acierto}},
        CasoCorreccion{
            "ElOrdenDeLosTerminosImporta", "a-b", "b-a", false, "b-a -> a-b", 6, {"b-a", Veredicto::Fallo}},
        CasoCorreccion{"VacioContraVacioNoCuenta", "", "", true, "", -1, {"", Veredicto::Ninguno}},
        CasoCorreccion{"RespuestaSinSolucionEsFallo", "", "x", false, "x -> ", 4, {"x", Veredicto::Fallo}},
        CasoCorreccion{
            "SinRespuestaConSolucionEsFallo", "ci\xF3n", "", false, " -> ci\xF3n", 3, {"", Veredicto::Fallo}},
        CasoCorreccion{"FlechaEnLaRespuestaAdelantaElRojo",
                       "abc",
                       "a>b",
                       false,
                       "a>b -> abc",
                       2,
                       {"a>b", Veredicto::Fallo}},
        CasoCorreccion{
            "LaSolucionSeMuestraTalCual", " (ab) ", "x", false, "x -> (ab)", 4, {"x", Veredicto::Fallo}}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoNota {
  int aciertos, fallos;
  std::vector<std::string> dibujos;  // visible, bottom to top
  std::string texto;
};

TEST_F(MotorTest, CalificacionSegunLosTotales) {
  const std::string bien =
                        "\xA1"
                        "BIEN POR AHORA... !",
                    noEstaMal = "\xA1NO EST\xC1 MAL... !",
                    fenomenal =
                        "\xA1"
                        "FENOMENAL... !",
                    buf =
                        "\xA1"
                        "BUF... !";
  // The rows sit on both sides of each limit. Fewer hits than failures gives "mal" and as many
  // gives "bien", including 0 and 0. More hits, up to twice the failures, shows no picture; up to
  // three times shows "regular", and beyond that "muybien" is drawn over it.
  const CasoNota casos[] = {
      {0, 0, {"bien"}, bien},
      {2, 2, {"bien"}, bien},  // failures = hits
      {3, 2, {}, " "},
      {4, 2, {}, " "},  // 2 x failures = hits
      {5, 2, {"regular"}, noEstaMal},
      {6, 2, {"regular"}, noEstaMal},  // 3 x failures = hits
      {7, 2, {"regular", "muybien"}, fenomenal},
      {1, 0, {"regular", "muybien"}, fenomenal},
      {2, 3, {"mal"}, buf},
      {0, 1, {"mal"}, buf},
  };
  // Two words without expected answers: correcting the first with empty
  // answers counts nothing, and the second left unsolved keeps the rating's
  // text in the message line.
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::Message() << "hits " << c.aciertos << ", failures " << c.fallos);
    // Loading again makes the first word unsolved, so it can be corrected in each round. The
    // totals survive a load, so they are set after it and before the correction that computes the
    // rating.
    v.respuestasDialogo.push_back(fixture("sin_respuestas.txt"));
    motor.LeeFichClick();
    e().TotalAciertos = c.aciertos;
    e().TotalFallos = c.fallos;
    elige(1);
    motor.CorregirClick();
    std::vector<std::string> vistos;
    // A fixed order, the same as in the dibujos lists, so that the two vectors can be compared
    // directly.
    for (const char* d : {"regular", "bien", "muybien", "mal"})
      if (v.visible(d)) vistos.push_back(d);
    EXPECT_EQ(vistos, c.dibujos);
    EXPECT_EQ(v.textos["Label17"], c.texto);
    EXPECT_EQ(e().TotalAciertos, c.aciertos);
    EXPECT_EQ(e().TotalFallos, c.fallos);
  }
}

TEST_F(MotorTest, LaRespuestaEscritaComoLaSolucionEsAcierto) {
  // One pass of normaliza leaves " des" and "ci\xF3n " here; the stored answer
  // has had that pass already, the solution has not.
  arranca("parentesis_con_blanco.txt");
  elige(1);
  // Dropping a parenthesis uncovers the blank next to it, which a single pass does not trim.
  // Unless the comparison brings the stored answer and the solution to the same form, both of
  // these right answers would count as failures.
  responde({"", "( des", "", "ci\xF3n )"});
  motor.CorregirClick();
  EXPECT_EQ(e().TotalAciertos, 2);
  EXPECT_EQ(e().TotalFallos, 0);
}

TEST_F(MotorTest, UnaPalabraCorregidaNoSeCorrigeOtraVez) {
  arranca("ejemplo.txt");
  elige(1);
  // Corrected with all fields empty, so the expected categories become failures and there is a
  // total to watch for changes.
  motor.CorregirClick();
  const int fallos = e().TotalFallos;
  elige(1);
  // Choosing a solved word enables the button as for any other; it is the click that refuses,
  // shows the message and disables it again.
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
  // With every word solved, the request for a new file takes the place of the message that the
  // word was already analysed.
  EXPECT_EQ(v.textos["Label17"], textos::kAbreNuevo);
  EXPECT_EQ(v.textos["resueltas"], "2");
}

TEST_F(MotorTest, ElegirUnaPalabraVaciaLosCamposYConservaLasRespuestas) {
  arranca("ejemplo.txt");
  elige(1);
  // A single answer is enough: its Enter moves the focus to the second field, and leaving the
  // first stores it.
  responde({"ni\xF1"});
  elige(2);
  elige(1);
  for (int k = 1; k <= 7; ++k) {
    const std::string campo = "RichEdit" + std::to_string(k);
    EXPECT_EQ(v.textos[campo], "");
    const auto f = v.formatosDe(campo);
    // Emptying a field also resets its format to one black, non-bold entry, so the green or red of
    // an earlier correction does not carry over.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].color, kNegro);
    EXPECT_FALSE(f[0].negrita);
  }
  EXPECT_EQ(e().Respuestas[1][1], "ni\xF1");
  // Marks show the words that were chosen, corrected or not, and they pile up as the pupil moves
  // between words.
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1", "JCheck2"}));
}

TEST_F(MotorTest, UnCambioConRespVacioSeIgnoraYRepetirloDaLoMismo) {
  arranca("ejemplo.txt");
  // An empty resp with index 0 is a change without a chosen row: nothing is marked and the list
  // stays open.
  v.resp = "";
  v.respIndex = 0;
  motor.SelPanel1Change();
  EXPECT_TRUE(v.marcadas.empty());
  EXPECT_TRUE(v.visible("SelPanel1"));
  v.pulsaFila(2);
  motor.SelPanel1Change();
  // Copies, taken to show that a second notice for the same row leaves texts and marks as they
  // were.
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
  EXPECT_TRUE(motor.RichEdit2KeyDown(Control::RichEdit4, Tecla::Arriba));
  EXPECT_EQ(v.foco, "RichEdit3");
  // Outer blanks and those beside the hyphen are gone. The key handler only moves the focus; the
  // answer is stored because the field was left.
  EXPECT_EQ(e().Respuestas[4][1], "it-o");
  EXPECT_TRUE(motor.RichEdit2KeyDown(Control::RichEdit3, Tecla::Abajo));
  EXPECT_EQ(v.foco, "RichEdit4");
  // False means the key was not used and is left to the field, so ordinary typing goes through.
  EXPECT_FALSE(motor.RichEdit2KeyDown(Control::RichEdit4, Tecla::Otra));
  EXPECT_FALSE(motor.RichEdit1KeyPress(Control::RichEdit4, 'a'));
  EXPECT_EQ(v.foco, "RichEdit4");
}

TEST_F(MotorTest, SalirDeUnCampoGuardaSegunLasReglas) {
  arranca("ejemplo.txt");
  elige(1);
  v.textos["RichEdit1"] = std::string(70, 'x');
  motor.RichEditExit(1);
  // Answers are cut at 66 characters, the same length at which the reader cuts a solution. With
  // different limits a long right answer could not match.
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
  // 0 means that no word is chosen. Valid words start at 1, and the loop below checks that none of
  // the fourteen got the text.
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
  // Sets the focus directly and the field is never left, so the hook does not run before the
  // click. CorregirClick has to store the text itself before comparing, or the answer would count
  // as missing.
  v.foco = "RichEdit1";  // the pupil is still typing here and uses Alt+C
  v.textos["RichEdit1"] = "ni\xF1";
  motor.CorregirClick();
  EXPECT_EQ(e().AciertosCategoria[1], 1);
}

TEST_F(MotorTest, SegundoFicheroConservaContadoresYLimpiaMarcas) {
  arranca("leccion_catorce.txt");
  elige(14);
  elige(1);
  motor.CorregirClick();
  // Both words were chosen but only the first was corrected, so the reload has to clear the mark
  // of an unsolved word as well as that of a solved one.
  ASSERT_EQ(v.marcadas, (std::set<std::string>{"JCheck1", "JCheck14"}));
  const int aciertos = e().TotalAciertos, fallos = e().TotalFallos;
  // Makes the later comparison mean something: with no failures, a load that reset the counter
  // would go unnoticed.
  ASSERT_GT(fallos, 0);
  v.respuestasDialogo.push_back(fixture("quince_palabras.txt"));
  motor.LeeFichClick();
  EXPECT_EQ(e().TotalAciertos, aciertos);
  EXPECT_EQ(e().TotalFallos, fallos);
  EXPECT_TRUE(v.marcadas.empty());
  EXPECT_EQ(e().NumPalabras, 14);
  EXPECT_EQ(v.textos["total"], "14");
  EXPECT_EQ(e().Soluciones[1][1], "lex1");
  // The new file has fourteen words too, so what was recorded for the old words would be taken for
  // the new ones if it were not cleared.
  for (int w = 1; w <= 14; ++w) {
    EXPECT_FALSE(e().Resuelta[w]);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(e().Corregidas[k][w], Corregida{});
  }
  EXPECT_EQ(e().TotResueltas(), 0);
  motor.VerEstadisticaClick();
  EXPECT_THAT(v.memos["Memo1"][0], HasSubstr("quince_palabras.txt = Aciertos: "));
}

// The pupil answers SUFIJO wrong, corrects, then types the solution over the
// annotated field and leaves it: the answer stored changes, but what is sent
// is what the correction took and decided.
TEST_F(MotorTest, SeEnviaLoQueSeCorrigioNoLoQueSeEscribioDespues) {
  prueba::CarpetaTemporal carpeta;
  v.respuestasDialogo.push_back(carpeta.escribe(
      "casitas.txt", "casitas\nLEXEMA: cas\nSUFIJO: it\nG\xC9NERO: a\nN\xDAMERO: s\n*\nFLN\n"));
  motor.FormCreate();
  elige(1);
  responde({"cas", "", "", "ito", "", "a", "s"});
  motor.CorregirClick();
  ASSERT_EQ(e().TotalFallos, 1);
  EXPECT_EQ(v.textos["RichEdit4"], "ito -> it");

  v.textos["RichEdit4"] = "it";
  motor.RichEditExit(4);
  // The field still shows the correction's note. Leaving it with this text must not alter the
  // record for category 6, which stays "a" and a hit.
  v.textos["RichEdit6"] = "a -> a";
  motor.RichEditExit(6);
  ASSERT_EQ(e().Respuestas[4][1], "it");

  motor.BitBtn1Click("Ana", "1\xBA A");
  motor.CorreoClick();
  ASSERT_EQ(correo.enviados.size(), 1u);
  // The message carries the exercise inside an optional; the check on the line above makes sure
  // that there is a message to look into.
  const Ejercicio& enviado = *correo.enviados[0].estado;
  EXPECT_EQ(enviado.Corregidas[4][1], (Corregida{"ito", Veredicto::Fallo}));
  EXPECT_EQ(enviado.Corregidas[6][1], (Corregida{"a", Veredicto::Acierto}));
  EXPECT_EQ(enviado.Corregidas[1][1], (Corregida{"cas", Veredicto::Acierto}));
  EXPECT_EQ(enviado.Corregidas[2][1], Corregida{});
  // Lexeme, gender and number. Typing the right suffix after the correction does not add a fourth.
  EXPECT_EQ(e().TotalAciertos, 3);
}

TEST_F(MotorTest, CancelarElDialogoNoCambiaNada) {
  // No dialog answer has been queued, so the file dialog counts as cancelled.
  motor.FormCreate();
  EXPECT_EQ(v.vecesMostrada, 0);
  EXPECT_FALSE(e().ArchivoCargado);
  EXPECT_EQ(v.pagina, "TabSheet3");
  // With no file loaded there is no word left to solve, so todasResueltas holds although none has
  // been solved.
  EXPECT_TRUE(e().todasResueltas());
  EXPECT_EQ(e().TotResueltas(), 0);
  // Any change of page asks again.
  v.pagina = "TabSheet2";
  motor.PageControl1Change();
  // One entry for each time the dialog was opened: at the start and at the change of page.
  EXPECT_EQ(v.carpetasDialogo.size(), 2u);
  EXPECT_TRUE(v.visible("SelPanel1"));
  EXPECT_TRUE(v.numeros.empty()) << "nothing counted: statistics untouched";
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
  // A copy by value, since e() refers to the state that the failed load could alter.
  const Ejercicio antes = e();
  v.respuestasDialogo.push_back(fixture("clave_minusculas.txt"));
  motor.LeeFichClick();
  ASSERT_EQ(v.mensajes.size(), 1u);
  EXPECT_EQ(v.mensajes[0].texto, "ERROR EN FICHERO DE FRASES");
  EXPECT_FALSE(v.terminado);
  // A file with a bad key must be rejected before it touches the state: words, solved flags and
  // marks are those of the previous file, and the program goes on because there are results to
  // lose.
  EXPECT_EQ(e().Palabras, antes.Palabras);
  EXPECT_EQ(e().Resuelta, antes.Resuelta);
  EXPECT_EQ(v.marcadas, (std::set<std::string>{"JCheck1"}));
}

TEST_F(MotorTest, EstadisticaPorCategoria) {
  arranca("ejemplo.txt");
  // The counters are written straight into the state, and the totals need not be the sums of the
  // categories: the bars use the former and the percentages the latter.
  e().AciertosCategoria[1] = 1;
  e().FallosCategoria[1] = 7;
  e().AciertosCategoria[2] = 7;
  e().FallosCategoria[2] = 1;
  e().AciertosCategoria[3] = 4;
  e().TotalAciertos = 3;
  e().TotalFallos = 5;
  // Called twice to show that the memo is rewritten, not extended: it must end with a single line.
  motor.VerEstadisticaClick();
  motor.VerEstadisticaClick();
  // All the shares here are exact halves, rounded to the even neighbour: 7 of 8 is 87.5 and gives
  // 88, 1 of 8 is 12.5 and gives 12, and likewise 37.5 gives 38 and 62.5 gives 62. Rounding halves
  // up would give 13 and 63, and the pairs would add up to 101.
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
  // The name is cut at 80 characters. An empty argument leaves the stored value alone, so name and
  // course can be given in separate clicks, but two blanks are not empty and do replace the name.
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
  // The message is compared exactly, padding included. Its lines are separated by a lone CR.
  const std::string aviso = std::string(48, ' ') + "\r" + std::string(12, ' ') +
                            "\xA1"
                            "Analiza todas las palabras" +
                            std::string(9, ' ') + "\r" + std::string(13, ' ') +
                            "y escribe tus datos de grupo" + std::string(7, ' ') + "\r" +
                            std::string(11, ' ') + "antes de enviar los resultados!" + std::string(6, ' ') +
                            "\r" + std::string(9, ' ') + std::string(27, '*') + " \r" +
                            "  Telvio - Drelmont   ";
  arranca("ejemplo.txt");
  for (int w : {1, 2}) {
    elige(w);
    motor.CorregirClick();
  }
  motor.CorreoClick();  // every word corrected, but no name
  motor.BitBtn1Click("Ana", "");
  // Loading the same file again still makes its words unsolved, so this second click fails for the
  // other reason: there is a name, but there are words to correct.
  v.respuestasDialogo.push_back(fixture("ejemplo.txt"));
  motor.LeeFichClick();
  motor.CorreoClick();  // a name, but the new file's words are not corrected
  ASSERT_EQ(v.mensajes.size(), 2u);
  for (const auto& m : v.mensajes) {
    EXPECT_EQ(m.texto, aviso);
    EXPECT_EQ(m.titulo, "Aviso");
  }
  // The conditions are checked before the client is touched, so not even a connection is tried.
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
  // The body is name, comma, blank, course, two blanks and the summary. With an empty course that
  // leaves three blanks in a row. The words were corrected with empty fields, hence 0% and 100%.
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
  // The status line that the fake client gave its observer, which shows that the engine registered
  // itself and passes the replies on to Memo2.
  EXPECT_THAT(v.memos["Memo2"], ElementsAre("250 OK"));

  motor.CorreoClick();  // already sent: nothing at all
  EXPECT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(v.mensajes.size(), 1u);

  v.respuestasDialogo.push_back(fixture("ejemplo.txt"));
  motor.LeeFichClick();
  // The sent flag belongs to the loaded file: loading one, even the same, allows a new sending.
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
    // The disconnection follows a failure too, also when it was the connection itself that failed.
    EXPECT_EQ(correo.pasos.back(), "desconecta");
    EXPECT_FALSE(e().ResultadosEnviados);
    EXPECT_TRUE(v.mensajes.empty());
  }
  // The list is emptied in each round, so this is the error of the last one, the refused message.
  EXPECT_EQ(v.errores[0], "535 Authentication failed");
  correo.fallaEn.clear();
  motor.CorreoClick();
  EXPECT_TRUE(e().ResultadosEnviados);
  // Thirteen bytes, up to the first two letters of the file name; the ordinal sign is one byte in
  // Windows-1252.
  EXPECT_EQ(correo.enviados.at(0).cuerpo.substr(0, 13), "Ana, 3\xBA A  ej");
}

// A send that fails offers the results as a file: the pupil chooses where,
// the client writes the very message it would have sent, and the pupil reads
// where it went. The results stay unsent, so the button still works later.
TEST_F(MotorTest, UnEnvioFallidoSePuedeGuardarEnUnArchivo) {
  arranca("ejemplo.txt");
  for (int w : {1, 2}) {
    elige(w);
    motor.CorregirClick();
  }
  motor.BitBtn1Click("Ana P\xE9rez", "3\xBA A");
  correo.fallaEn = "envia";

  struct Caso {
    const char* nombre;
    bool pulsaGuardar;
    // What the save dialog returns, with nullopt for a cancelled one. In the first case the path
    // is there but must not be used, because the pupil only closes the error.
    std::optional<std::string> ruta;
    bool guardado;
  };
  const Caso casos[] = {
      {"SoloCierraElError", false, "/tmp/x.eml", false},
      {"CancelaElDialogo", true, std::nullopt, false},
      {"Guarda", true, "/media/usb/resultados-ejemplo-Ana_Perez.eml", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    v.errores.clear();
    v.mensajes.clear();
    v.nombresPropuestos.clear();
    correo.guardados.clear();
    v.guardarTrasError = c.pulsaGuardar;
    // Replaces the whole queue instead of adding to it: the first case never opens the dialog, and
    // its unused path would otherwise answer the second.
    v.respuestasGuardar = {c.ruta};
    motor.CorreoClick();
    EXPECT_THAT(v.errores, ElementsAre("535 Authentication failed"));
    // The proposed name joins the file's name without its extension and the pupil's name, with the
    // blank turned into an underscore and the accent removed. It is offered only when the pupil
    // asks to save.
    EXPECT_EQ(v.nombresPropuestos, c.pulsaGuardar
                                       ? std::vector<std::string>{"resultados-ejemplo-Ana_Perez.eml"}
                                       : std::vector<std::string>{});
    ASSERT_EQ(correo.guardados.size(), c.guardado ? 1u : 0u);
    if (c.guardado) {
      EXPECT_EQ(correo.guardados[0].second, *c.ruta);
      EXPECT_EQ(correo.guardados[0].first.cuerpo,
                "Ana P\xE9rez, 3\xBA A  ejemplo.txt = Aciertos: 0% Fallos:100%\r\n");
      ASSERT_TRUE(correo.guardados[0].first.estado.has_value());
      EXPECT_EQ(correo.guardados[0].first.estado->Corregidas, e().Corregidas);
      ASSERT_EQ(v.mensajes.size(), 1u);
      EXPECT_EQ(
          v.mensajes[0].texto,
          "Los resultados se han guardado en el archivo \xAB/media/usb/resultados-ejemplo-Ana_Perez.eml\xBB. "
          "Entr\xE9gaselo a tu profesor o profesora en una memoria USB o en una carpeta compartida.");
    } else {
      EXPECT_TRUE(v.mensajes.empty());
    }
    // Saving does not count as sending, so the next round can click the same button and reach the
    // client again.
    EXPECT_FALSE(e().ResultadosEnviados);
  }
}

// Saving straight away (the close warning offers it) when the file cannot
// be written: the pupil reads why, and nothing counts as saved.
TEST_F(MotorTest, GuardarLosResultadosQueNoSePuedenEscribirLoDice) {
  arranca("ejemplo.txt");
  motor.BitBtn1Click("Ana", "");
  v.respuestasGuardar = {"/sin/permiso.eml"};
  correo.fallaEn = "guarda";
  // The return value tells the caller whether the results are on disk. The path was chosen here,
  // so false comes from the client's failure, which is shown as an error.
  EXPECT_FALSE(motor.guardaResultados());
  EXPECT_THAT(v.errores, ElementsAre("No se pudieron guardar los resultados"));
  EXPECT_TRUE(v.mensajes.empty());
  v.respuestasGuardar = {"/tmp/r.eml"};
  correo.fallaEn.clear();
  EXPECT_TRUE(motor.guardaResultados());
  EXPECT_EQ(correo.guardados.size(), 1u);
  // Two steps, one for each attempt to write. Saving makes no connection, so nothing else appears
  // among them.
  EXPECT_TRUE(correo.pasos.size() == 2 && correo.pasos[0] == "guarda");
}

TEST_F(MotorTest, CorreoSinFicheroCargadoResumeSinNombreDeFichero) {
  motor.FormCreate();  // cancelled
  motor.BitBtn1Click("Ana", "");
  motor.CorreoClick();
  ASSERT_EQ(correo.enviados.size(), 1u);
  // Course and file name are both empty, which leaves four blanks before the equals sign. With
  // nothing counted both percentages are 0, not a division by zero. The message goes out because
  // no word is left to solve and there is a name.
  EXPECT_EQ(correo.enviados[0].cuerpo, "Ana,    = Aciertos: 0% Fallos:0%\r\n");
}

TEST_F(MotorTest, ElRastroTlsLlevaSuPrefijo) {
  motor.IdSSLIOHandlerSocket1StatusInfo("SSLv3/TLS read server hello");
  // TLS progress goes to Memo3, apart from the server's replies in Memo2.
  EXPECT_THAT(v.memos["Memo3"], ElementsAre("idSSL:  SSLv3/TLS read server hello"));
}

}  // namespace
}  // namespace telvio

/*
 * Drives the pupil-data dialog with key and mouse events and checks what ends up in the engine's
 * state. DatosBox builds a fake window, an engine on top of it and the dialog on top of the
 * engine; tests put earlier values into the state, type into the fields, leave the dialog in some
 * way and read the state back. The "Salir" button is the way out that stores; closing the window
 * or pressing Escape must leave the state alone. The remaining tests compare places, texts, fonts
 * and colours with fixed values.
 */
#include "DatosTelvio.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "Captura.h"
#include "Motor.h"
#include "VentanaFalsa.h"

namespace {

class DatosBox : public ::testing::Test {
 protected:
  telvio::VentanaFalsa ventana;
  // Members are built in the order they are declared, so ventana must come before motor and motor
  // before caja, as each is handed to the next.
  telvio::Motor motor{ventana, nullptr, ""};
  TDatosBox caja{motor};

  // For reading only: being const, it hands out a const state. Tests that prepare earlier values
  // write through motor.estado() instead.
  const telvio::Ejercicio& estado() const { return motor.estado(); }

  // Types the text key by key, accented letters too.
  void escribe(QLineEdit* campo, const QString& texto) {
    // Typing would otherwise add to the text already there. With an empty text the loop sends
    // nothing and the field is left empty.
    campo->clear();
    // The letter travels as the text of the event, so no key code is needed for ñ or º. One event
    // is sent per UTF-16 unit.
    for (const QChar letra : texto)
      QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(letra), Qt::NoModifier);
  }
  // Clicks the real button, so its connection to the dialog is tested along with the storing.
  void pulsaSalir() { QTest::mouseClick(caja.BitBtn1, Qt::LeftButton); }
};

// What "Salir" stores, from what was stored before and what is in the fields.
struct CasoSalir {
  const char* nombre;
  // The engine keeps single-byte text: "1º A" is written "1\xBA A" here, while the typed texts
  // below are Unicode.
  std::string nombreAntes, cursoAntes;
  QString alumno, curso;
  std::string nombreGuardado, cursoGuardado;
};

// GoogleTest finds this by argument type and prints the case name instead of the bytes of the
// struct.
void PrintTo(const CasoSalir& c, std::ostream* os) { *os << c.nombre; }

class Salir : public DatosBox, public ::testing::WithParamInterface<CasoSalir> {};

TEST_P(Salir, GuardaLosDatosYSeOculta) {
  const CasoSalir& c = GetParam();
  // Earlier values go straight into the state, so a case can tell a kept value from one that was
  // overwritten.
  motor.estado().NombreAlumno = c.nombreAntes;
  motor.estado().CursoAlumno = c.cursoAntes;
  caja.show();
  escribe(caja.Alumno, c.alumno);
  escribe(caja.curso, c.curso);

  pulsaSalir();

  EXPECT_EQ(estado().NombreAlumno, c.nombreGuardado);
  EXPECT_EQ(estado().CursoAlumno, c.cursoGuardado);
  EXPECT_FALSE(caja.isVisible());
  // The fields keep what was typed, whatever was stored.
  EXPECT_EQ(caja.Alumno->text(), c.alumno);
  EXPECT_EQ(caja.curso->text(), c.curso);
}

// Twenty letters more than the 80 that are stored; the field itself must still show all 100.
const QString kCien = QString(100, QLatin1Char('x'));

// The 80 limit counts letters after conversion to one byte each: 90 ñ store 80 bytes of \xF1,
// where UTF-8 would fit only 40 letters in 80 bytes. An empty name keeps "Luis Sanz", but three
// blanks count as a name and replace "Luis". "Pe\xF1" and "a" are separate literals because a hex
// escape swallows each hex digit after it, and "a" is one.
INSTANTIATE_TEST_SUITE_P(
    Casos, Salir,
    ::testing::Values(
        CasoSalir{"NombreYCurso", "", "", "Ana Gil Peña", "2º ESO B",
                  "Ana Gil Pe\xF1"
                  "a",
                  "2\xBA ESO B"},
        CasoSalir{"NombreDeCienGuardaOchenta", "", "", kCien, "", std::string(80, 'x'), ""},
        CasoSalir{"CursoDeCienGuardaOchenta", "", "", "Ana", kCien, "Ana", std::string(80, 'x')},
        CasoSalir{"OchentaAcentuadasSonOchentaCaracteres", "", "", QString(90, QChar(0xF1)), "",
                  std::string(80, '\xF1'), ""},
        CasoSalir{"CampoVaciadoConservaElNombre", "Luis Sanz", "1\xBA A", "", "", "Luis Sanz", "1\xBA A"},
        CasoSalir{"BlancosSeGuardanTalCual", "Luis", "", "   ", "  3º C ", "   ", "  3\xBA C "},
        CasoSalir{"CursoPuedeQuedarVacio", "", "", "Marta", "", "Marta", ""},
        CasoSalir{"NombreNuevoSustituyeAlAnterior", "Luis", "1\xBA A", "Eva", "2º B", "Eva", "2\xBA B"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(DatosBox, LaCasillaDeCerrarNoGuardaNada) {
  motor.estado().NombreAlumno = "Luis";
  caja.show();
  escribe(caja.Alumno, QStringLiteral("Eva"));
  escribe(caja.curso, QStringLiteral("2º B"));

  // close() returns true only if the dialog accepted the close event, which is what the window's
  // own close box sends.
  EXPECT_TRUE(caja.close());

  EXPECT_EQ(estado().NombreAlumno, "Luis");
  // The course was never set, so "" is the untouched value and "2º B" must not have arrived.
  EXPECT_EQ(estado().CursoAlumno, "");
  EXPECT_FALSE(caja.isVisible());
  // Shown again, the fields still hold what was typed; "Salir" then stores it.
  caja.show();
  EXPECT_EQ(caja.Alumno->text(), QStringLiteral("Eva"));
  pulsaSalir();
  EXPECT_EQ(estado().NombreAlumno, "Eva");
}

TEST_F(DatosBox, EscapeNiCierraNiGuarda) {
  caja.show();
  escribe(caja.Alumno, QStringLiteral("Eva"));
  // The key is sent to the field, as it would be while typing. A plain QDialog hides on Escape;
  // this dialog must stay visible.
  QTest::keyClick(caja.Alumno, Qt::Key_Escape);
  EXPECT_TRUE(caja.isVisible());
  EXPECT_EQ(estado().NombreAlumno, "");
}

TEST_F(DatosBox, SeMuestraSinSerModalYEncima) {
  caja.show();
  EXPECT_TRUE(caja.isVisible());
  EXPECT_FALSE(caja.isModal());
  EXPECT_TRUE(caja.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(caja.windowTitle(), QStringLiteral("Datos del alumno"));
  // Centred on the screen, also when it was moved before being shown again.
  const QPoint centro = caja.screen()->availableGeometry().center();
  // One pixel of slack, because the centre of a rectangle with an even side falls between two
  // pixels and is rounded.
  EXPECT_LE((caja.frameGeometry().center() - centro).manhattanLength(), 1);
  caja.hide();
  // Moved to the corner while hidden, so the second check passes only if showing the dialog
  // centres it again.
  caja.move(0, 0);
  caja.show();
  EXPECT_LE((caja.frameGeometry().center() - centro).manhattanLength(), 1);
}

TEST_F(DatosBox, ElTabuladorVaDelNombreAlCursoYASalir) {
  caja.show();
  caja.Alumno->setFocus();
  // Asks the dialog, not the application, for its focus widget, so the answer does not depend on
  // the window being active on the desktop.
  EXPECT_EQ(caja.focusWidget(), caja.Alumno);
  QTest::keyClick(caja.Alumno, Qt::Key_Tab);
  EXPECT_EQ(caja.focusWidget(), caja.curso);
  QTest::keyClick(caja.curso, Qt::Key_Tab);
  EXPECT_EQ(caja.focusWidget(), caja.BitBtn1);
}

// Places and texts of the layout.
struct CasoLugar {
  // Object name of the control, which findChild looks up; renaming a control in the dialog breaks
  // its row.
  const char* control;
  QRect lugar;
  // A null text, written {}, means that a label's text is not compared.
  QString texto;
};

void PrintTo(const CasoLugar& c, std::ostream* os) { *os << c.control; }

class LugaresDatos : public DatosBox, public ::testing::WithParamInterface<CasoLugar> {};

TEST_P(LugaresDatos, EstaDondeDiceElDiseno) {
  const CasoLugar& c = GetParam();
  auto* w = caja.findChild<QWidget*>(QString::fromLatin1(c.control));
  ASSERT_NE(w, nullptr) << c.control;
  EXPECT_EQ(w->geometry(), c.lugar);
  if (auto* l = qobject_cast<QLabel*>(w); l && !c.texto.isNull()) {
    EXPECT_EQ(l->text(), c.texto);
  }
  // No null check here: a row for a button has to give its text.
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    EXPECT_EQ(b->text(), c.texto);
  }
}

// Each rectangle is x, y, width and height within the parent widget. Label7 leaves its text out;
// AspectoDeLaVentanaYLosCampos checks that it is not empty.
INSTANTIATE_TEST_SUITE_P(
    Disposicion, LugaresDatos,
    ::testing::Values(CasoLugar{"Label7", {114, 12, 368, 48}, {}},
                      CasoLugar{"ProgramIcon", {32, 20, 64, 64}, {}},
                      CasoLugar{"Label3", {129, 69, 245, 13}, {}},
                      CasoLugar{"Label5", {128, 96, 243, 49}, QStringLiteral("Orvani")},
                      CasoLugar{
                          "Label1",
                          {32, 160, 457, 21},
                          QStringLiteral("Introduce tus datos personales antes de enviar los resultados:")},
                      CasoLugar{"Label4", {56, 192, 145, 21}, QStringLiteral("Nombre y apellidos:")},
                      CasoLugar{"Alumno", {56, 216, 409, 29}, {}},
                      CasoLugar{"Label6", {56, 256, 107, 21}, QStringLiteral("Curso y grupo:")},
                      CasoLugar{"curso", {56, 280, 409, 29}, {}},
                      CasoLugar{"BitBtn1", {208, 328, 105, 33}, QStringLiteral("Salir")}),
    [](const auto& info) { return std::string(info.param.control); });

TEST_F(DatosBox, AspectoDeLaVentanaYLosCampos) {
  // 526 x 401 outside, in a resizable frame of the classic desktop: a 4-pixel
  // border all round and a 19-pixel caption bar leave the client area.
  constexpr int kAnchoFuera = 526, kAltoFuera = 401, kBorde = 4, kBarraTitulo = 19;
  // size() leaves out the window frame: 526 - 8 = 518 wide and 401 - 8 - 19 = 374 high.
  EXPECT_EQ(caja.size(), QSize(kAnchoFuera - 2 * kBorde, kAltoFuera - 2 * kBorde - kBarraTitulo));
  // QFontInfo tells which font was really matched, not which was asked for, so this fails when
  // Comic Neue cannot be found.
  const QFontInfo campo(caja.Alumno->font());
  EXPECT_EQ(campo.family(), QStringLiteral("Comic Neue"));
  EXPECT_TRUE(campo.bold());
  EXPECT_EQ(campo.pixelSize(), 15);
  const auto* titulo = caja.findChild<QLabel*>(QStringLiteral("Label7"));
  EXPECT_EQ(titulo->palette().color(QPalette::WindowText), QColor(0, 128, 128));
  EXPECT_TRUE(titulo->wordWrap());
  EXPECT_FALSE(titulo->text().isEmpty());
  const auto* icono = caja.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
  EXPECT_EQ(icono->pixmap().size(), QSize(64, 64));
  const auto* producto = caja.findChild<QLabel*>(QStringLiteral("Label5"));
  EXPECT_EQ(producto->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  caja.show();
  guardaCaptura(caja, QStringLiteral("DatosBox"));
}

}  // namespace

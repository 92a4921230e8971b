// The hover label: its grab-based state machine on real widgets, and its picture.
#include "JLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The four colours differ from one another and from the black, white, red, green and blue set in
// the tests below, so a look left over from an earlier step cannot pass for the hover or the leave
// look.
const QColor kFondoFuera(10, 20, 30), kFondoDentro(250, 240, 0);
const QColor kTextoFuera(0, 0, 128), kTextoDentro(200, 0, 0);

// Delivers a move at a position relative to the label, as Qt does to the
// widget that holds the grab (positions outside the label included).
void mueve(TJLabel& l, QPoint p) {
  // The label's position is given both relative to the label and mapped to the screen, and no
  // button is held, so this is a plain hover move.
  QMouseEvent ev(QEvent::MouseMove, QPointF(p), l.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                 Qt::NoModifier);
  // sendEvent delivers the event before it returns, so the caller can check the label's state on
  // its next line. It does not take ownership, which is why the event may live on the stack.
  QApplication::sendEvent(&l, &ev);
}

// A label with every hover property set, inside a shown and active window. The window matters: the
// hover colours are only taken while it is active, as the test with a second window shows.
class JLabelEnVentana : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana = std::make_unique<QWidget>();
    ventana->resize(400, 200);
    // The window is the label's Qt parent and deletes it, so the raw pointer is valid for as long
    // as ventana is.
    label = new TJLabel(QString::fromUtf8("Estadística"), ventana.get());
    label->setFont(fuenteDeAltura("Comic Sans MS", -24));
    label->move(100, 50);
    label->setOnMoveBColor(kFondoDentro);
    label->setOffMoveBColor(kFondoFuera);
    label->setOnMoveFColor(kTextoDentro);
    label->setOffMoveFColor(kTextoFuera);
    label->setOnStyles(fsItalic | fsUnderline);
    label->setOnEnabled(true);
    ventana->show();
    ventana->activateWindow();
    // Activation arrives asynchronously from the window system. Moving before it has happened
    // would give the grab without the hover colours; if it never comes, the fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
  }
  void TearDown() override {
    // The mouse grab belongs to the whole application, so a test that ends with the pointer over
    // the label would otherwise hand its grab to the next one. This runs while the window still
    // exists.
    if (QWidget::mouseGrabber()) QWidget::mouseGrabber()->releaseMouse();
  }
  bool conAspectoHover() const {
    return label->Color() == kFondoDentro && label->FontColor() == kTextoDentro &&
           label->FontStyle() == (fsItalic | fsUnderline);
  }
  // The leave look has no font styles at all; it is not a return to the styles the label had
  // before the hover.
  bool conAspectoSalida() const {
    return label->Color() == kFondoFuera && label->FontColor() == kTextoFuera &&
           label->FontStyle() == TFontStyles();
  }
  std::unique_ptr<QWidget> ventana;
  TJLabel* label = nullptr;
};

struct Paso {
  QPoint pos;  // relative to the label; (W, H) stand for width and height
  // Expected state after the move. The three are separate: a first move at (-3, 5) takes the grab
  // and the hover look while dentro stays false.
  bool captura, dentro, hover;
};

// Turns table coordinates into real ones, since the label's size depends on its font and is known
// only at run time. On a label 120 wide, W + 1 is 10001 and becomes 121; values below 10000,
// negative ones included, pass unchanged.
QPoint resuelve(QPoint p, QSize s) {
  auto eje = [](int v, int tam) { return v >= 10000 ? tam + (v - 10000) : v; };
  return {eje(p.x(), s.width()), eje(p.y(), s.height())};
}
constexpr int W = 10000, H = 10000;  // "width + n" is written W + n

struct CasoMovimientos {
  const char* nombre;
  std::vector<Paso> pasos;
  friend void PrintTo(const CasoMovimientos& c, std::ostream* os) { *os << c.nombre; }
};

class JLabelMovimientos : public JLabelEnVentana, public ::testing::WithParamInterface<CasoMovimientos> {};

TEST_P(JLabelMovimientos, SigueLaMaquinaDeEstados) {
  int i = 0;
  for (const Paso& p : GetParam().pasos) {
    SCOPED_TRACE(i++);
    mueve(*label, resuelve(p.pos, label->size()));
    EXPECT_EQ(label->tieneCaptura(), p.captura);
    EXPECT_EQ(label->dentro(), p.dentro);
    EXPECT_EQ(conAspectoHover(), p.hover);
    // The trace line has already advanced i, so this holds from the second step on. The setters
    // only store the Off colours, so a label that has not yet left the hover look still has its
    // starting colours.
    if (!p.hover && i > 1) {
      EXPECT_TRUE(conAspectoSalida());
    }
  }
}

// Both edges count as inside: 0 and the full width or height keep the hover, while -1 and width +
// 1 end it. Once the grab is released, the next move starts the cycle again.
INSTANTIATE_TEST_SUITE_P(
    Casos, JLabelMovimientos,
    ::testing::Values(
        CasoMovimientos{
            "entra_se_mueve_dentro_y_sale_por_la_derecha",
            {{{5, 5}, true, true, true}, {{20, 10}, true, true, true}, {{W + 1, 5}, false, false, false}}},
        CasoMovimientos{"limites_inclusivos_ancho_y_alto_cuentan_dentro",
                        {{{5, 5}, true, true, true},
                         {{W, H}, true, true, true},
                         {{W, 0}, true, true, true},
                         {{0, H + 1}, false, false, false}}},
        CasoMovimientos{"sale_por_arriba_y_por_la_izquierda",
                        {{{0, 0}, true, true, true},
                         {{5, -1}, false, false, false},
                         {{3, 3}, true, true, true},
                         {{-1, 3}, false, false, false}}},
        CasoMovimientos{"primer_mensaje_fuera_toma_la_captura_sin_marcar_dentro",
                        {{{-3, 5}, true, false, true},
                         {{-4, 5}, true, false, true},
                         {{6, 6}, true, true, true},
                         {{W + 2, 6}, false, false, false}}},
        CasoMovimientos{
            "vuelve_a_entrar_tras_salir",
            {{{5, 5}, true, true, true}, {{5, H + 3}, false, false, false}, {{5, 5}, true, true, true}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(JLabelEnVentana, ConOnEnabledFalseNoCambiaNada) {
  label->setOnEnabled(false);
  label->setColor(Qt::white);
  mueve(*label, {5, 5});
  EXPECT_FALSE(label->tieneCaptura());
  EXPECT_FALSE(label->dentro());
  EXPECT_EQ(label->Color(), QColor(Qt::white));
}

TEST_F(JLabelEnVentana, LasPropiedadesSoloSeGuardan) {
  TJLabel nueva("x");
  EXPECT_EQ(nueva.OnMoveBColor(), QColor(Qt::black));
  EXPECT_EQ(nueva.OffMoveBColor(), QColor(Qt::black));
  EXPECT_EQ(nueva.OnMoveFColor(), QColor(Qt::black));
  EXPECT_EQ(nueva.OffMoveFColor(), QColor(Qt::black));
  EXPECT_EQ(nueva.OnStyles(), TFontStyles());
  EXPECT_FALSE(nueva.OnEnabled());

  // Color and FontColor act at once, while the On and Off properties wait for a move: red and blue
  // must not show here, nor must bold.
  label->setColor(Qt::white);
  label->setFontColor(Qt::green);
  label->setOnMoveBColor(Qt::red);
  label->setOffMoveFColor(Qt::blue);
  label->setOnStyles(fsBold);
  EXPECT_EQ(label->Color(), QColor(Qt::white));
  EXPECT_EQ(label->FontColor(), QColor(Qt::green));
  EXPECT_EQ(label->FontStyle(), TFontStyles());
}

// Activation only decides whether entering changes the look. Grab, dentro and the leave look work
// the same without it.
TEST_F(JLabelEnVentana, EnVentanaInactivaTomaLaCapturaSinCambiarColores) {
  QWidget otra;
  otra.resize(50, 50);
  otra.move(600, 300);
  otra.show();
  otra.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&otra));
  label->setColor(Qt::white);
  label->setFontColor(Qt::black);

  mueve(*label, {5, 5});
  EXPECT_TRUE(label->tieneCaptura());
  EXPECT_TRUE(label->dentro());
  EXPECT_EQ(label->Color(), QColor(Qt::white));
  mueve(*label, {-1, 5});
  EXPECT_FALSE(label->tieneCaptura());
  EXPECT_TRUE(conAspectoSalida()) << "the leave look still comes";
}

// Hovering replaces the whole style set instead of adding to it, so bold disappears on entry and
// is not restored on leaving.
TEST_F(JLabelEnVentana, NegritaEncimaSoloOnStylesYAlSalirNinguno) {
  label->setFontStyle(fsBold);
  mueve(*label, {5, 5});
  EXPECT_EQ(label->FontStyle(), fsItalic | fsUnderline);
  mueve(*label, {5, -2});
  EXPECT_EQ(label->FontStyle(), TFontStyles());
}

TEST_F(JLabelEnVentana, SiOtroLeQuitaLaCapturaElAspectoSeQuedaHastaQueVuelvaYSalga) {
  mueve(*label, {5, 5});
  ASSERT_TRUE(conAspectoHover());
  QWidget ladron(ventana.get());
  ladron.setGeometry(0, 0, 20, 20);
  ladron.show();
  // Grabbing from another widget takes the grab away from the label, and releasing it leaves no
  // grabber. The label sees no move outside itself, so nothing ends its hover look until it grabs
  // again at (6, 6) and then gets a move beyond its width.
  ladron.grabMouse();
  ladron.releaseMouse();
  EXPECT_FALSE(label->tieneCaptura());
  EXPECT_TRUE(conAspectoHover());
  mueve(*label, {6, 6});
  EXPECT_TRUE(label->tieneCaptura());
  mueve(*label, {W + 5, 6});
  EXPECT_TRUE(conAspectoSalida());
  EXPECT_FALSE(label->tieneCaptura());
}

// Switching off in mid-hover has to do all that a leave does, because later moves are ignored and
// could no longer release the grab or restore the colours.
TEST_F(JLabelEnVentana, ApagarOnEnabledConLaCapturaLaDevuelve) {
  mueve(*label, {5, 5});
  ASSERT_TRUE(label->tieneCaptura());
  label->setOnEnabled(false);
  EXPECT_FALSE(label->tieneCaptura());
  EXPECT_FALSE(label->dentro());
  EXPECT_TRUE(conAspectoSalida());
}

TEST_F(JLabelEnVentana, DeshabilitarConLaCapturaLaDevuelve) {
  mueve(*label, {5, 5});
  ASSERT_TRUE(label->tieneCaptura());
  // Qt does not pass mouse input to a disabled widget's handlers, so a grab kept here would not be
  // ended by a later move outside.
  label->setEnabled(false);
  EXPECT_FALSE(label->tieneCaptura());
}

TEST_F(JLabelEnVentana, ConElRatonDeVerdadLaCapturaTraeElMovimientoDeFuera) {
  // Moves through the window: over the label it grabs the mouse; the next move
  // elsewhere in the window comes to the label and ends the hover look.
  const QPoint centro = label->geometry().center();
  QTest::mouseMove(ventana.get(), centro);
  QApplication::processEvents();
  EXPECT_TRUE(label->tieneCaptura());
  EXPECT_TRUE(conAspectoHover());
  // The window is 200 high, so y 190 is still in it but below the label; without the grab this
  // move would go to the window.
  QTest::mouseMove(ventana.get(), QPoint(centro.x(), 190));
  QApplication::processEvents();
  EXPECT_FALSE(label->tieneCaptura());
  EXPECT_TRUE(conAspectoSalida());
}

// ---- The picture -----------------------------------------------------------------

TEST(JLabelImagen, FondoTextoYTransparencia) {
  TJLabel l(QString::fromUtf8("Estadística"));
  l.setFont(fuenteDeAltura("Comic Sans MS", -24));
  EXPECT_EQ(l.size(), l.sizeHint()) << "AutoSize fits the caption";
  l.setColor(QColor(0, 0, 128));
  l.setFontColor(QColor(255, 255, 0));
  l.pinta();
  const QImage& img = l.imagen();
  ASSERT_EQ(img.size(), l.size());
  int texto = 0, fondo = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Each pixel must be exactly the text or the ground colour, so the text has to be drawn
      // without smoothing: one blended edge pixel fails the test.
      const QRgb p = img.pixel(x, y);
      if (p == qRgb(255, 255, 0))
        ++texto;
      else if (p == qRgb(0, 0, 128))
        ++fondo;
      else
        ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << p;
    }
  EXPECT_GT(texto, 30);
  EXPECT_GT(fondo, texto);

  l.setTransparent(true);
  l.pinta();
  // The bottom left corner holds no text, so it shows whether the ground was left clear. The
  // search below compares alpha too, so the text itself must stay opaque.
  EXPECT_EQ(qAlpha(l.imagen().pixel(0, l.height() - 1)), 0);
  bool hayTexto = false;
  for (int y = 0; y < l.height() && !hayTexto; ++y)
    for (int x = 0; x < l.width() && !hayTexto; ++x) hayTexto = l.imagen().pixel(x, y) == qRgb(255, 255, 0);
  EXPECT_TRUE(hayTexto);
}

TEST(JLabelImagen, AutoSizeSigueAlEstilo) {
  TJLabel l(QString::fromUtf8("Estadística"));
  l.setFont(fuenteDeAltura("Comic Sans MS", -24));
  const int normal = l.width();
  l.setFontStyle(fsBold);
  EXPECT_EQ(l.size(), l.sizeHint());
  EXPECT_NE(l.width(), normal);
  l.setAutoSize(false);
  l.setCaption("x");
  // With AutoSize off the label keeps the size of the long bold caption, while sizeHint already
  // follows the "x".
  EXPECT_NE(l.size(), l.sizeHint());
}

}  // namespace

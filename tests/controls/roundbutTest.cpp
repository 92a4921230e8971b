// The glyph button: frame, glyph and caption pixels for each state, and the
// mouse, keyboard and accelerator behaviour on real widgets.
#include "roundbut.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>
#include <string>

namespace {

// Opaque, so kCara.rgb() carries alpha 0xff and can be compared directly with what px returns.
const QColor kCara(194, 218, 203);  // the main window's button brush
// Forces the alpha byte to 0xff, so that a comparison with QColor::rgb() or qRgb depends on red,
// green and blue alone.
QRgb px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xff000000u; }

// A glyph whose every column has its own colour, so that tests can tell which
// column landed where: column c is RGB(c * 4, 100 + row, 255 - c * 4).
QImage glifoDePrueba(int ancho, int alto) {
  // Column values stay within a byte up to column 63; the widest glyph built here is 48, whose
  // last column gives a red of 188.
  QImage g(ancho, alto, QImage::Format_RGB32);
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) g.setPixel(x, y, qRgb(x * 4, 100 + y, 255 - x * 4));
  return g;
}

// Delivers the enter event straight to the button and returns once it is handled, so the button
// needs neither a window nor the real cursor over it.
void entra(TRoundButton& b) {
  QEnterEvent ev(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&b, &ev);
}

// Counterpart of entra: sends a leave event synchronously, whatever the real pointer is doing.
void sale(TRoundButton& b) {
  QEvent ev(QEvent::Leave);
  QApplication::sendEvent(&b, &ev);
}

// Builds a button with no parent that is never shown; the tests call pinta and read imagen. The
// height is fixed at 25, on which the glyph rows expected by the tests depend. The font colour is
// red so that it can be told from the black caption. An empty size leaves the button without a
// glyph.
std::unique_ptr<TRoundButton> botonDePrueba(const QString& caption, int ancho, QSize glifo) {
  auto b = std::make_unique<TRoundButton>(caption);
  b->resize(ancho, 25);
  b->setBrushColor(kCara);
  b->setCaptionFont(fuenteDeAltura("Comic Sans MS", -13));
  b->setFontColor(QColor(200, 0, 0));
  if (!glifo.isEmpty()) b->setGlyph(glifoDePrueba(glifo.width(), glifo.height()));
  return b;
}

// Elevado has light top and left lines with dark right and bottom ones, hundido swaps the two
// colours, and ninguno expects the face colour in both places.
enum class Marco { ninguno, elevado, hundido };

// Every pixel of the frame's lines, and columns 0, 1 and row 0 in the face colour.
::testing::AssertionResult tieneMarco(const QImage& img, Marco marco) {
  // Lists every expected pixel first and then compares. The sides are two pixels thick, the top
  // and bottom one. In an 89 x 25 picture the top line is row 1 from x 2 to 87, the left side
  // columns 2 and 3, the right side columns 87 and 88, and the bottom row 24.
  const int w = img.width(), h = img.height();
  const QRgb luz = colorSistema(clBtnHighlight).rgb() | 0xff000000u;
  const QRgb negro = colorSistema(clWindowFrame).rgb() | 0xff000000u;
  const QRgb cara = kCara.rgb();
  // With Marco::ninguno the lines must hold the face colour, so a frame left over from an earlier
  // state is reported as a failure.
  const QRgb l = marco == Marco::ninguno ? cara : marco == Marco::elevado ? luz : negro;
  const QRgb d = marco == Marco::ninguno ? cara : marco == Marco::elevado ? negro : luz;
  struct Esperado {
    int x, y;
    QRgb c;
    const char* donde;
  };
  std::vector<Esperado> pixeles;
  for (int x = 2; x <= w - 2; ++x) pixeles.push_back({x, 1, l, "top"});
  // The corner takes the colour of the right side, not of the top line, which is why the loop
  // above stops at w - 2. The right outer loop covers it again, but listing it here gives a
  // failure its own label.
  pixeles.push_back({w - 1, 1, d, "top-right corner"});
  for (int y = 1; y <= h - 2; ++y) pixeles.push_back({2, y, l, "left outer"});
  for (int y = 2; y <= h - 2; ++y) pixeles.push_back({3, y, l, "left inner"});
  for (int y = 1; y <= h - 1; ++y) pixeles.push_back({w - 1, y, d, "right outer"});
  for (int y = 2; y <= h - 2; ++y) pixeles.push_back({w - 2, y, d, "right inner"});
  for (int x = 2; x <= w - 1; ++x) pixeles.push_back({x, h - 1, d, "bottom"});
  for (int y = 0; y < h; ++y) {
    pixeles.push_back({0, y, cara, "column 0"});
    pixeles.push_back({1, y, cara, "column 1"});
  }
  for (int x = 0; x < w; ++x) pixeles.push_back({x, 0, cara, "row 0"});
  // Stops at the first difference, so the message names one pixel and the line it belongs to.
  for (const auto& e : pixeles)
    if (px(img, e.x, e.y) != e.c)
      return ::testing::AssertionFailure() << e.donde << " pixel " << e.x << "," << e.y << " is " << std::hex
                                           << px(img, e.x, e.y) << " not " << e.c;
  return ::testing::AssertionSuccess();
}

// The glyph's columns [desde, desde + ancho) are at (9, y0) in the picture.
::testing::AssertionResult glifoEn(const QImage& img, const QImage& glifo, int desde, int ancho, int y0) {
  // The range of columns must lie inside the glyph. Only the requested columns are compared, so
  // what is painted to their right needs a separate check.
  for (int y = 0; y < glifo.height(); ++y)
    for (int x = 0; x < ancho; ++x)
      if (px(img, 9 + x, y0 + y) != px(glifo, desde + x, y))
        return ::testing::AssertionFailure()
               << "glyph pixel " << 9 + x << "," << y0 + y << " is not column " << desde + x;
  return ::testing::AssertionSuccess();
}

// Colours of the caption: pixels right of the glyph that are neither face nor frame.
std::set<QRgb> coloresDelCaption(const QImage& img, int desde) {
  // Skips the top and bottom two rows and the last three columns, which keeps the frame out of the
  // set. The caller must pass a desde beyond the glyph, or the glyph's colours are counted as
  // caption.
  std::set<QRgb> s;
  for (int y = 2; y < img.height() - 2; ++y)
    for (int x = desde; x < img.width() - 3; ++x)
      if (px(img, x, y) != kCara.rgb()) s.insert(px(img, x, y));
  return s;
}

struct CasoEstado {
  // Becomes the suffix of the test name, so it must be unique and use only letters, digits and
  // underscores, as GoogleTest requires.
  const char* nombre;
  // The hover state reaches the button through an enter event; the other two are passed as
  // arguments to pinta.
  bool hover, seleccionado, enfocado;
  Marco marco;
  // True expects the glyph's columns from 0, false those from the middle, column 18 in a 36-pixel
  // glyph.
  bool mitadIzquierda;
  // True expects the red set by botonDePrueba, false expects black.
  bool captionEnColorDeFuente;
  friend void PrintTo(const CasoEstado& c, std::ostream* os) { *os << c.nombre; }
};

class RoundButtonEstado : public ::testing::TestWithParam<CasoEstado> {};

TEST_P(RoundButtonEstado, MarcoGlifoYColorDelCaption) {
  const CasoEstado& c = GetParam();
  auto b = botonDePrueba(" &Palabras", 89, QSize(36, 17));
  // Has to come before pinta, which receives no hover argument and relies on what the button
  // remembers from the event.
  if (c.hover) entra(*b);
  b->pinta(c.seleccionado, c.enfocado);
  const QImage& img = b->imagen();
  ASSERT_EQ(img.size(), QSize(89, 25));
  EXPECT_TRUE(tieneMarco(img, c.marco));
  // LeeFich: an 18 x 17 image at y = 25 / 2 - 17 / 2 = 4.
  EXPECT_TRUE(glifoEn(img, b->Glyph(), c.mitadIzquierda ? 0 : 18, 18, 4));
  // The glyph image fills x 9 to 26, so the caption can be examined from 27 onwards.
  const std::set<QRgb> colores = coloresDelCaption(img, 27);
  const QRgb esperado = c.captionEnColorDeFuente ? qRgb(200, 0, 0) : qRgb(0, 0, 0);
  // Without this check a caption that was not drawn at all would pass, since the loop below would
  // have nothing to compare.
  ASSERT_FALSE(colores.empty());
  // Each pixel that is not face must match exactly, so smoothed letter edges in blended colours
  // would fail here.
  for (QRgb col : colores) EXPECT_EQ(col, esperado) << std::hex << col;
}

// Hover alone decides the glyph half and the caption colour. Focus sinks the frame even without
// the mouse, while being pressed without mouse or focus shows no frame.
INSTANTIATE_TEST_SUITE_P(
    TablaDeEstados, RoundButtonEstado,
    ::testing::Values(CasoEstado{"reposo", false, false, false, Marco::ninguno, false, false},
                      CasoEstado{"reposo_pulsado_sin_raton", false, true, false, Marco::ninguno, false,
                                 false},
                      CasoEstado{"raton_encima", true, false, false, Marco::elevado, true, true},
                      CasoEstado{"raton_encima_pulsado", true, true, false, Marco::hundido, true, true},
                      CasoEstado{"foco_sin_raton", false, false, true, Marco::hundido, false, false},
                      CasoEstado{"foco_con_raton", true, false, true, Marco::hundido, true, true},
                      CasoEstado{"foco_con_raton_pulsado", true, true, true, Marco::hundido, true, true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(RoundButton, CaptionCentradoEntreElGlifoYElBorde) {
  // " &Palabras" in an 89-pixel button with an 18-pixel glyph image: the caption
  // rectangle is (20, 0)-(89, 25) and the text sits where the canvas centres it.
  auto b = botonDePrueba(" &Palabras", 89, QSize(36, 17));
  b->pinta(false, false);
  EXPECT_EQ(b->rectCaption(), rectExcl(20, 0, 89, 25));

  // Draws the reference picture with the same canvas class, font and rectangle, so the comparison
  // does not depend on which font the system actually supplies.
  QImage esperada(89, 25, QImage::Format_RGB32);
  Lienzo l(esperada);
  l.pincel.color = kCara;
  l.rellena(esperada.rect());
  l.fuente = b->Font();
  l.colorFuente = Qt::black;
  l.escribeCentrado(rectExcl(20, 0, 89, 25), " &Palabras");
  // The caption rectangle starts at x 20, underneath the glyph, so only the part from 27 on is
  // compared. The button is at rest, so no frame appears in that part.
  EXPECT_EQ(b->imagen().copy(rectExcl(27, 0, 89, 25)), esperada.copy(rectExcl(27, 0, 89, 25)));
}

TEST(RoundButton, SinGlifoElCaptionEmpiezaEnX2) {
  auto b = botonDePrueba("&Datos Alumno", 137, QSize());
  entra(*b);
  b->pinta(false, false);
  // The caption's left edge is the width of the glyph image plus 2, and here that width is 0.
  EXPECT_EQ(b->rectCaption(), rectExcl(2, 0, 137, 25));
  EXPECT_TRUE(b->rectGlifo().isEmpty());
  EXPECT_TRUE(tieneMarco(b->imagen(), Marco::elevado));
}

TEST(RoundButton, GlifoDeAnchoImparNuncaMuestraLaUltimaColumna) {
  auto b = botonDePrueba("x", 80, QSize(9, 10));  // k = 4
  b->pinta(false, false);
  // Column 4 is the start of the second half, 9 / 2 rounded down; the halves are columns 0 to 3
  // and 4 to 7, and column 8 stays out of both. The row is 25 / 2 - 10 / 2 = 7.
  EXPECT_TRUE(glifoEn(b->imagen(), b->Glyph(), 4, 4, 12 - 5));
  EXPECT_EQ(px(b->imagen(), 13, 7), kCara.rgb()) << "nothing beyond the 4 columns";
  entra(*b);
  b->pinta(false, false);
  EXPECT_TRUE(glifoEn(b->imagen(), b->Glyph(), 0, 4, 7));
  EXPECT_EQ(b->rectCaption().left(), 6);
}

TEST(RoundButton, GlifoDeEdicionTapaLaLineaSuperiorYElFocoLaRepinta) {
  // Edicion: a 24 x 24 image at y = 0 covers the frame's top line from x 9 to 32.
  auto b = botonDePrueba("&Datos Alumno", 137, QSize(48, 24));
  entra(*b);
  b->pinta(false, false);
  const QImage& img = b->imagen();
  EXPECT_TRUE(glifoEn(img, b->Glyph(), 0, 24, 0));
  // Columns 8 and 33 are the neighbours of the glyph on each side, where the top line must still
  // be visible.
  EXPECT_EQ(px(img, 8, 1), colorSistema(clBtnHighlight).rgb() | 0xff000000u);
  EXPECT_EQ(px(img, 33, 1), colorSistema(clBtnHighlight).rgb() | 0xff000000u);
  EXPECT_EQ(b->rectCaption().left(), 26);

  b->pinta(false, true);  // focus frame goes over the glyph
  EXPECT_EQ(px(b->imagen(), 20, 1), colorSistema(clWindowFrame).rgb() | 0xff000000u);
  // The line over the glyph is a single pixel thick: one row below, the picture still shows glyph
  // column 20 - 9 = 11, from the left half because the mouse is still inside.
  EXPECT_EQ(px(b->imagen(), 20, 2), px(b->Glyph(), 11, 2));
}

TEST(RoundButton, DeshabilitadoCaptionEnColorDeSombraYConservaElHover) {
  auto b = botonDePrueba("&Información", 113, QSize(36, 18));
  QSignalSpy entradas(b.get(), &TRoundButton::OnEnter);
  QSignalSpy salidas(b.get(), &TRoundButton::OnExit);
  // The mouse must enter while the button is still enabled; otherwise there would be no hover
  // state for the ignored leave event to preserve.
  entra(*b);
  b->setEnabled(false);
  sale(*b);
  EXPECT_TRUE(b->hover()) << "a disabled button ignores the mouse leaving";
  EXPECT_EQ(salidas.count(), 0);
  b->pinta(false, false);
  EXPECT_TRUE(tieneMarco(b->imagen(), Marco::elevado));
  for (QRgb c : coloresDelCaption(b->imagen(), 28))
    EXPECT_EQ(c, colorSistema(clBtnShadow).rgb() | 0xff000000u);

  // The opposite order: a button disabled before the mouse arrives neither takes the hover state
  // nor emits OnEnter.
  auto otro = botonDePrueba("&Enviar correo", 121, QSize(36, 18));
  QSignalSpy entradasOtro(otro.get(), &TRoundButton::OnEnter);
  otro->setEnabled(false);
  entra(*otro);
  EXPECT_FALSE(otro->hover());
  EXPECT_EQ(entradasOtro.count(), 0);
  EXPECT_EQ(entradas.count(), 1);
}

TEST(RoundButton, AlSalirElCursorVuelveAlDeDefecto) {
  auto b = botonDePrueba("x", 60, QSize());
  b->setCursor(Qt::PointingHandCursor);
  entra(*b);
  sale(*b);
  EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);

  // The first leave already reset the cursor, so it is set again to make the disabled case a real
  // test.
  b->setCursor(Qt::PointingHandCursor);
  b->setEnabled(false);
  sale(*b);
  EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor) << "also when disabled";
}

TEST(RoundButton, CaptionDeMasDe255CaracteresSeCorta) {
  // Only the first 255 characters are drawn: a 300-character caption draws
  // the same picture as its first 255 characters.
  auto largo = botonDePrueba(QString(255, u'i') + QString(45, u'W'), 90, QSize());
  // If the 45 wide letters were kept in the other caption, the text would be longer and its
  // centring would change, so comparing whole pictures reveals it.
  auto cortado = botonDePrueba(QString(255, u'i'), 90, QSize());
  largo->pinta(false, false);
  cortado->pinta(false, false);
  EXPECT_EQ(largo->imagen(), cortado->imagen());
}

// ---- On a real window --------------------------------------------------------

class RoundButtonEnVentana : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana = std::make_unique<QWidget>();
    ventana->resize(480, 60);
    const char* captions[] = {" &Palabras", "&Datos Alumno", "&Información", "&Enviar correo"};
    const int izq[] = {8, 96, 232, 344}, anchos[] = {89, 137, 113, 121};
    for (int i = 0; i < 4; ++i) {
      // The window owns the buttons as their parent; the array only keeps plain pointers, valid
      // while ventana lives.
      botones[i] = new TRoundButton(QString::fromUtf8(captions[i]), ventana.get());
      botones[i]->setGeometry(izq[i], 3, anchos[i], 25);
      botones[i]->setBrushColor(kCara);
      botones[i]->setCaptionFont(fuenteDeAltura("Comic Sans MS", -13));
      botones[i]->setGlyph(glifoDePrueba(36, 18));
    }
    ventana->show();
    ventana->activateWindow();
    // Keyboard focus and shortcuts need an active window. If activation fails, the fatal assertion
    // keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
    // Parks the pointer below and to the right of the buttons, which end at x 465 and y 28, so
    // that no button starts out hovered.
    QTest::mouseMove(ventana.get(), QPoint(470, 50));
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> ventana;
  TRoundButton* botones[4] = {};
};

TEST_F(RoundButtonEnVentana, ElRatonEntraYSaleRepintandoAntesDeAvisar) {
  TRoundButton* b = botones[2];  // the first button holds the focus
  // With the focus the frame would be sunken in both states, and the raised and absent frames
  // expected below could not appear.
  ASSERT_FALSE(b->hasFocus());
  ::testing::AssertionResult pintadoAlEntrar = ::testing::AssertionFailure() << "no OnEnter";
  ::testing::AssertionResult pintadoAlSalir = ::testing::AssertionFailure() << "no OnExit";
  // The picture is examined inside the handler, at the moment of the signal; looking afterwards
  // could not tell whether the repaint came before or after it. If the signal never arrives, the
  // initial failure remains.
  QObject::connect(b, &TRoundButton::OnEnter, [&] {
    pintadoAlEntrar = tieneMarco(b->imagen(), Marco::elevado);
    if (pintadoAlEntrar) pintadoAlEntrar = glifoEn(b->imagen(), b->Glyph(), 0, 18, 3);
  });
  QObject::connect(b, &TRoundButton::OnExit, [&] {
    pintadoAlSalir = tieneMarco(b->imagen(), Marco::ninguno);
    if (pintadoAlSalir) pintadoAlSalir = glifoEn(b->imagen(), b->Glyph(), 18, 18, 3);
  });
  QSignalSpy entradas(b, &TRoundButton::OnEnter), salidas(b, &TRoundButton::OnExit);
  QTest::mouseMove(ventana.get(), QPoint(260, 15));
  QApplication::processEvents();
  EXPECT_EQ(entradas.count(), 1);
  EXPECT_TRUE(b->hover());
  EXPECT_TRUE(pintadoAlEntrar);
  // Same x but y 50, below the button, so the pointer leaves it without crossing a neighbour.
  QTest::mouseMove(ventana.get(), QPoint(260, 50));
  QApplication::processEvents();
  EXPECT_EQ(salidas.count(), 1);
  EXPECT_FALSE(b->hover());
  EXPECT_TRUE(pintadoAlSalir);
}

TEST_F(RoundButtonEnVentana, ClicYEspacioDisparanOnClick) {
  TRoundButton* b = botones[1];
  QSignalSpy clics(b, &TRoundButton::OnClick);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, 12));
  EXPECT_EQ(clics.count(), 1);
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Space);
  // The spy accumulates, so 2 means one click from the mouse and one from the space bar.
  EXPECT_EQ(clics.count(), 2);
  // Focused with the mouse elsewhere: sunken frame, grey half, black caption.
  QTest::mouseMove(ventana.get(), QPoint(470, 50));
  QApplication::processEvents();
  ASSERT_TRUE(b->hasFocus());
  // No state is passed here: the picture must reflect the focus that the widget really has.
  b->pinta();
  EXPECT_TRUE(tieneMarco(b->imagen(), Marco::hundido));
  EXPECT_TRUE(glifoEn(b->imagen(), b->Glyph(), 18, 18, 3));
}

TEST_F(RoundButtonEnVentana, AceleradorAltLetraPulsaSuBoton) {
  struct {
    Qt::Key tecla;
    int boton;
  } casos[] = {{Qt::Key_P, 0}, {Qt::Key_D, 1}, {Qt::Key_I, 2}, {Qt::Key_E, 3}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.boton);
    // New spies for each key start their counts at zero. They are held by pointer because a
    // QSignalSpy can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> espias;
    for (TRoundButton* b : botones) espias.push_back(std::make_unique<QSignalSpy>(b, &TRoundButton::OnClick));
    // The key goes to the window rather than to a button, so the shortcut has to find its target
    // by the caption's letter.
    QTest::keyClick(ventana.get(), c.tecla, Qt::AltModifier);
    // The accelerator clicks the button after a short pressed look.
    ASSERT_TRUE(QTest::qWaitFor([&] { return espias[c.boton]->count() == 1; }, 1000));
    // Also checks that the other buttons stayed quiet: Alt+D must leave the counts at 0, 1, 0, 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(espias[i]->count(), i == c.boton ? 1 : 0) << i;
  }
}

// Delivers every repaint already asked for: an update is a posted event, so
// this needs no clock.
void entregaRepintados() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

TEST_F(RoundButtonEnVentana, CambiarBrochaOFuenteRepintaYElGlifoNo) {
  TRoundButton* b = botones[2];
  QApplication::processEvents();
  ASSERT_EQ(px(b->imagen(), 0, 0), kCara.rgb());

  b->setBrushColor(QColor(10, 200, 30));
  entregaRepintados();
  // Pixel 0,0 lies outside the frame and the glyph, so it shows the brush colour in any state.
  EXPECT_EQ(px(b->imagen(), 0, 0), qRgb(10, 200, 30)) << "repainted by itself";

  // A deep copy, so later painting on the button's image cannot alter the reference.
  const QImage antes = b->imagen().copy();
  QImage nuevo(36, 18, QImage::Format_RGB32);
  nuevo.fill(Qt::magenta);
  b->setGlyph(nuevo);
  entregaRepintados();
  EXPECT_EQ(b->imagen(), antes) << "a new glyph waits for the next repaint";
  // Unlike an update, repaint paints before returning, so the new glyph can be checked at once,
  // starting at its first pixel, 9,3.
  b->repaint();
  EXPECT_EQ(px(b->imagen(), 9, 3), qRgb(255, 0, 255));

  b->setFontColor(QColor(0, 0, 200));
  // The font colour is used only under the mouse, so the pointer has to be over the button for the
  // change to be seen.
  QTest::mouseMove(b, QPoint(50, 12));
  entregaRepintados();
  // The face is no longer kCara, so the set also contains the new background; the check therefore
  // asks only that the blue be present.
  EXPECT_TRUE(coloresDelCaption(b->imagen(), 28).count(qRgb(0, 0, 200)));
}

// ---- The toolbar glyphs ------------------------------------------------------

int croma(QRgb c) {
  // Distance between the strongest and weakest channel: 0 for a pure grey, and 218 - 194 = 24 for
  // kCara.
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  return std::max({r, g, b}) - std::min({r, g, b});
}

TEST(GlifosDeLaBarra, IzquierdaEnColorDerechaEnGris) {
  struct {
    const char* recurso;
    QSize tam;
  } glifos[] = {
      {":/controles/glifo_palabras.svg", {36, 17}},
      {":/controles/glifo_datos_alumno.svg", {48, 24}},
      {":/controles/glifo_informacion.svg", {36, 18}},
      {":/controles/glifo_correo.svg", {36, 18}},
  };
  for (const auto& g : glifos) {
    SCOPED_TRACE(g.recurso);
    const QImage img = cargaGlyph(g.recurso, g.tam);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), g.tam);
    // Both pictures sit side by side in one image, so column x on the left is compared with x +
    // mitad on the right.
    const int mitad = g.tam.width() / 2;
    int maxIzq = 0, maxDer = 0, distintos = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < mitad; ++x) {
        maxIzq = std::max(maxIzq, croma(img.pixel(x, y)));
        maxDer = std::max(maxDer, croma(img.pixel(x + mitad, y)));
        distintos += img.pixel(x, y) != img.pixel(x + mitad, y);
      }
    EXPECT_GT(maxIzq, 80) << "the left picture is coloured";
    // The limit is the face colour's own 24 rather than 0, because the face has a slight tint that
    // the right half is allowed to show.
    EXPECT_LE(maxDer, croma(kCara.rgb())) << "the right picture is grey on the face colour";
    // Guards against two halves that are practically the same picture.
    EXPECT_GT(distintos, 20);
  }
  // A resource that does not exist must give a null image, which callers can detect with isNull.
  EXPECT_TRUE(cargaGlyph(":/controles/no_existe.svg", {36, 18}).isNull());
}

}  // namespace

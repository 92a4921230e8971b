// The picture check box: box, frame, picture and marks in pixels, and the
// pressed look and toggling driven by mouse and keyboard.
#include "JCheck.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test palette (EntornoQt): face 192 (the pictures' silver), highlight 255, shadow 128.
const QRgb kSombra = qRgb(128, 128, 128);
const QRgb kLuz = qRgb(255, 255, 255);
const QRgb kFondo = qRgb(250, 240, 200);  // a fixed Color that no frame colour shares
const QRgb kMarca = qRgb(255, 0, 0);

QRgb inversa(QRgb c) { return (~c & 0x00ffffffu) | 0xff000000u; }

class JCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana.resize(200, 100);
    check = new TJCheck(&ventana);
    ventana.show();
    clics = std::make_unique<QSignalSpy>(check, &TJCheck::OnClick);
  }

  // JCheck<n> as the main window has them.
  void comoEnLaVentana() {
    check->setGeometry(8, 16, 33, 33);
    check->setStretchBitMaps(false);
    check->setSizeToBitMap(false);
    check->setCheckType(ctBitMap);
    check->setCheckWidth(1);
    check->setGrayedColor(clGray);
    check->setColor(clBtnHighlight);
    check->setCheckBevelStyle(bvRaised);
    check->setCheckBoxWidth(20);
    check->setCheckBevelWidth(1);
    check->setTextIndentSize(5);
    check->setTransparentColor(clBtnFace);
    check->setCheckColor(clBlack);
    check->setUnCheckedBitMap(hojaSinMarca());
    check->setCheckedBitMap(hojaMarcada());
    check->hide();  // pictures come without a repaint: the window shows them when it appears
    check->show();
  }

  QRgb px(int x, int y) const { return check->imagen().pixel(x, y); }

  QWidget ventana;
  TJCheck* check = nullptr;
  std::unique_ptr<QSignalSpy> clics;
};

struct CasoImagen {
  const char* nombre;
  bool marcada;
  ColorControl transparente;
  bool plataCambiaAlFondo;  // whether the pictures' silver ground shows as Color
  friend void PrintTo(const CasoImagen& c, std::ostream* os) { *os << c.nombre; }
};

class JCheckImagenTest : public JCheckTest, public ::testing::WithParamInterface<CasoImagen> {};

// Height 33, box 20, frame 1: the box is (1, 6)-(21, 26), the picture goes
// unscaled to (2, 7); the box asks for 18 x 18 of a 17 x 17 picture.
TEST_P(JCheckImagenTest, MainWindowBoxHoldsThePictureUnscaled) {
  const CasoImagen& caso = GetParam();
  comoEnLaVentana();
  check->setTransparentColor(caso.transparente);
  check->setChecked(caso.marcada);
  const QImage hoja = caso.marcada ? hojaMarcada() : hojaSinMarca();
  const QRgb plata = qRgb(192, 192, 192);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      QRgb esperado = hoja.pixel(x, y);
      if (esperado == plata && caso.plataCambiaAlFondo) esperado = kLuz;
      ASSERT_EQ(px(2 + x, 7 + y), esperado) << x << "," << y;
    }
  // The 18th column and row of the copy contribute nothing: the box's fill shows.
  EXPECT_EQ(px(19, 15), kLuz);
  EXPECT_EQ(px(10, 24), kLuz);
  // Raised frame: shadow right and bottom, corners top right and bottom left included.
  for (const QPoint p : {QPoint(20, 6), QPoint(20, 15), QPoint(20, 25), QPoint(1, 25), QPoint(10, 25)})
    EXPECT_EQ(px(p.x(), p.y()), kSombra) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(1, 6), QPoint(1, 15), QPoint(10, 6)})
    EXPECT_EQ(px(p.x(), p.y()), kLuz) << p.x() << "," << p.y();
  EXPECT_EQ(px(21, 15), kLuz);
  EXPECT_EQ(px(10, 26), kLuz);
}

INSTANTIATE_TEST_SUITE_P(Hojas, JCheckImagenTest,
                         ::testing::Values(CasoImagen{"SinMarca", false, ColorControl(clBtnFace), true},
                                           CasoImagen{"Marcada", true, ColorControl(clBtnFace), true},
                                           CasoImagen{"TransparenteQueNoEsLaPlata", true,
                                                      ColorControl(QColor(1, 2, 3)), false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoBisel {
  const char* nombre;
  TBevelCut estilo;
  QRgb exteriorPrimero, exteriorSegundo, interior;  // outer ring's two colours, inner ring
  friend void PrintTo(const CasoBisel& c, std::ostream* os) { *os << c.nombre; }
};

class JCheckBiselTest : public JCheckTest, public ::testing::WithParamInterface<CasoBisel> {};

// Box 20 with a frame of 2 on a 33-high control: rings at 1..20 x 6..25 and 2..19 x 7..24.
TEST_P(JCheckBiselTest, FrameRingsByBevelStyle) {
  const CasoBisel& caso = GetParam();
  delete check;  // a new control, so that showing it is its first paint
  check = new TJCheck(&ventana);
  check->setGeometry(0, 0, 60, 33);
  check->setColor(QColor(kFondo));
  check->setCheckType(ctUserDraw);
  check->setCheckBoxWidth(20);
  check->setCheckBevelWidth(2);
  check->setCheckBevelStyle(caso.estilo);
  check->show();
  struct Pixel {
    int x, y;
    QRgb color;
  };
  const Pixel pixeles[] = {
      {1, 15, caso.exteriorPrimero},
      {10, 6, caso.exteriorPrimero},
      {1, 6, caso.exteriorPrimero},
      {20, 15, caso.exteriorSegundo},
      {10, 25, caso.exteriorSegundo},
      {20, 6, caso.exteriorSegundo},
      {1, 25, caso.exteriorSegundo},
      {2, 15, caso.interior},
      {10, 15, kFondo},
      {0, 15, kFondo},
      {21, 15, kFondo},
  };
  for (const Pixel& p : pixeles) EXPECT_EQ(px(p.x, p.y), p.color) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Estilos, JCheckBiselTest,
    ::testing::Values(
        CasoBisel{"Ninguno", bvNone, kFondo, kFondo, kFondo},
        CasoBisel{"Hundido", bvLowered, kSombra, kLuz, kSombra},
        CasoBisel{"Realzado", bvRaised, kLuz, kSombra, kLuz},
        // No frame: the box outline shows, in the canvas's default black pen on the first paint.
        CasoBisel{"Espacio", bvSpace, qRgb(0, 0, 0), qRgb(0, 0, 0), kFondo}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(JCheckTest, WithoutAFrameTheOutlineTakesThePenTheLastPaintLeft) {
  check->setColor(QColor(kFondo));
  check->setCheckBevelStyle(bvSpace);
  check->setCaption("");  // paints again: the pen was left in Color
  EXPECT_EQ(px(1, 10), kFondo);
  EXPECT_EQ(px(12, 10), kFondo);
}

TEST_F(JCheckTest, PressedLookIsABlackOutlineShiftedByOneAndNoFrame) {
  comoEnLaVentana();
  check->setDown(true);
  EXPECT_EQ(check->State(), cbUnchecked);
  EXPECT_EQ(clics->count(), 0);
  auto negroEn = [&](QRect zona) {
    for (int y = zona.top(); y <= zona.bottom(); ++y)
      for (int x = zona.left(); x <= zona.right(); ++x)
        if (px(x, y) == qRgb(0, 0, 0)) return true;
    return false;
  };
  // The 2-pixel outline of (2, 7)-(22, 27), wherever Qt puts its second pixel.
  EXPECT_TRUE(negroEn(rectExcl(1, 16, 4, 17)));
  EXPECT_TRUE(negroEn(rectExcl(20, 16, 23, 17)));
  EXPECT_TRUE(negroEn(rectExcl(10, 6, 11, 9)));
  EXPECT_TRUE(negroEn(rectExcl(10, 25, 11, 28)));
  const QRect hoja = rectExcl(2, 7, 19, 24);   // the picture has gray lines of its own
  for (int y = 0; y < check->height(); ++y) {  // no frame
    for (int x = 0; x < check->width(); ++x) {
      if (!hoja.contains(x, y)) {
        ASSERT_NE(px(x, y), kSombra) << x << "," << y;
      }
    }
  }
  check->setDown(false);
  EXPECT_EQ(px(20, 15), kSombra);
}

TEST_F(JCheckTest, GrayedBoxIsFilledAndReadsAsUncheckedUntilClicked) {
  comoEnLaVentana();
  check->setGrayedColor(QColor(0, 128, 0));
  check->setState(cbGrayed);
  EXPECT_EQ(clics->count(), 1);
  EXPECT_FALSE(check->Checked());
  // (L + 1, T + 1)-(R + 1, Bt + 1) = (2, 7)-(22, 27), outlined in the frame's shadow colour.
  EXPECT_EQ(px(10, 15), qRgb(0, 128, 0));
  EXPECT_EQ(px(2, 15), kSombra);
  EXPECT_EQ(px(21, 15), kSombra);
  EXPECT_EQ(px(10, 26), kSombra);
  QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(check->State(), cbChecked);
  EXPECT_EQ(clics->count(), 2);
}

struct CasoMarca {
  const char* nombre;
  TCheckType tipo;
  std::vector<QPoint> con, sin;  // pixels that are, and are not, in the mark's colour
  friend void PrintTo(const CasoMarca& c, std::ostream* os) { *os << c.nombre; }
};

class JCheckMarcaTest : public JCheckTest, public ::testing::WithParamInterface<CasoMarca> {};

// Box 12 with frame 1 on a 20-high control (as created): the box is (1, 4)-(13, 16);
// x1 = 3, x2 = 11, yTop = 6, yMid = 12, yBot = 14. Lines leave out their end point.
TEST_P(JCheckMarcaTest, MarksFollowTheirCorners) {
  const CasoMarca& caso = GetParam();
  check->setColor(QColor(kFondo));
  check->setCheckColor(QColor(kMarca));
  check->setCheckType(caso.tipo);
  check->setChecked(true);
  for (const QPoint p : caso.con) EXPECT_EQ(px(p.x(), p.y()), kMarca) << p.x() << "," << p.y();
  for (const QPoint p : caso.sin) EXPECT_NE(px(p.x(), p.y()), kMarca) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    Marcas, JCheckMarcaTest,
    ::testing::Values(
        CasoMarca{"Tick", ctCheckMark, {{3, 12}, {3, 13}, {3, 14}, {4, 13}, {10, 7}}, {{3, 11}, {11, 6}}},
        CasoMarca{"Cruz", ctCross, {{3, 6}, {10, 13}, {11, 6}, {4, 13}}, {{11, 14}, {3, 14}}},
        CasoMarca{"TickEnV", ctVCheckMark, {{4, 12}, {4, 13}, {4, 14}}, {{3, 12}, {11, 6}, {3, 14}, {5, 14}}},
        CasoMarca{"DibujoPropio", ctUserDraw, {}, {{3, 12}, {3, 14}, {3, 6}, {11, 6}, {4, 13}, {7, 10}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The V's lowest point is (R - bw) x 0.3 from the control's left edge, rounded
// to the nearest whole number, halves to even.
TEST_F(JCheckTest, VTickLowestPointRoundsHalvesToEven) {
  check->resize(60, 40);
  check->setColor(QColor(kFondo));
  check->setCheckColor(QColor(kMarca));
  check->setCheckType(ctVCheckMark);
  check->setChecked(true);
  const struct {
    int caja;
    int xV;
  } casos[] = {
      {12, 4},  // 3.6
      {13, 4},  // 3.9
      {15, 4},  // 4.5, down to even
      {16, 5},  // 4.8
      {25, 8},  // 7.5, up to even
  };
  for (const auto& c : casos) {
    check->setCheckBoxWidth(quint16(c.caja));
    int yMasBaja = -1;
    std::vector<int> xs;
    for (int y = 0; y < check->height(); ++y)
      for (int x = 0; x < check->width(); ++x)
        if (px(x, y) == kMarca) {
          if (y > yMasBaja) xs.clear();
          yMasBaja = y;
          xs.push_back(x);
        }
    const int bt = 40 / 2 - c.caja / 2 + c.caja;
    EXPECT_EQ(yMasBaja, bt - 2) << "box " << c.caja;
    EXPECT_EQ(xs, std::vector<int>{c.xV}) << "box " << c.caja;
  }
}

TEST_F(JCheckTest, ABoxTallerThanTheControlShowsNoMark) {
  check->setColor(QColor(kFondo));
  check->setCheckColor(QColor(kMarca));
  check->setCheckBoxWidth(30);  // on a 20-high control the box's top is at -5
  check->setChecked(true);
  for (int y = 0; y < check->height(); ++y)
    for (int x = 0; x < check->width(); ++x) ASSERT_NE(px(x, y), kMarca) << x << "," << y;
}

// Mouse and keyboard, step by step, with the pressed look after each step.
struct Paso {
  enum Tipo { pulsa, mueve, suelta, teclaAbajo, teclaArriba, teclaArribaRepetida } tipo;
  int x = 10, y = 10;  // mouse position, or the key
  Qt::MouseButton boton = Qt::LeftButton;
  bool abajo = false;  // Down after the step
};

struct CasoSecuencia {
  const char* nombre;
  std::vector<Paso> pasos;
  bool marcada;
  friend void PrintTo(const CasoSecuencia& c, std::ostream* os) { *os << c.nombre; }
};

class JCheckSecuenciaTest : public JCheckTest, public ::testing::WithParamInterface<CasoSecuencia> {};

TEST_P(JCheckSecuenciaTest, PressedLookFollowsThePointerAndToggles) {
  const CasoSecuencia& caso = GetParam();
  comoEnLaVentana();
  for (size_t i = 0; i < caso.pasos.size(); ++i) {
    const Paso& p = caso.pasos[i];
    const QPoint en(p.x, p.y);
    switch (p.tipo) {
      case Paso::pulsa:
        QTest::mousePress(check, p.boton, Qt::NoModifier, en);
        break;
      case Paso::mueve:
        QTest::mouseMove(check, en);
        break;
      case Paso::suelta:
        QTest::mouseRelease(check, p.boton, Qt::NoModifier, en);
        break;
      case Paso::teclaAbajo:
        QTest::keyPress(check, Qt::Key(p.x));
        break;
      case Paso::teclaArriba:
        QTest::keyRelease(check, Qt::Key(p.x));
        break;
      case Paso::teclaArribaRepetida: {
        QKeyEvent e(QEvent::KeyRelease, p.x, Qt::NoModifier, " ", true);
        QApplication::sendEvent(check, &e);
        break;
      }
    }
    EXPECT_EQ(check->Down(), p.abajo) << "after step " << i;
  }
  EXPECT_EQ(check->Checked(), caso.marcada);
  EXPECT_EQ(clics->count(), caso.marcada ? 1 : 0);
}

using P = Paso;
INSTANTIATE_TEST_SUITE_P(
    Secuencias, JCheckSecuenciaTest,
    ::testing::Values(
        CasoSecuencia{"PulsarYSoltarDentro", {{P::pulsa, 10, 10, Qt::LeftButton, true}, {P::suelta}}, true},
        CasoSecuencia{"SalirYSoltarFuera",
                      {{P::pulsa, 10, 10, Qt::LeftButton, true}, {P::mueve, 50, 10}, {P::suelta, 50, 10}},
                      false},
        CasoSecuencia{"SalirYVolverAntesDeSoltar",
                      {{P::pulsa, 10, 10, Qt::LeftButton, true},
                       {P::mueve, 10, 60},
                       {P::mueve, 12, 12, Qt::LeftButton, true},
                       {P::suelta, 12, 12}},
                      true},
        CasoSecuencia{
            "SoltarEnXIgualAlAncho", {{P::pulsa, 10, 10, Qt::LeftButton, true}, {P::suelta, 33, 10}}, true},
        CasoSecuencia{
            "SoltarEnYIgualAlAlto", {{P::pulsa, 10, 10, Qt::LeftButton, true}, {P::suelta, 10, 33}}, true},
        CasoSecuencia{"SoltarUnPixelMasAllaDelAncho",
                      {{P::pulsa, 10, 10, Qt::LeftButton, true}, {P::mueve, 34, 10}, {P::suelta, 34, 10}},
                      false},
        CasoSecuencia{"BotonDerecho",
                      {{P::pulsa, 10, 10, Qt::RightButton, true}, {P::suelta, 10, 10, Qt::RightButton}},
                      true},
        CasoSecuencia{
            "Espacio",
            {{P::teclaAbajo, Qt::Key_Space, 0, Qt::NoButton, true}, {P::teclaArriba, Qt::Key_Space}},
            true},
        CasoSecuencia{"OtraTecla", {{P::teclaAbajo, Qt::Key_A}, {P::teclaArriba, Qt::Key_A}}, false},
        CasoSecuencia{"EspacioMantenidoSoloCambiaAlSoltar",
                      {{P::teclaAbajo, Qt::Key_Space, 0, Qt::NoButton, true},
                       {P::teclaArribaRepetida, Qt::Key_Space, 0, Qt::NoButton, true},
                       {P::teclaAbajo, Qt::Key_Space, 0, Qt::NoButton, true},
                       {P::teclaArriba, Qt::Key_Space}},
                      true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(JCheckTest, WritingCheckedFiresOnClickOnlyOnAChange) {
  check->setChecked(true);
  EXPECT_EQ(check->State(), cbChecked);
  EXPECT_EQ(clics->count(), 1);
  check->setChecked(true);
  EXPECT_EQ(clics->count(), 1);
  check->setState(cbGrayed);
  EXPECT_FALSE(check->Checked());
  check->toggle();
  EXPECT_EQ(check->State(), cbChecked);
  check->toggle();
  EXPECT_EQ(check->State(), cbUnchecked);
  EXPECT_EQ(clics->count(), 4);
}

TEST_F(JCheckTest, SizeToBitMapTakesThePictureHeightPlusTheFrame) {
  const struct {
    int altoImagen;
    quint16 marco;
    quint16 caja;
  } casos[] = {{17, 1, 19}, {0, 1, 2}, {17, 3, 23}};
  for (const auto& c : casos) {
    TJCheck otro(&ventana);
    otro.setCheckBevelWidth(c.marco);
    otro.setCheckedBitMap(c.altoImagen ? hojaMarcada() : QImage());
    otro.setSizeToBitMap(true);
    EXPECT_EQ(otro.CheckBoxWidth(), c.caja) << c.altoImagen << " " << c.marco;
  }
  // Already on: a new picture resizes the box.
  TJCheck otro(&ventana);
  otro.setSizeToBitMap(true);
  EXPECT_EQ(otro.CheckBoxWidth(), 2);
  otro.setCheckedBitMap(hojaMarcada());
  EXPECT_EQ(otro.CheckBoxWidth(), 19);
}

TEST_F(JCheckTest, CaptionIsCutTo255Characters) {
  check->setCaption(QString(300, 'a'));
  EXPECT_EQ(check->Caption(), QString(255, 'a'));
}

// The caption starts at R + TextIndentSize and H div 2 + (font height) div 2 - 1;
// the focus mark is the dotted frame (X - 1, Y)-(X + TW + 2, Y + TH + 1).
TEST_F(JCheckTest, CaptionAndFocusMarkGoWhereTheBoxAndFontSay) {
  comoEnLaVentana();
  check->resize(98, 33);
  check->setColor(QColor(kFondo));
  check->setFont(fuenteDeAltura("DejaVu Sans", -11));
  check->setCaption("Sí");
  const int x = 21 + 5, y = 33 / 2 + (-11) / 2 - 1;  // 26, 10
  QImage ref(98, 33, QImage::Format_RGB32);
  ref.fill(kFondo);
  Lienzo lienzo(ref);
  lienzo.fuente = check->font();
  lienzo.pincel = Pincel{QColor(kFondo), EstiloPincel::solido};
  lienzo.escribe(x, y, "Sí");
  const QSize ext = lienzo.extensionTexto("Sí");
  const QRect f = rectExcl(x - 1, y, x + ext.width() + 2, y + ext.height() + 1);
  lienzo.contorno(f);  // the focus mark's place is wiped in Color on every paint
  const QRect zonaTitulo = rectExcl(23, 0, 98, 33);
  for (int yy = zonaTitulo.top(); yy <= zonaTitulo.bottom(); ++yy)
    for (int xx = zonaTitulo.left(); xx <= zonaTitulo.right(); ++xx)
      ASSERT_EQ(px(xx, yy), ref.pixel(xx, yy)) << xx << "," << yy;

  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  QTest::mousePress(check, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(check, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  EXPECT_TRUE(check->HasFocus());
  auto borde = [&](auto comprueba) {
    for (int xx = f.left(); xx <= f.right(); ++xx) {
      comprueba(xx, f.top());
      comprueba(xx, f.bottom());
    }
    for (int yy = f.top(); yy <= f.bottom(); ++yy) {
      comprueba(f.left(), yy);
      comprueba(f.right(), yy);
    }
  };
  borde([&](int xx, int yy) {
    const QRgb esperado = (xx + yy) % 2 == 0 ? inversa(kFondo) : kFondo;
    EXPECT_EQ(px(xx, yy), esperado) << xx << "," << yy;
  });
  check->clearFocus();
  EXPECT_FALSE(check->HasFocus());
  borde([&](int xx, int yy) { EXPECT_EQ(px(xx, yy), kFondo) << xx << "," << yy; });
}

TEST_F(JCheckTest, ADisabledBoxLooksTheSame) {
  comoEnLaVentana();
  check->resize(98, 33);
  check->setCaption("Palabra");
  check->setChecked(true);
  const QImage activa = check->imagen().copy();
  check->setEnabled(false);
  EXPECT_EQ(check->imagen(), activa);
}

TEST_F(JCheckTest, TabStopIsOffUntilSet) {
  EXPECT_FALSE(check->TabStop());
  EXPECT_EQ(check->focusPolicy(), Qt::ClickFocus);
  check->setTabStop(true);
  EXPECT_EQ(check->focusPolicy(), Qt::StrongFocus);
}

TEST(JCheckImagenes, TheTickedSheetIsTheSheetWithRedInItsLowerRightPart) {
  const QImage hoja = hojaSinMarca(), marcada = hojaMarcada();
  ASSERT_EQ(hoja.size(), QSize(17, 17));
  ASSERT_EQ(marcada.size(), QSize(17, 17));
  EXPECT_EQ(hoja.pixel(0, 0), qRgb(192, 192, 192));
  EXPECT_EQ(hoja.pixel(5, 10), qRgb(255, 255, 255));
  int rojos = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      if (marcada.pixel(x, y) == hoja.pixel(x, y)) continue;
      EXPECT_EQ(marcada.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
      EXPECT_GE(x, 6);
      EXPECT_GE(y, 6);
      ++rojos;
    }
  EXPECT_GT(rojos, 10);
}

}  // namespace

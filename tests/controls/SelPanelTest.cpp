// The word panel: its geometry in pixels, and what the pointer does to it.
#include "JLSelPanel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kAncho = 249;
constexpr int kAltoFila = 32;
const QRgb kFondo = qRgb(200, 220, 240);  // a plain background, so every other pixel means something
const QRgb kGris = qRgb(128, 128, 128);
const QRgb kBlanco = qRgb(255, 255, 255);

QRgb inversa(QRgb c) { return (~c & 0x00ffffffu) | 0xff000000u; }

// Cell k of the test strip: a block of its own colour at columns 5..19 and
// rows 5..20 of the cell, white around it.
QRgb colorCelda(int k) { return qRgb(20 + 15 * k, 90, 255 - 12 * k); }

QImage tiraDeBloques(int celdas, int anchoCelda = 25) {
  QImage tira(celdas * anchoCelda, 28, QImage::Format_RGB32);
  tira.fill(kBlanco);
  for (int k = 0; k < celdas; ++k)
    for (int y = 5; y <= 20; ++y)
      for (int x = 5; x <= 19; ++x) tira.setPixel(k * anchoCelda + x, y, colorCelda(k));
  return tira;
}

QImage fondoLiso() {
  QImage fondo(300, 800, QImage::Format_RGB32);
  fondo.fill(kFondo);
  return fondo;
}

QStringList palabras(int n) {
  static const char* const lista[] = {"casa",       "perros",  "deshacer", "panadero",  "niñas",
                                      "cantábamos", "libros",  "flores",   "increíble", "gatito",
                                      "árboles",    "rehacer", "lápices",  "mesita"};
  QStringList filas;
  for (int i = 0; i < n; ++i) filas << QString::fromUtf8(lista[i % 14]);
  return filas;
}

// Bounding box of the pixels of `img` inside `zona` for which `cuenta` holds.
template <typename F>
QRect cajaDe(const QImage& img, const QRect& zona, F cuenta) {
  QRect caja;
  for (int y = zona.top(); y <= zona.bottom(); ++y)
    for (int x = zona.left(); x <= zona.right(); ++x)
      if (cuenta(img.pixel(x, y))) caja |= QRect(x, y, 1, 1);
  return caja;
}

// Where a text lands when written with its cell's top-left at (x, y) in the
// panel's font on the plain background, clipped to `recorte`.
QRect cajaTextoEsperada(const QFont& fuente, int x, int y, const QString& texto, const QRect& recorte) {
  QImage ref(kAncho, 14 * kAltoFila, QImage::Format_RGB32);
  ref.fill(kFondo);
  Lienzo lienzo(ref);
  lienzo.fuente = fuente;
  lienzo.pincel.estilo = EstiloPincel::claro;
  lienzo.escribeRecortado(recorte, x, y, texto);
  return cajaDe(ref, ref.rect(), [](QRgb p) { return p != kFondo; });
}

// The main window's panel, on a plain background and a strip of coloured blocks.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana.resize(400, 500);
    panel = new TSelPanel(&ventana);
    panel->setGeometry(48, 17, kAncho, 448);
    panel->setFont(fuenteDeAltura("Comic Sans MS", -16));
    panel->setXP(true);
    panel->setBitmap(fondoLiso());
    panel->setIcoBMP(tiraDeBloques(14));
    panel->setStringListValues(palabras(14));
    ventana.show();
    panel->show();
    anota();
  }

  void anota() {
    QObject::connect(panel, &TSelPanel::OnChange, [this](TSelPanel* s, const QString& v, int i) {
      EXPECT_EQ(s, panel);
      registro.push_back("OnChange(" + v.toStdString() + "," + std::to_string(i) + ")");
    });
    QObject::connect(panel, &TSelPanel::OnMouseDown, [this](TSelPanel* s) {
      EXPECT_EQ(s, panel);
      registro.push_back("OnMouseDown");
    });
    QObject::connect(panel, &TSelPanel::OnEnter, [this](TSelPanel*) { registro.push_back("OnEnter"); });
    QObject::connect(panel, &TSelPanel::OnExit, [this](TSelPanel*) { registro.push_back("OnExit"); });
  }

  void mueve(int y, Qt::MouseButtons botones = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(100, y), panel->mapToGlobal(QPointF(100, y)), Qt::NoButton,
                  botones, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
  }
  void entra() {
    QEnterEvent e(QPointF(100, 5), QPointF(148, 22), panel->mapToGlobal(QPointF(100, 5)));
    QApplication::sendEvent(panel, &e);
  }
  void sale() {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(panel, &e);
  }
  void pulsa(int fila, Qt::MouseButton boton = Qt::LeftButton) {
    const QPoint p(100, fila * kAltoFila + 16);
    QTest::mousePress(panel, boton, Qt::NoModifier, p);
    QTest::mouseRelease(panel, boton, Qt::NoModifier, p);
  }

  QRgb px(int x, int y) const { return panel->imagen().pixel(x, y); }

  QWidget ventana;
  TSelPanel* panel = nullptr;
  std::vector<std::string> registro;
};

TEST_F(PanelTest, FourteenRowsOfSixteenPixelCharactersMakeThePanel448High) {
  EXPECT_EQ(panel->height(), 448);
  EXPECT_EQ(panel->RowCount(), 14);
  EXPECT_EQ(panel->imagen().size(), QSize(kAncho, 448));
}

TEST_F(PanelTest, RowTextsStartAt29AndThreePixelsBelowTheRowTop) {
  mueve(13 * kAltoFila);  // keep the highlight away from the rows we look at
  const QRect recorte = rectExcl(2, 2, kAncho, 448);
  for (int fila : {0, 5}) {
    SCOPED_TRACE(fila);
    const int arriba = fila == 0 ? 1 : fila * kAltoFila;
    const QRect zona = rectExcl(22, fila * kAltoFila + 1, kAncho - 1, (fila + 1) * kAltoFila);
    const QRect esperada =
        cajaTextoEsperada(panel->Font(), 29, arriba + 3, panel->StringListValues()[fila], recorte);
    ASSERT_TRUE(esperada.isValid());
    EXPECT_EQ(cajaDe(panel->imagen(), zona, [](QRgb p) { return p != kFondo; }), esperada);
  }
}

TEST_F(PanelTest, HoveredRowFiveIsTheInvertedBandWithItsTextOnePixelHigher) {
  mueve(170);
  ASSERT_EQ(panel->HoverTop(), 160);
  const QRgb fondoInvertido = inversa(kFondo);
  // The band (2, 162)-(W - 2, 190), and the pixels just outside it.
  EXPECT_EQ(px(2, 162), fondoInvertido);
  EXPECT_EQ(px(kAncho - 3, 189), fondoInvertido);
  EXPECT_EQ(px(kAncho - 3, 161), kFondo);
  EXPECT_EQ(px(kAncho - 3, 190), kFondo);
  EXPECT_EQ(px(1, 175), kFondo);
  EXPECT_EQ(px(kAncho - 2, 175), kFondo);
  EXPECT_EQ(px(kAncho - 1, 175), kGris);  // the frame is untouched
  // The text, black turned white, written at (29, 162).
  const QRect zona = rectExcl(22, 162, kAncho - 2, 190);
  const QRect esperada =
      cajaTextoEsperada(panel->Font(), 29, 162, panel->StringListValues()[5], rectExcl(0, 0, kAncho, 448))
          .intersected(zona);
  EXPECT_EQ(cajaDe(panel->imagen(), zona, [&](QRgb p) { return p != fondoInvertido; }), esperada);
}

// Icons: cell i of the strip goes into the background at (2, T(i)); the
// hovered row's icon goes on the panel at (1, HoverTop) in its own colours.
// A test block sits at columns 5..19 of its cell and from row 5 down, so from
// the background it lands at x 6.., y T + 5..; on the hovered row at the same place.
TEST_F(PanelTest, IconsOfRowZeroAndRowFiveLandWhereTheRowTopsSay) {
  mueve(170);
  // Row 0, not hovered: top 1, so its block starts at y 6.
  EXPECT_EQ(px(6, 6), colorCelda(0));
  EXPECT_EQ(px(5, 6), kFondo);
  EXPECT_EQ(px(6, 5), kFondo);
  // Row 5, hovered: its icon in normal colours over the inverted band.
  EXPECT_EQ(px(6, 165), colorCelda(5));
  EXPECT_EQ(px(13, 172), colorCelda(5));
  EXPECT_EQ(px(5, 172), inversa(kFondo));
  EXPECT_EQ(px(6, 164), inversa(kFondo));

  // Row 0 hovered: its icon lands one pixel above the inverted copy of the
  // background's icon, whose last row shows below it.
  mueve(10);
  ASSERT_EQ(panel->HoverTop(), 0);
  EXPECT_EQ(px(6, 5), colorCelda(0));
  EXPECT_EQ(px(13, 20), colorCelda(0));
  EXPECT_EQ(px(13, 21), inversa(colorCelda(0)));
}

// One bullet per row at the row's start, whatever the number of rows: the
// strip is always cut into fourteen cells and row i shows cell i (a strip cut
// by the row count would spread several bullets over a short list's words).
TEST_F(PanelTest, EveryRowShowsOneFourteenthOfTheStripWhateverTheRowCount) {
  auto colorColumna = [](int x) { return qRgb(x & 0xff, 40 + (x >> 8) * 100, 7); };
  QImage tira(350, 28, QImage::Format_RGB32);
  for (int x = 0; x < 350; ++x)
    for (int y = 0; y < 28; ++y) tira.setPixel(x, y, colorColumna(x));
  for (int filas : {6, 10, 14}) {
    SCOPED_TRACE(filas);
    panel->setBitmap(fondoLiso());
    panel->setIcoBMP(tira);
    panel->setStringListValues(QStringList(filas, QString()));
    mueve(5);  // row 0 highlighted; the other rows show their icons as drawn into the background
    panel->Invalidate();
    ASSERT_EQ(panel->height(), filas * kAltoFila);
    for (int i = 1; i < filas; ++i) {
      SCOPED_TRACE(i);
      const int y = i * kAltoFila + 10;
      for (int dx : {0, 12, 23}) EXPECT_EQ(px(2 + dx, y), colorColumna(1 + 25 * i + dx));
      EXPECT_EQ(px(2 + 25, y), kFondo);  // the cell ends there
    }
  }
  // The last cell's source reaches one column past the strip: that column adds nothing.
  EXPECT_EQ(px(2 + 24, 13 * kAltoFila + 10), kFondo);
}

struct CasoBisel {
  const char* nombre;
  bool activa;
  QRgb claro, oscuro;
  friend void PrintTo(const CasoBisel& c, std::ostream* os) { *os << c.nombre; }
};

class PanelBiselTest : public PanelTest, public ::testing::WithParamInterface<CasoBisel> {};

// Row 3 (top 96, bottom 128) without the XP frame: a light top edge, two light
// columns at the left, two dark columns at the right, a dark bottom edge.
TEST_P(PanelBiselTest, RowBevelsFollowActiva) {
  const CasoBisel& caso = GetParam();
  panel->setXP(false);
  panel->setActiva(caso.activa);
  panel->Invalidate();
  const int t = 96, b = 128, w = kAncho;
  struct Pixel {
    int x, y;
    QRgb color;
  };
  const Pixel pixeles[] = {
      {5, t, caso.claro},           {w - 2, t, caso.claro},
      {w - 1, t, caso.oscuro},      {1, t + 10, caso.claro},
      {2, t + 10, caso.claro},      {3, t + 10, kFondo},
      {w - 1, t + 10, caso.oscuro}, {w - 2, t + 10, caso.oscuro},
      {w - 3, t + 10, kFondo},      {1, b - 1, caso.oscuro},
      {200, b - 1, caso.oscuro},    {200, b - 2, kFondo},
      {0, t + 10, kFondo},          {100, 0, kFondo},  // no frame, and row 0 starts at 1
  };
  for (const Pixel& p : pixeles) {
    SCOPED_TRACE(QString("(%1, %2)").arg(p.x).arg(p.y).toStdString());
    EXPECT_EQ(px(p.x, p.y), p.color);
  }
}

INSTANTIATE_TEST_SUITE_P(Biseles, PanelBiselTest,
                         ::testing::Values(CasoBisel{"Inactiva", false, kBlanco, kGris},
                                           CasoBisel{"Activa", true, kGris, kBlanco}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(PanelTest, XpFrameIsOneGrayOutlineAndCoversTextsOfEveryRowButTheLast) {
  const QString bloques(40, QChar(0x2588));  // full blocks, wider than the panel
  QStringList filas = palabras(14);
  filas[1] = bloques;
  filas[13] = bloques;
  panel->setStringListValues(filas);
  mueve(6 * kAltoFila);
  panel->Invalidate();
  for (const QPoint p : {QPoint(0, 100), QPoint(kAncho - 1, 100), QPoint(100, 0), QPoint(100, 447)})
    EXPECT_EQ(px(p.x(), p.y()), kGris) << p.x() << "," << p.y();
  EXPECT_EQ(px(1, 96), kFondo);  // no row bevels
  auto columnaDerecha = [&](int fila) {
    return cajaDe(panel->imagen(), rectExcl(kAncho - 1, fila * kAltoFila, kAncho, (fila + 1) * kAltoFila),
                  [](QRgb p) { return p != kGris; });
  };
  EXPECT_FALSE(columnaDerecha(1).isValid());
  EXPECT_TRUE(columnaDerecha(13).isValid());
}

// Hover positions: the top of the row under the pointer, computed as
// H x (Y div RowH) div RowCount with truncating division.
TEST_F(PanelTest, HoverTopIsTheTopOfTheRowUnderThePointer) {
  const struct {
    int y;
    int arriba;
  } casos[] = {
      {0, 0},     {31, 0},    {32, 32},
      {170, 160}, {447, 416}, {-5, 0},  // a captured pointer just above the panel still divides to row 0
      {-40, -32},                       // further up: no row
      {460, 448},                       // below the last row: no row
  };
  for (const auto& c : casos) {
    mueve(c.y, Qt::LeftButton);
    EXPECT_EQ(panel->HoverTop(), c.arriba) << "y = " << c.y;
  }
  // Outside the rows nothing is highlighted: every band shows the plain background.
  for (int fila = 0; fila < 14; ++fila) EXPECT_EQ(px(kAncho - 3, fila * kAltoFila + 10), kFondo) << fila;
}

struct CasoPulsacion {
  const char* nombre;
  QStringList filas;
  std::vector<int> pulsadas;  // rows pressed one after another after entering
  QString resp;
  int respIndex;
  std::vector<std::string> registro;
  friend void PrintTo(const CasoPulsacion& c, std::ostream* os) { *os << c.nombre; }
};

class PanelPulsacionTest : public PanelTest, public ::testing::WithParamInterface<CasoPulsacion> {};

TEST_P(PanelPulsacionTest, PressesSetRespAndFireOnChangeThenOnMouseDown) {
  const CasoPulsacion& caso = GetParam();
  panel->setStringListValues(caso.filas);
  panel->Invalidate();
  entra();
  registro.clear();
  for (int fila : caso.pulsadas) pulsa(fila);
  EXPECT_EQ(panel->Resp(), caso.resp);
  EXPECT_EQ(panel->RespIndex(), caso.respIndex);
  EXPECT_EQ(registro, caso.registro);
}

INSTANTIATE_TEST_SUITE_P(
    Filas, PanelPulsacionTest,
    ::testing::Values(
        CasoPulsacion{"FilaTres", palabras(14), {3}, "panadero", 4, {"OnChange(panadero,4)", "OnMouseDown"}},
        CasoPulsacion{"LaMismaFilaDosVeces",
                      palabras(14),
                      {3, 3},
                      "panadero",
                      4,
                      {"OnChange(panadero,4)", "OnMouseDown", "OnChange(panadero,4)", "OnMouseDown"}},
        CasoPulsacion{
            "FilaVaciaTrasEntrar", {"casa", "", "flores"}, {1}, "", 0, {"OnChange(,0)", "OnMouseDown"}},
        CasoPulsacion{"DosFilasIgualesGuardanLaPrimera",
                      {"sal", "mar", "sal"},
                      {0, 2},
                      "sal",
                      1,
                      {"OnChange(sal,1)", "OnMouseDown", "OnChange(sal,1)", "OnMouseDown"}},
        CasoPulsacion{"OtraFilaCambiaLaEleccion",
                      palabras(14),
                      {0, 13},
                      "mesita",
                      14,
                      {"OnChange(casa,1)", "OnMouseDown", "OnChange(mesita,14)", "OnMouseDown"}},
        CasoPulsacion{"SinFilasNoPasaNada", {}, {0}, "", 0, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(PanelTest, LeavingFiresOnChangeWithTheLastChoiceAndEnteringClearsIt) {
  entra();
  pulsa(2, Qt::RightButton);  // any button chooses
  registro.clear();
  sale();
  EXPECT_EQ(registro, (std::vector<std::string>{"OnChange(deshacer,3)", "OnExit"}));
  EXPECT_EQ(panel->Resp(), "deshacer");  // the choice survives leaving and hiding
  panel->hide();
  EXPECT_EQ(panel->RespIndex(), 3);
  panel->show();
  registro.clear();
  entra();
  EXPECT_EQ(registro, (std::vector<std::string>{"OnEnter"}));
  EXPECT_EQ(panel->Resp(), "");
  EXPECT_EQ(panel->RespIndex(), 0);
}

TEST_F(PanelTest, ADisabledPanelIgnoresEntryAndExitButResetsItsCursor) {
  entra();
  pulsa(4);
  panel->setCursor(Qt::PointingHandCursor);
  panel->setEnabled(false);
  registro.clear();
  entra();
  sale();
  EXPECT_TRUE(registro.empty());
  EXPECT_EQ(panel->Resp(), "niñas");
  EXPECT_EQ(panel->RespIndex(), 5);
  EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PanelTest, ListChangesInPlaceShowAtTheNextPaint) {
  panel->setStringListValues(palabras(5));
  EXPECT_EQ(panel->RowCount(), 5);  // assignment counts at once
  panel->Invalidate();
  EXPECT_EQ(panel->height(), 5 * kAltoFila);

  panel->borraFilas();
  for (const QString& s : palabras(7)) panel->anadeFila(s);
  EXPECT_EQ(panel->RowCount(), 5);
  EXPECT_EQ(panel->height(), 5 * kAltoFila);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->RowCount(), 7);
  EXPECT_EQ(panel->height(), 7 * kAltoFila);
}

// Rows added while the panel is hidden are drawn by the paint of being shown,
// once: the repaint they asked for finds nothing left to draw. A row added
// after that paint still shows at the next turn of the event loop.
TEST_F(PanelTest, RowsAddedWhileHiddenArePaintedOnceWhenShown) {
  panel->hide();
  panel->borraFilas();
  for (const QString& s : palabras(7)) panel->anadeFila(s);
  const quint64 antes = panel->pinturasEnteras();
  panel->show();
  EXPECT_EQ(panel->pinturasEnteras(), antes + 1);
  EXPECT_EQ(panel->RowCount(), 7);
  EXPECT_EQ(panel->height(), 7 * kAltoFila);
  const QImage mostrada = panel->imagen().copy();
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->pinturasEnteras(), antes + 1) << "a second whole paint of the same rows";
  EXPECT_TRUE(panel->imagen() == mostrada);

  panel->anadeFila(QStringLiteral("octava"));
  EXPECT_EQ(panel->RowCount(), 7);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->pinturasEnteras(), antes + 2);
  EXPECT_EQ(panel->RowCount(), 8);
  EXPECT_EQ(panel->height(), 8 * kAltoFila);
}

TEST_F(PanelTest, APanelWithoutRowsHasNoHeightAndIgnoresThePointer) {
  panel->setStringListValues({});
  panel->Invalidate();
  EXPECT_EQ(panel->height(), 0);
  EXPECT_EQ(panel->RowCount(), 0);
  mueve(40);
  EXPECT_EQ(panel->HoverTop(), 0);
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(panel, &e);
  EXPECT_TRUE(registro.empty());
}

TEST_F(PanelTest, RepeatedPaintsLeaveTheBackgroundAndItsIconsAsTheyAre) {
  const QImage despuesDeUna = panel->Bitmap();
  panel->Invalidate();
  panel->Invalidate();
  EXPECT_EQ(panel->Bitmap(), despuesDeUna);
  EXPECT_EQ(despuesDeUna.pixel(6, 6), colorCelda(0));  // the icons went into the background
}

// Moving the highlight redraws only the rows concerned; the picture must be
// the one a whole paint gives for the same highlight, whatever the way there.
TEST_F(PanelTest, MovingTheHighlightGivesTheSamePictureAsAWholePaint) {
  for (bool xp : {true, false}) {
    panel->setXP(xp);
    panel->setBitmap(fondoPanelPalabras());
    panel->setIcoBMP(iconosPanelPalabras());
    panel->Invalidate();
    // Rows visited again reuse what was drawn for them the first time.
    const std::vector<int> recorrido{170, 10, 170, 447, 10, -40, 170, 40, 460, 300, 0, 300, 447};
    std::vector<QImage> movidas;
    for (int y : recorrido) {
      mueve(y, Qt::LeftButton);
      movidas.push_back(panel->imagen().copy());
    }
    for (size_t i = 0; i < recorrido.size(); ++i) {
      mueve(recorrido[i], Qt::LeftButton);
      panel->Invalidate();
      ASSERT_EQ(movidas[i], panel->imagen()) << "XP " << xp << ", step " << i;
    }
    // A change of the rows in between is painted in full.
    QStringList filas = palabras(14);
    filas[5] = "otra palabra";
    panel->setStringListValues(filas);
    mueve(5 * kAltoFila);
    const QImage movida = panel->imagen().copy();
    panel->Invalidate();
    EXPECT_EQ(movida, panel->imagen()) << "XP " << xp;
  }
}

TEST(PanelImagenes, BackgroundIsTheBlueGradientAndTheStripHoldsFourteenBulletsOnWhite) {
  const QImage fondo = fondoPanelPalabras();
  ASSERT_EQ(fondo.size(), QSize(300, 800));
  auto cerca = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1;
  };
  EXPECT_TRUE(cerca(fondo.pixel(200, 0), qRgb(180, 213, 246)));
  EXPECT_TRUE(cerca(fondo.pixel(200, 799), qRgb(229, 241, 253)));

  const QImage tira = iconosPanelPalabras();
  ASSERT_EQ(tira.size(), QSize(350, 28));
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    const int centro = 25 * k + 12;
    EXPECT_NE(tira.pixel(centro, 14), kBlanco);
    EXPECT_NE(tira.pixel(centro - 5, 14), kBlanco);  // 13 pixels across
    EXPECT_NE(tira.pixel(centro + 5, 14), kBlanco);
    EXPECT_EQ(tira.pixel(centro - 8, 14), kBlanco);
    EXPECT_EQ(tira.pixel(centro + 8, 14), kBlanco);
    EXPECT_EQ(tira.pixel(centro, 2), kBlanco);
  }
}

// The bullets have crisp edges: the strip holds white and the bullets' own
// colours only, and the background holds its gradient (one colour per row)
// and the same colours. A blended edge pixel would be copied as part of the
// icon and leave a pale fringe on the gradient.
TEST(PanelImagenes, BulletsAreWholePixelsWithoutBlendedEdges) {
  const QSet<QRgb> vinetas{qRgb(0x1c, 0x4f, 0xc4), qRgb(0x3a, 0x78, 0xe8), qRgb(0xff, 0xd2, 0x1e)};
  const QImage tira = iconosPanelPalabras();
  int enVinetas = 0;
  for (int y = 0; y < tira.height(); ++y)
    for (int x = 0; x < tira.width(); ++x) {
      const QRgb p = tira.pixel(x, y);
      ASSERT_TRUE(p == kBlanco || vinetas.contains(p)) << "strip pixel " << x << "," << y;
      enVinetas += p != kBlanco;
    }
  EXPECT_GT(enVinetas, 14 * 100);

  const QImage fondo = fondoPanelPalabras();
  for (int y = 0; y < fondo.height(); ++y) {
    const QRgb degradado = fondo.pixel(fondo.width() - 1, y);
    for (int x = 0; x < 40; ++x) {
      const QRgb p = fondo.pixel(x, y);
      ASSERT_TRUE(p == degradado || vinetas.contains(p)) << "background pixel " << x << "," << y;
    }
  }
}

// The background's own bullets lie exactly where the panel draws each row's
// icon over them, so drawing the icons changes no pixel of it; and the hovered
// row's icon covers its inverted copy, leaving no inverted bullet pixel.
TEST_F(PanelTest, TheBackgroundsBulletsLieUnderTheIcons) {
  const QImage original = fondoPanelPalabras();
  panel->setBitmap(original);
  panel->setIcoBMP(iconosPanelPalabras());
  panel->Invalidate();
  EXPECT_EQ(panel->Bitmap(), original);
  EXPECT_EQ(panel->Bitmap().constBits(), original.constBits()) << "the background was copied";

  const QSet<QRgb> invertidas{inversa(qRgb(0x1c, 0x4f, 0xc4)), inversa(qRgb(0x3a, 0x78, 0xe8)),
                              inversa(qRgb(0xff, 0xd2, 0x1e))};
  for (int fila : {1, 5, 13}) {
    SCOPED_TRACE(fila);
    mueve(fila * kAltoFila + 16);
    ASSERT_EQ(panel->HoverTop(), fila * kAltoFila);
    const QRect icono = cajaDe(panel->imagen(), QRect(0, fila * kAltoFila, 28, kAltoFila),
                               [&](QRgb p) { return invertidas.contains(p); });
    EXPECT_TRUE(icono.isEmpty()) << "inverted bullet pixels at " << icono.x() << "," << icono.y() << " "
                                 << icono.width() << "x" << icono.height();
  }
}

}  // namespace

// From the keyboard: the keys move the highlight over whole rows and choose
// the highlighted one with the same events as a press on it.
struct CasoTeclas {
  const char* nombre;
  QStringList filas;
  std::vector<int> teclas;  // Qt::Key values, pressed one after another once the panel has the focus
  int hoverTop;
  QString resp;
  int respIndex;
  std::vector<std::string> registro;
  friend void PrintTo(const CasoTeclas& c, std::ostream* os) { *os << c.nombre; }
};

class PanelTeclasTest : public PanelTest, public ::testing::WithParamInterface<CasoTeclas> {};

TEST_P(PanelTeclasTest, KeysMoveTheHighlightAndChooseLikeAPress) {
  const CasoTeclas& caso = GetParam();
  panel->setStringListValues(caso.filas);
  panel->Invalidate();
  mueve(0);
  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  panel->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(panel->hasFocus());
  registro.clear();
  for (int tecla : caso.teclas) QTest::keyClick(panel, Qt::Key(tecla));
  EXPECT_EQ(panel->HoverTop(), caso.hoverTop);
  EXPECT_EQ(panel->Resp(), caso.resp);
  EXPECT_EQ(panel->RespIndex(), caso.respIndex);
  EXPECT_EQ(registro, caso.registro);
  // The picture is the one the pointer over the same row gives.
  const QImage porTeclado = panel->imagen().copy();
  mueve(0);
  mueve(caso.hoverTop + 1);
  EXPECT_EQ(porTeclado, panel->imagen());
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, PanelTeclasTest,
    ::testing::Values(
        CasoTeclas{"AbajoTresVecesYEnter",
                   palabras(14),
                   {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
                   3 * kAltoFila,
                   "panadero",
                   4,
                   {"OnChange(panadero,4)", "OnMouseDown"}},
        CasoTeclas{"EspacioEligeComoEnter",
                   palabras(14),
                   {Qt::Key_Down, Qt::Key_Space},
                   kAltoFila,
                   "perros",
                   2,
                   {"OnChange(perros,2)", "OnMouseDown"}},
        CasoTeclas{"EnterDelTecladoNumerico",
                   palabras(14),
                   {Qt::Key_End, Qt::Key_Enter},
                   13 * kAltoFila,
                   "mesita",
                   14,
                   {"OnChange(mesita,14)", "OnMouseDown"}},
        CasoTeclas{"ArribaSeQuedaEnLaPrimera", palabras(14), {Qt::Key_Up, Qt::Key_Up}, 0, "", 0, {}},
        CasoTeclas{"AbajoSeQuedaEnLaUltima",
                   palabras(3),
                   {Qt::Key_End, Qt::Key_Down, Qt::Key_Down},
                   2 * kAltoFila,
                   "",
                   0,
                   {}},
        CasoTeclas{
            "FinEInicio", palabras(14), {Qt::Key_End, Qt::Key_Home, Qt::Key_Down}, kAltoFila, "", 0, {}},
        CasoTeclas{"FilaVaciaDaOnChangeVacio",
                   {"casa", "", "flores"},
                   {Qt::Key_Down, Qt::Key_Return},
                   kAltoFila,
                   "",
                   0,
                   {"OnChange(,0)", "OnMouseDown"}},
        CasoTeclas{"DosFilasIgualesGuardanLaPrimera",
                   {"sal", "mar", "sal"},
                   {Qt::Key_Return, Qt::Key_End, Qt::Key_Return},
                   2 * kAltoFila,
                   "sal",
                   1,
                   {"OnChange(sal,1)", "OnMouseDown", "OnChange(sal,1)", "OnMouseDown"}},
        CasoTeclas{"OtrasTeclasNoHacenNada",
                   palabras(14),
                   {Qt::Key_A, Qt::Key_Right, Qt::Key_PageDown},
                   0,
                   "",
                   0,
                   {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Taking the focus chooses nothing: the word pressed last stays chosen however
// the focus comes (Tab from the control before, Shift+Tab from the one after,
// the program's own move) and goes. Only the first key that moves the
// highlight or chooses starts a new choice, as the pointer's entry does.
enum class LlegadaFoco { tab, mayusTab, programa };

struct CasoFoco {
  const char* nombre;
  LlegadaFoco llegada;
  std::vector<int> teclas;  // Qt::Key values once the panel has the focus
  QString resp;
  int respIndex;
  std::vector<std::string> registro;
  friend void PrintTo(const CasoFoco& c, std::ostream* os) { *os << c.nombre; }
};

class PanelFocoTest : public PanelTest, public ::testing::WithParamInterface<CasoFoco> {};

TEST_P(PanelFocoTest, TakingTheFocusKeepsTheChoiceUntilAKeyOfThePanel) {
  const CasoFoco& caso = GetParam();
  // Two rows of the same text tell a new choice from the old one kept.
  panel->setStringListValues({"casa", "perros", "casa", "flores"});
  panel->Invalidate();
  auto* antes = new QPushButton("antes", &ventana);
  auto* despues = new QPushButton("después", &ventana);
  antes->setGeometry(320, 10, 60, 25);
  despues->setGeometry(320, 40, 60, 25);
  antes->show();
  despues->show();
  QWidget::setTabOrder(antes, panel);
  QWidget::setTabOrder(panel, despues);
  // The pointer goes in, presses the third row and goes out again, leaving
  // the highlight on it.
  entra();
  mueve(2 * kAltoFila + 5);
  pulsa(2);
  sale();
  ASSERT_EQ(panel->RespIndex(), 3);
  ASSERT_FALSE(panel->hasFocus()) << "a click chooses without taking the focus";
  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  registro.clear();

  switch (caso.llegada) {
    case LlegadaFoco::tab:
      antes->setFocus();
      QTest::keyClick(antes, Qt::Key_Tab);
      break;
    case LlegadaFoco::mayusTab:
      despues->setFocus();
      QTest::keyClick(despues, Qt::Key_Tab, Qt::ShiftModifier);
      break;
    case LlegadaFoco::programa:
      panel->setFocus();
      break;
  }
  ASSERT_TRUE(panel->hasFocus());
  EXPECT_NE(panel->imagenMostrada(), panel->imagen()) << "the focus mark shows";
  for (int tecla : caso.teclas) QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
  EXPECT_EQ(panel->Resp(), caso.resp);
  EXPECT_EQ(panel->RespIndex(), caso.respIndex);
  EXPECT_EQ(registro, caso.registro);
}

const std::vector<std::string> kNada;
const std::vector<std::string> kEligeLaPrimeraCasa{"OnChange(casa,1)", "OnMouseDown"};

INSTANTIATE_TEST_SUITE_P(
    Foco, PanelFocoTest,
    ::testing::Values(
        CasoFoco{"TabConservaLaEleccion", LlegadaFoco::tab, {}, "casa", 3, kNada},
        CasoFoco{"MayusTabConservaLaEleccion", LlegadaFoco::mayusTab, {}, "casa", 3, kNada},
        CasoFoco{"ElProgramaConservaLaEleccion", LlegadaFoco::programa, {}, "casa", 3, kNada},
        CasoFoco{"TabDeEntradaYDeSalida", LlegadaFoco::tab, {Qt::Key_Tab}, "casa", 3, kNada},
        CasoFoco{"MayusTabDeIdaYVuelta", LlegadaFoco::mayusTab, {Qt::Key_Backtab}, "casa", 3, kNada},
        CasoFoco{"OtrasTeclasConservan",
                 LlegadaFoco::tab,
                 {Qt::Key_A, Qt::Key_Right, Qt::Key_PageDown},
                 "casa",
                 3,
                 kNada},
        CasoFoco{"AbajoEmpiezaOtraEleccion", LlegadaFoco::tab, {Qt::Key_Down}, "", 0, kNada},
        CasoFoco{"ArribaEmpiezaOtraEleccion", LlegadaFoco::mayusTab, {Qt::Key_Up}, "", 0, kNada},
        CasoFoco{"InicioEmpiezaOtraEleccion", LlegadaFoco::tab, {Qt::Key_Home}, "", 0, kNada},
        CasoFoco{"FinEmpiezaOtraEleccion", LlegadaFoco::programa, {Qt::Key_End}, "", 0, kNada},
        // Chosen anew, the same text takes the number of the row chosen now.
        CasoFoco{"EnterEligeComoUnaPulsacionTrasEntrar",
                 LlegadaFoco::tab,
                 {Qt::Key_Home, Qt::Key_Return},
                 "casa",
                 1,
                 kEligeLaPrimeraCasa},
        CasoFoco{"EspacioEligeLaResaltada",
                 LlegadaFoco::tab,
                 {Qt::Key_Up, Qt::Key_Space},
                 "perros",
                 2,
                 (std::vector<std::string>{"OnChange(perros,2)", "OnMouseDown"})},
        CasoFoco{"EnterEnLaMismaFilaLaEligeDeNuevo",
                 LlegadaFoco::mayusTab,
                 {Qt::Key_Enter},
                 "casa",
                 3,
                 (std::vector<std::string>{"OnChange(casa,3)", "OnMouseDown"})}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(PanelTest, TheFocusMarkGoesRoundTheHighlightedBandOnlyWhileFocused) {
  mueve(5 * kAltoFila + 3);
  const QRect banda = rectExcl(2, 5 * kAltoFila + 2, kAncho - 2, 6 * kAltoFila - 2);
  EXPECT_EQ(panel->imagenMostrada(), panel->imagen());
  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  panel->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(panel->hasFocus());
  const QImage mostrada = panel->imagenMostrada();
  QRect cambiados;
  for (int y = 0; y < mostrada.height(); ++y)
    for (int x = 0; x < mostrada.width(); ++x)
      if (mostrada.pixel(x, y) != panel->imagen().pixel(x, y)) {
        EXPECT_EQ(mostrada.pixel(x, y), inversa(panel->imagen().pixel(x, y))) << x << "," << y;
        cambiados |= QRect(x, y, 1, 1);
      }
  EXPECT_EQ(cambiados, banda);
  // Dotted: every other pixel of the border.
  EXPECT_NE(mostrada.pixel(banda.left(), banda.top()), panel->imagen().pixel(banda.left(), banda.top()));
  EXPECT_EQ(mostrada.pixel(banda.left(), banda.top() + 1),
            panel->imagen().pixel(banda.left(), banda.top() + 1));
  panel->clearFocus();
  EXPECT_EQ(panel->imagenMostrada(), panel->imagen());
}

// The controls on a desktop scaled to 200 % (this program sets
// QT_SCALE_FACTOR=2 before the application starts): geometry in logical pixels, every logical pixel a block
// of whole device pixels, text and pictures at the device resolution.
#include "JLSelPanel.h"
#include "LCDControl.h"
#include "Lienzo.h"
#include "roundbut.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int kEscala = 2;

// Before main, so the application the test environment makes sees it.
const bool kEscalaPuesta = qputenv("QT_SCALE_FACTOR", "2");
const QRgb kFondo = qRgb(200, 220, 240);
const QRgb kVerde = qRgb(0, 255, 0);
const QRgb kNegro = qRgb(0, 0, 0);

QRgb inversa(QRgb c) { return (~c & 0x00ffffffu) | 0xff000000u; }

// True when some 2 x 2 block of device pixels on even coordinates inside
// `zona` is not of one colour: the picture has detail finer than a logical pixel.
bool tieneDetalleDeDispositivo(const QImage& img, const QRect& zona) {
  for (int y = zona.top() & ~1; y + 1 <= zona.bottom(); y += 2)
    for (int x = zona.left() & ~1; x + 1 <= zona.right(); x += 2) {
      const QRgb p = img.pixel(x, y);
      if (img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p) return true;
    }
  return false;
}

TEST(Escala, TheDesktopIsScaledTwice) {
  QWidget w;
  w.show();
  ASSERT_TRUE(kEscalaPuesta);
  ASSERT_EQ(w.devicePixelRatio(), kEscala);
}

// Logical pixels onto whole device pixels, at 2 and at fractional ratios.
TEST(Escala, LinesAndFramesAreOneLogicalPixelOfWholeDevicePixelsWithoutGaps) {
  for (qreal escala : {1.25, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(escala);
    QImage img = Lienzo::imagenLogica(QSize(40, 30), escala);
    img.fill(Qt::white);
    Lienzo l(img);
    // Twenty one-pixel vertical lines side by side, in two alternating colours.
    for (int x = 0; x < 20; ++x) {
      l.pluma.color = x % 2 ? Qt::red : Qt::blue;
      l.linea({x, 0}, {x, 10});
    }
    int ancho = 0;
    QRgb anterior = img.pixel(0, 0);
    std::vector<int> anchos;
    for (int dx = 0; dx < int(std::floor(20 * escala + 0.5)); ++dx) {
      const QRgb p = img.pixel(dx, 0);
      ASSERT_TRUE(p == qRgb(255, 0, 0) || p == qRgb(0, 0, 255)) << "gap at device column " << dx;
      if (p != anterior) {
        anchos.push_back(ancho);
        ancho = 0;
        anterior = p;
      }
      ++ancho;
    }
    anchos.push_back(ancho);
    ASSERT_EQ(anchos.size(), 20u);
    for (int a : anchos) EXPECT_TRUE(a == int(std::floor(escala)) || a == int(std::ceil(escala))) << a;
    // The line stops before its end point: logical row 10 is untouched.
    EXPECT_EQ(img.pixel(0, int(std::floor(10 * escala + 0.5))), qRgb(255, 255, 255));

    // A raised frame: light top-left, dark bottom-right, each one logical pixel.
    l.marco3D(rectExcl(22, 2, 38, 20), Qt::white, Qt::black, 1);
    auto d = [escala](int v) { return int(std::floor(v * escala + 0.5)); };
    EXPECT_EQ(img.pixel(d(22), d(10)), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(d(37), d(10)), kNegro);
    EXPECT_EQ(img.pixel(d(37) - 1, d(10)), qRgb(255, 255, 255)) << "inside the frame";
    EXPECT_EQ(img.pixel(d(38) - 1, d(10)), kNegro) << "right edge fills its whole logical pixel";
    EXPECT_EQ(img.pixel(d(30), d(19)), kNegro);
    EXPECT_EQ(img.pixel(d(30), d(20) - 1), kNegro);
  }
}

class PanelEscalaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana.resize(400, 500);
    panel = new TSelPanel(&ventana);
    panel->setGeometry(48, 17, 249, 448);
    panel->setFont(fuenteDeAltura("Comic Sans MS", -16));
    panel->setXP(true);
    panel->setOrigenes(
        [this](qreal e) {
          escalasPedidas.push_back(e);
          QImage f = Lienzo::imagenLogica(QSize(300, 800), e);
          f.fill(kFondo);
          return f;
        },
        iconosPanelPalabras);
    QStringList filas;
    for (int i = 0; i < 14; ++i) filas << QStringLiteral("palabra %1").arg(i);
    panel->setStringListValues(filas);
    ventana.show();
    panel->show();
  }
  void mueve(int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(100, y), panel->mapToGlobal(QPointF(100, y)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
  }
  QWidget ventana;
  TSelPanel* panel = nullptr;
  std::vector<qreal> escalasPedidas;
};

TEST_F(PanelEscalaTest, TheFrameAndTheInvertedBandSitOnWholeDevicePixels) {
  mueve(5 * 32 + 3);
  const QImage& img = panel->imagen();
  ASSERT_EQ(img.size(), QSize(249 * kEscala, 448 * kEscala));
  ASSERT_EQ(img.devicePixelRatio(), kEscala);
  EXPECT_EQ(escalasPedidas.back(), kEscala) << "the background is made for the screen's ratio";
  const QRgb gris = qRgb(128, 128, 128);
  // The gray frame: logical column 0 is device columns 0 and 1.
  for (int dx : {0, 1}) EXPECT_EQ(img.pixel(dx, 100), gris) << dx;
  EXPECT_EQ(img.pixel(2, 100), kFondo);
  EXPECT_EQ(img.pixel(2 * 249 - 1, 100), gris);
  // The band (2, 162)-(247, 190): device (4, 324)-(494, 380).
  const int y = 340;
  EXPECT_EQ(img.pixel(3, y), kFondo);
  EXPECT_EQ(img.pixel(4, y), inversa(kFondo));
  EXPECT_EQ(img.pixel(493, y), inversa(kFondo));
  EXPECT_EQ(img.pixel(494, y), kFondo);
  const int x = 400;  // right of the text
  EXPECT_EQ(img.pixel(x, 323), kFondo);
  EXPECT_EQ(img.pixel(x, 324), inversa(kFondo));
  EXPECT_EQ(img.pixel(x, 379), inversa(kFondo));
  EXPECT_EQ(img.pixel(x, 380), kFondo);
  // The texts are drawn at the device resolution, not as doubled pixels:
  // the normal rows' text and the inverted one alike.
  EXPECT_TRUE(tieneDetalleDeDispositivo(img, QRect(58, 2 * 32 * 2, 300, 64)));
  EXPECT_TRUE(tieneDetalleDeDispositivo(img, QRect(58, 324, 300, 56)));
  // The bullets too, rendered from their drawing for this ratio.
  EXPECT_TRUE(tieneDetalleDeDispositivo(img, QRect(4, 2 * 64, 50, 60)));
}

TEST(GaugeEscala, BarRowsAreTwoLogicalPixelsOfSegmentAndOneOfGap) {
  QWidget ventana;
  auto* lcd = new TLCDControl(&ventana);
  lcd->setGeometry(0, 0, 41, 129);
  ventana.show();
  lcd->setNumber(100);
  const QImage& img = lcd->imagen();
  ASSERT_EQ(img.size(), QSize(41 * kEscala, 129 * kEscala));
  // Row r covers logical rows 2 + 3r and 3 + 3r, the gap row 4 + 3r.
  for (int r = 0; r < 35; ++r) {
    SCOPED_TRACE(r);
    const int y = (2 + 3 * r) * kEscala;
    for (int dy = 0; dy < 2 * kEscala; ++dy) {
      EXPECT_EQ(img.pixel(1 * kEscala, y + dy), kVerde);
      EXPECT_EQ(img.pixel(17 * kEscala - 1, y + dy), kVerde);
      EXPECT_EQ(img.pixel(17 * kEscala, y + dy), kNegro) << "the gap between the columns";
      EXPECT_EQ(img.pixel(19 * kEscala, y + dy), kVerde);
    }
    for (int dy = 2 * kEscala; dy < 3 * kEscala; ++dy) EXPECT_EQ(img.pixel(1 * kEscala, y + dy), kNegro);
  }
}

// A glyph whose device pixels alternate column by column, a detail that only a
// picture made for this ratio can have.
QImage glifoRayado(qreal escala, QRgb izquierda, QRgb derecha) {
  QImage g = Lienzo::imagenLogica(QSize(36, 18), escala);
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x) {
      const bool mitadIzquierda = x < g.width() / 2;
      g.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : mitadIzquierda ? izquierda : derecha);
    }
  return g;
}

TEST(RoundButtonEscala, EachGlyphHalfShowsAtTheDeviceResolution) {
  const QRgb rojo = qRgb(255, 0, 0), azul = qRgb(0, 0, 255);
  QWidget ventana;
  auto* b = new TRoundButton(QStringLiteral("&Ayuda"), &ventana);
  b->setGeometry(0, 0, 113, 25);
  b->setOrigenGlyph([=](qreal e) { return glifoRayado(e, rojo, azul); });
  ventana.show();
  const QImage fuera = b->grab().toImage();
  ASSERT_EQ(fuera.devicePixelRatio(), kEscala);
  // The glyph image is 18 x 18 at (9, 3): device (18, 6)-(54, 42).
  EXPECT_EQ(fuera.pixel(18, 20), azul) << "the right half while the mouse is away";
  EXPECT_EQ(fuera.pixel(19, 20), qRgb(255, 255, 255));
  EXPECT_EQ(fuera.pixel(52, 20), azul);
  EXPECT_NE(fuera.pixel(54, 20), azul) << "the image ends at logical column 27";
  QEnterEvent ev(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(b, &ev);
  const QImage dentro = b->grab().toImage();
  EXPECT_EQ(dentro.pixel(18, 20), rojo) << "the left half under the mouse";
  EXPECT_EQ(dentro.pixel(19, 20), qRgb(255, 255, 255));
  EXPECT_EQ(dentro.pixel(52, 20), rojo);
  // And the caption at the device resolution.
  EXPECT_TRUE(tieneDetalleDeDispositivo(dentro, QRect(60, 0, 160, 50)));
}

}  // namespace

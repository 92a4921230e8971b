// The LED gauge: its pictures, the geometry of its picture and its setters.
#include "LCDControl.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr QRgb kVerde = 0xff00ff00u;
constexpr QRgb kVerdeOscuro = 0xff008000u;
constexpr QRgb kNegro = 0xff000000u;

// Forces alpha to opaque, so that comparisons look at colour only, whatever alpha the image
// stores.
QRgb px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xff000000u; }

// ---- The fourteen pictures -------------------------------------------------------

// Segments of the seven-segment grid: a top, b upper right, c lower right,
// d bottom, e lower left, f upper left, g middle.
std::string segmentosEncendidos(const QImage& cifra) {
  // A bar counts as lit only when all seven pixels are bright; a single dark one makes it unlit.
  auto filaEncendida = [&](int y) {
    for (int x = 0; x < 7; ++x)
      if (px(cifra, x, y) != kVerde) return false;
    return true;
  };
  auto columnaEncendida = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if (px(cifra, x, y) != kVerde) return false;
    return true;
  };
  std::string s;
  if (filaEncendida(0)) s += 'a';
  // The columns are tested on rows 1 to 4 and 6 to 9 only. Rows 0, 5 and 10 are shared with the
  // horizontal bars and would mix their state into the vertical segments. Letters are added from a
  // to g, so expected strings must be in alphabetical order.
  if (columnaEncendida(6, 1, 4)) s += 'b';
  if (columnaEncendida(6, 6, 9)) s += 'c';
  if (filaEncendida(10)) s += 'd';
  if (columnaEncendida(0, 6, 9)) s += 'e';
  if (columnaEncendida(0, 1, 4)) s += 'f';
  if (filaEncendida(5)) s += 'g';
  return s;
}

TEST(LCDImagenes, LasCifrasSonFigurasDeSieteSegmentos) {
  // 6 and 9 with their top and bottom bars, 7 without the upper-left segment.
  const char* esperados[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                               "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  const auto& imgs = TLCDControl::imagenes();
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    // A wrong size stops the test here, before pixels outside the picture are read.
    ASSERT_EQ(imgs[d].size(), QSize(7, 11));
    EXPECT_EQ(segmentosEncendidos(imgs[d]), esperados[d]);
    // Unlit segments are a dotted dark trace, never bright: every bright
    // pixel belongs to a lit segment's row or column.
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 7; ++x) {
        const QRgb p = px(imgs[d], x, y);
        ASSERT_TRUE(p == kVerde || p == kVerdeOscuro || p == kNegro) << x << "," << y;
        // Columns 1 to 5 between the three bars belong to no segment, so even the dark trace is
        // not allowed there.
        if (x > 0 && x < 6 && y != 0 && y != 5 && y != 10) {
          EXPECT_EQ(p, kNegro) << "inside the digit at " << x << "," << y;
        }
      }
  }
}

TEST(LCDImagenes, SignosYSegmentosTienenSuTamanoYColores) {
  const auto& imgs = TLCDControl::imagenes();
  EXPECT_EQ(imgs[TLCDControl::kSignoK].size(), QSize(7, 11));
  EXPECT_EQ(imgs[TLCDControl::kSignoPorCiento].size(), QSize(7, 11));
  const QImage& on = imgs[TLCDControl::kSegmentoEncendido];
  const QImage& off = imgs[TLCDControl::kSegmentoApagado];
  ASSERT_EQ(on.size(), QSize(16, 2));
  ASSERT_EQ(off.size(), QSize(16, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(px(on, x, y), kVerde);
      // The unlit segment is a checkerboard: (0, 0) is black, (1, 0) and (0, 1) are dark green.
      EXPECT_EQ(px(off, x, y), (x + y) % 2 == 1 ? kVerdeOscuro : kNegro) << x << "," << y;
    }
  // K: the stem in column 0 from row 1 to 9, nothing in the first and last row.
  for (int y = 1; y <= 9; ++y) EXPECT_EQ(px(imgs[TLCDControl::kSignoK], 0, y), kVerde);
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(px(imgs[TLCDControl::kSignoK], x, 0), kNegro);
    EXPECT_EQ(px(imgs[TLCDControl::kSignoPorCiento], x, 10), kNegro);
  }
}

// ---- Geometry -----------------------------------------------------------------

struct Barra {
  // Rows are 2 pixels high with a black line under each, so they repeat every 3 pixels. yPrimera
  // is the top of the highest row.
  int filas;
  int yPrimera;
  int xIzq;  // first column of the left segment column
  int xDer;  // first column of the right one
};

// Checks that the bar has `encendidas` lit rows at the bottom and the rest unlit,
// with black gaps between rows and between the two columns.
::testing::AssertionResult barraCon(const QImage& img, const Barra& b, int encendidas) {
  const QImage& on = TLCDControl::imagenes()[TLCDControl::kSegmentoEncendido];
  const QImage& off = TLCDControl::imagenes()[TLCDControl::kSegmentoApagado];
  for (int r = 0; r < b.filas; ++r) {
    const int y = b.yPrimera + 3 * r;
    // Rows are numbered from the top but light from the bottom. With 17 of 35 lit, the first lit
    // row is r = 18, at y = 2 + 3 x 18 = 56.
    const QImage& seg = r >= b.filas - encendidas ? on : off;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 16; ++dx)
        for (int x0 : {b.xIzq, b.xDer})
          if (px(img, x0 + dx, y + dy) != px(seg, dx, dy))
            return ::testing::AssertionFailure()
                   << "row " << r << " pixel " << x0 + dx << "," << y + dy << " expected "
                   << (r >= b.filas - encendidas ? "lit" : "unlit");
    // The black line is checked across both columns and the space between them, under the last row
    // as well.
    for (int x = b.xIzq; x < b.xDer + 16; ++x)
      if (px(img, x, y + 2) != kNegro)
        return ::testing::AssertionFailure() << "gap under row " << r << " at x " << x;
    for (int x = b.xIzq + 16; x < b.xDer; ++x)
      for (int dy = 0; dy < 2; ++dy)
        if (px(img, x, y + dy) != kNegro)
          return ::testing::AssertionFailure() << "middle gap at " << x << "," << y + dy;
  }
  return ::testing::AssertionSuccess();
}

// Checks the number strip: the given pictures at the given columns, black elsewhere.
::testing::AssertionResult tiraCon(const QImage& img, int yTira, int xIzq, int xDer,
                                   const std::vector<std::pair<int, int>>& celdas) {
  const auto& imgs = TLCDControl::imagenes();
  // The strip is 13 rows high but the pictures only 11, so the last two rows must be black. xDer
  // is included in the check.
  for (int y = yTira; y < yTira + 13; ++y)
    for (int x = xIzq; x <= xDer; ++x) {
      QRgb esperado = kNegro;
      for (const auto& [xc, cual] : celdas)
        if (x >= xc && x < xc + 7 && y < yTira + 11) esperado = px(imgs[cual], x - xc, y - yTira);
      if (px(img, x, y) != esperado) return ::testing::AssertionFailure() << "strip pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

// Columns 1 to 16 and 19 to 34; the last row starts at y = 2 + 3 x 34 = 104, so its black line is
// at 106.
constexpr Barra kBarra41x129{35, 2, 1, 19};

struct CasoNumero {
  const char* nombre;
  int number;
  TNumberType tipo;
  // Rows times number over maximum, cut to a whole number: 35 x 50 / 100 = 17.5 gives 17, and 35 x
  // 99 / 100 = 34.65 gives 34.
  int encendidas;
  // Each character takes 8 pixels, 7 of picture and 1 of gap, and the text is centred: two
  // characters on a width of 41 start at 20 - 8 = 12. A K or percent sign counts as one more
  // character.
  std::vector<std::pair<int, int>> celdas;  // (x, picture) of the number strip
  friend void PrintTo(const CasoNumero& c, std::ostream* os) { *os << c.nombre; }
};

class LCDNumero : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(LCDNumero, BarraYCifrasEnElMedidorDe41x129) {
  const CasoNumero& c = GetParam();
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumberType(c.tipo);
  lcd.setNumber(c.number);
  // Painting is called directly, so the gauge need not be shown and no event loop has to run.
  lcd.Paint();
  const QImage& img = lcd.imagen();
  ASSERT_EQ(img.size(), QSize(41, 129));
  EXPECT_TRUE(barraCon(img, kBarra41x129, c.encendidas));
  EXPECT_TRUE(tiraCon(img, 114, 2, 38, c.celdas));
  // The black ground between bar and strip.
  for (int y = 106; y < 114; ++y)
    for (int x = 1; x < 40; ++x) ASSERT_EQ(px(img, x, y), kNegro) << x << "," << y;
}

const int K = TLCDControl::kSignoK;
const int P = TLCDControl::kSignoPorCiento;

// 2 and 3 lie on either side of the first lit row: 35 x 2 / 100 is 0.7 and 35 x 3 / 100 is 1.05.
// Only the maximum itself lights all 35.
INSTANTIATE_TEST_SUITE_P(
    Casos, LCDNumero,
    ::testing::Values(CasoNumero{"cero_sin_filas_cifra_en_16", 0, ntNone, 0, {{16, 0}}},
                      CasoNumero{"dos_aun_sin_filas", 2, ntNone, 0, {{16, 2}}},
                      CasoNumero{"tres_una_fila", 3, ntNone, 1, {{16, 3}}},
                      CasoNumero{"cinco_una_fila", 5, ntNone, 1, {{16, 5}}},
                      CasoNumero{"cincuenta_diecisiete_filas", 50, ntNone, 17, {{12, 5}, {20, 0}}},
                      CasoNumero{"noventa_y_nueve_34_filas", 99, ntNone, 34, {{12, 9}, {20, 9}}},
                      CasoNumero{"cien_todas_las_filas", 100, ntNone, 35, {{8, 1}, {16, 0}, {24, 0}}},
                      CasoNumero{"siete_por_ciento", 7, ntPercent, 2, {{12, 7}, {20, P}}},
                      CasoNumero{"siete_con_K", 7, ntCharK, 2, {{12, 7}, {20, K}}},
                      CasoNumero{"cien_por_ciento", 100, ntPercent, 35, {{4, 1}, {12, 0}, {20, 0}, {28, P}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LCDControl, BordeHundidoDelMedidorDe41x129) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.Paint();
  const QImage& img = lcd.imagen();
  const QRgb sombra = colorSistema(clBtnShadow).rgb();
  const QRgb luz = colorSistema(clBtnHighlight).rgb();
  // If the theme gave both edges the same colour, the checks below could not tell a sunken border
  // from a raised one.
  ASSERT_NE(sombra, luz);
  for (int x = 0; x < 41; ++x) EXPECT_EQ(px(img, x, 0), sombra) << "top row " << x;
  for (int y = 0; y <= 127; ++y) EXPECT_EQ(px(img, 0, y), sombra) << "left column " << y;
  for (int y = 1; y <= 128; ++y) EXPECT_EQ(px(img, 40, y), luz) << "right column " << y;
  for (int x = 2; x <= 40; ++x) EXPECT_EQ(px(img, x, 128), luz) << "bottom row " << x;
  // The left line ends at row 127 and the bottom one starts at column 2, so these two corner
  // pixels stay black. The next two checks show that the border is one pixel thick.
  EXPECT_EQ(px(img, 0, 128), kNegro);
  EXPECT_EQ(px(img, 1, 128), kNegro);
  EXPECT_EQ(px(img, 1, 1), kNegro);
  EXPECT_EQ(px(img, 39, 127), kNegro);
}

TEST(LCDControl, RecienCreadoMide100x120Con32Filas) {
  TLCDControl lcd;
  EXPECT_EQ(lcd.size(), QSize(100, 120));
  EXPECT_EQ(lcd.Number(), 0);
  EXPECT_EQ(lcd.NumberMax(), 100);
  EXPECT_EQ(lcd.NumberType(), ntNone);
  lcd.Paint();
  // The left column starts at half the width less 19: 50 - 19 = 31 here, and 20 - 19 = 1 at width
  // 41. The bar thus covers 31 to 64, and the checks at 30 and 65 look just outside it.
  EXPECT_TRUE(barraCon(lcd.imagen(), Barra{32, 2, 31, 49}, 0));
  EXPECT_EQ(px(lcd.imagen(), 30, 2), kNegro);
  EXPECT_EQ(px(lcd.imagen(), 65, 2), kNegro);
  // "0" centred: 100 / 2 - 8 / 2 = 46, strip at y 105.
  EXPECT_TRUE(tiraCon(lcd.imagen(), 105, 2, 97, {{46, 0}}));
}

TEST(LCDControl, NumberRedibujaBarraYCifrasAlMomentoSinTocarElBorde) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.Paint();
  const QRgb sombraAntes = colorSistema(clBtnShadow).rgb();

  // The desktop theme changes; the border is repainted only by a full paint.
  const QPalette antes = QApplication::palette();
  QPalette otra = antes;
  // The shadow colour follows the palette's Dark role, so after this a repainted border can be
  // told from an old one.
  otra.setColor(QPalette::Dark, QColor(10, 20, 30));
  QApplication::setPalette(otra);

  // Setting the number redraws bar and strip into the picture at once, with no Paint call; the
  // border pixel must still have the old shadow.
  lcd.setNumber(50);
  EXPECT_TRUE(barraCon(lcd.imagen(), kBarra41x129, 17));
  EXPECT_TRUE(tiraCon(lcd.imagen(), 114, 2, 38, {{12, 5}, {20, 0}}));
  EXPECT_EQ(px(lcd.imagen(), 0, 5), sombraAntes);

  lcd.Paint();
  EXPECT_EQ(px(lcd.imagen(), 0, 5), qRgb(10, 20, 30));
  // The palette is shared by the whole application, and other tests read system colours from it,
  // so it has to be put back.
  QApplication::setPalette(antes);
}

TEST(LCDControl, NumberPorEncimaDelMaximoSeIgnora) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumber(40);
  lcd.Paint();
  const QImage antes = lcd.imagen().copy();
  // A value above the maximum is dropped, not clamped to 100: both the number and the picture stay
  // as they were. The maximum itself is accepted.
  lcd.setNumber(101);
  EXPECT_EQ(lcd.Number(), 40);
  EXPECT_EQ(lcd.imagen(), antes);
  lcd.setNumber(100);
  EXPECT_EQ(lcd.Number(), 100);
}

TEST(LCDControl, NumberMaxFueraDeRangoSeIgnora) {
  TLCDControl lcd;
  lcd.setNumber(60);
  // A new maximum must be positive and not below the current number, which keeps Number within
  // NumberMax. 59 fails against 60, while 60 itself passes.
  for (int v : {0, -5, 59}) {
    lcd.setNumberMax(v);
    EXPECT_EQ(lcd.NumberMax(), 100) << v;
  }
  lcd.setNumberMax(60);
  EXPECT_EQ(lcd.NumberMax(), 60);
  EXPECT_EQ(lcd.Number(), 60);
}

TEST(LCDControl, CambiarElMaximoRepintaConLaNuevaProporcion) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumber(50);
  lcd.setNumberMax(200);  // a full repaint is due, the value stays
  lcd.Paint();
  // 35 x 50 / 200 = 8.75, so 8 rows are lit where the old maximum gave 17.
  EXPECT_TRUE(barraCon(lcd.imagen(), kBarra41x129, 35 * 50 / 200));
}

TEST(LCDControl, QuitarElSignoRellenaLaTiraDeNegro) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumber(7);
  lcd.setNumberType(ntPercent);
  lcd.Paint();
  ASSERT_TRUE(tiraCon(lcd.imagen(), 114, 2, 38, {{12, 7}, {20, P}}));
  lcd.setNumberType(ntNone);
  // The 7 moves from column 12 to 16 when the sign goes. What the old text leaves at 12 to 15 and
  // 23 to 26 must be blackened, and this happens in the setter, without a Paint call.
  EXPECT_TRUE(tiraCon(lcd.imagen(), 114, 2, 38, {{16, 7}}));
  // A value outside the known types is ignored and the current type stays.
  lcd.setNumberType(static_cast<TNumberType>(3));
  EXPECT_EQ(lcd.NumberType(), ntNone);
}

TEST(LCDControl, AlCargarNumberLlegaAntesQueElMaximo) {
  // Stored properties arrive in the order Number, NumberType, NumberMax.
  TLCDControl lcd;
  // The maximum is still the default 100 at this point, so 150 is dropped. Raising the maximum
  // afterwards does not bring it back, and Number ends at 0.
  lcd.setNumber(150);
  lcd.setNumberType(ntPercent);
  lcd.setNumberMax(200);
  EXPECT_EQ(lcd.Number(), 0);
  EXPECT_EQ(lcd.NumberMax(), 200);
}

TEST(LCDControl, MaximoGrandeSinDesbordamiento) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumberMax(2000000000);
  // 35 x 1999999999 is about 70 thousand million, far beyond 32 bits, so the product needs a wider
  // type. The exact quotient is just under 35 and gives 34 rows. The strip is not compared, as ten
  // digits would need 80 pixels.
  lcd.setNumber(1999999999);
  lcd.Paint();
  EXPECT_TRUE(barraCon(lcd.imagen(), kBarra41x129, 34));
}

TEST(LCDControl, NumeroNegativoNoEnciendeFilasYMuestraElMenos) {
  TLCDControl lcd;
  lcd.resize(41, 129);
  lcd.setNumber(-5);
  lcd.Paint();
  // The plain formula gives 35 x -5 / 100 = -1.75; a negative result must count as no lit rows.
  EXPECT_TRUE(barraCon(lcd.imagen(), kBarra41x129, 0));
  // "-5" is 16 pixels wide: the minus at 12, the 5 at 20; the minus is the
  // middle bar of the digit grid.
  for (int x = 12; x < 19; ++x) EXPECT_EQ(px(lcd.imagen(), x, 114 + 5), kVerde);
  EXPECT_EQ(px(lcd.imagen(), 12, 114), kNegro);
  // The strip check starts at column 20 because the minus has no entry among the pictures named
  // here; the lines above test it pixel by pixel.
  EXPECT_TRUE(tiraCon(lcd.imagen(), 114, 20, 38, {{20, 5}}));
}

TEST(LCDControl, NoRecibeElRaton) {
  TLCDControl lcd;
  // With this attribute Qt passes mouse events to whatever lies beneath the gauge, as if it were
  // not there.
  EXPECT_TRUE(lcd.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(lcd.focusPolicy(), Qt::NoFocus);
}

}  // namespace

#include "LCDControl.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// The gauge's pictures, row by row from the top, each row from the left:
// G bright green (0, 255, 0), d dark green (0, 128, 0), '.' black.
// Digits share one seven-segment grid: top row 0, middle row 5, bottom row 10,
// sides in columns 0 and 6; unlit segments show as a dotted dark-green trace.
constexpr int kAltoCifra = 11;
constexpr int kAnchoCelda = 8;  // 7 pixels of picture and 1 of gap
constexpr int kAltoSegmento = 2;
constexpr int kAnchoSegmentoBar = 16;

using Filas = std::array<const char*, kAltoCifra>;

constexpr std::array<Filas, 12> kCifras = {{
    /* 0 */ {"GGGGGGG", "G.....G", "G.....G", "G.....G", "G.....G", "Gd.d.dG", "G.....G", "G.....G",
             "G.....G", "G.....G", "GGGGGGG"},
    /* 1 */
    {".d.d.dG", "d.....G", "......G", "d.....G", "......G", "d.d.d.G", "......G", "d.....G", "......G",
     "d.....G", ".d.d.dG"},
    /* 2 */
    {"GGGGGGG", "d.....G", "......G", "d.....G", "......G", "GGGGGGG", "G......", "G.....d", "G......",
     "G.....d", "GGGGGGG"},
    /* 3 */
    {"GGGGGGG", "d.....G", "......G", "d.....G", "......G", "GGGGGGG", "......G", "d.....G", "......G",
     "d.....G", "GGGGGGG"},
    /* 4 */
    {"Gd.d.dG", "G.....G", "G.....G", "G.....G", "G.....G", "GGGGGGG", "......G", "d.....G", "......G",
     "d.....G", ".d.d.dG"},
    /* 5 */
    {"GGGGGGG", "G.....d", "G......", "G.....d", "G......", "GGGGGGG", "......G", "d.....G", "......G",
     "d.....G", "GGGGGGG"},
    /* 6 */
    {"GGGGGGG", "G.....d", "G......", "G.....d", "G......", "GGGGGGG", "G.....G", "G.....G", "G.....G",
     "G.....G", "GGGGGGG"},
    /* 7 */
    {"GGGGGGG", "d.....G", "......G", "d.....G", "......G", "d.d.d.G", "......G", "d.....G", "......G",
     "d.....G", ".d.d.dG"},
    /* 8 */
    {"GGGGGGG", "G.....G", "G.....G", "G.....G", "G.....G", "GGGGGGG", "G.....G", "G.....G", "G.....G",
     "G.....G", "GGGGGGG"},
    /* 9 */
    {"GGGGGGG", "G.....G", "G.....G", "G.....G", "G.....G", "GGGGGGG", "......G", "d.....G", "......G",
     "d.....G", "GGGGGGG"},
    /* K */
    {".......", "G...G..", "G..G...", "G.G....", "GGG....", "G..G...", "G..G...", "G...G..", "G...G..",
     "G....G.", "......."},
    /* % */
    {".......", ".GG..G.", "G..GG..", ".GG.G..", "...G...", "...G...", "..G....", "..G.GG.", ".G.G..G",
     ".G..GG.", "......."},
}};

constexpr std::array<const char*, kAltoSegmento> kFilasEncendido = {"GGGGGGGGGGGGGGGG", "GGGGGGGGGGGGGGGG"};
constexpr std::array<const char*, kAltoSegmento> kFilasApagado = {".d.d.d.d.d.d.d.d", "d.d.d.d.d.d.d.d."};

// A negative Number shows a minus as the lit middle bar of the digit grid.
constexpr Filas kMenos = {".......", ".......", ".......", ".......", ".......", "GGGGGGG",
                          ".......", ".......", ".......", ".......", "......."};

template <std::size_t N>
QImage imagenDeFilas(const std::array<const char*, N>& filas) {
  const int ancho = int(std::char_traits<char>::length(filas[0]));
  QImage img(ancho, int(N), QImage::Format_RGB32);
  for (int y = 0; y < int(N); ++y)
    for (int x = 0; x < ancho; ++x) {
      const char c = filas[y][x];
      img.setPixel(x, y, c == 'G' ? qRgb(0, 255, 0) : c == 'd' ? qRgb(0, 128, 0) : qRgb(0, 0, 0));
    }
  return img;
}

const QImage& imagenMenos() {
  static const QImage img = imagenDeFilas(kMenos);
  return img;
}

constexpr int kMargenBar = 2;    // bar area starts 2 pixels in from the left and top
constexpr int kFondoBar = 20;    // bar area ends 20 pixels above the bottom
constexpr int kFilaBar = 3;      // 2 pixels of segment, 1 of gap
constexpr int kTiraArriba = 15;  // number strip starts 15 pixels above the bottom
constexpr int kTiraAbajo = 2;    // and ends 2 above it (exclusive)

}  // namespace

const std::array<QImage, TLCDControl::kNumImagenes>& TLCDControl::imagenes() {
  static const std::array<QImage, kNumImagenes> lista = [] {
    std::array<QImage, kNumImagenes> l;
    for (std::size_t i = 0; i < kCifras.size(); ++i) l[i] = imagenDeFilas(kCifras[i]);
    l[kSegmentoEncendido] = imagenDeFilas(kFilasEncendido);
    l[kSegmentoApagado] = imagenDeFilas(kFilasApagado);
    return l;
  }();
  return lista;
}

TLCDControl::TLCDControl(QWidget* parent) : QWidget(parent), imagenes_(imagenes()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  resize(100, 120);
  Paint();
}

bool TLCDControl::ajustaImagen() {
  if (!Lienzo::ajustaImagen(imagen_, size(), devicePixelRatio())) return false;
  lienzo_.enlaza(imagen_);
  preparaColumnas();
  return true;
}

void TLCDControl::setNumber(int v) {
  if (v == number_ || v > numberMax_) return;
  number_ = v;
  if (ajustaImagen())
    Paint();
  else
    DrawGauge();
  update();
  if (QAccessible::isActive()) {  // as a toolkit progress bar tells its new value
    QAccessibleValueChangeEvent evento(this, v);
    QAccessible::updateAccessibility(&evento);
  }
}

void TLCDControl::setNumberType(TNumberType v) {
  if (v == numberType_ || v > ntPercent) return;
  numberType_ = v;
  if (ajustaImagen())
    Paint();
  else
    DrawGauge();
  update();
}

void TLCDControl::setNumberMax(int v) {
  if (v <= 0 || v < number_) return;
  numberMax_ = v;
  pendienteCompleta_ = true;
  update();
}

void TLCDControl::Paint() {
  ajustaImagen();
  const int w = width(), h = height();
  pendienteCompleta_ = false;
  if (w <= 0 || h <= 0) return;
  lienzo_.pincel = {Qt::black, EstiloPincel::solido};
  lienzo_.rellena(rectExcl(0, 0, w, h));
  lienzo_.pluma = {colorSistema(clBtnShadow), 1};
  lienzo_.polilinea({{w - 1, 0}, {0, 0}, {0, h - 1}});
  lienzo_.pluma.color = colorSistema(clBtnHighlight);
  lienzo_.polilinea({{w - 1, 1}, {w - 1, h - 1}, {1, h - 1}});
  DrawGauge();
}

void TLCDControl::DrawGauge() {
  const int w = width(), h = height();
  DrawBar(kMargenBar, kMargenBar, w - kMargenBar, h - kFondoBar, number_);
  const int x = w / 2 - NumberWidth() / 2;
  lienzo_.pincel = {Qt::black, EstiloPincel::solido};
  lienzo_.rellena(rectExcl(2, h - kTiraArriba, w - 2, h - kTiraAbajo));
  DrawNumber(x, h - kTiraArriba);
}

void TLCDControl::DrawBar(int l, int t, int r, int b, int n) {
  const int filas = (b - t) / kFilaBar;
  if (filas <= 0) return;
  // 64-bit product: a large NumberMax must not overflow; a negative value lights nothing.
  const qint64 encendidas64 = qint64(filas) * n / numberMax_;
  const int encendidas = int(std::clamp<qint64>(encendidas64, 0, filas));
  const int apagadas = filas - encendidas;
  const int centro = (r - l) / 2;  // counted from the control's left edge, as designed
  lienzo_.modoCopia = ModoCopia::normal;
  if (columnaApagada_.height() == filas * kFilaBar) {
    // Each run of equal rows in one copy per column, from the prepared
    // columns: the same pixels as row by row (the gaps inside a run are
    // black in the columns as on the gauge), in four copies instead of 2n.
    auto tramo = [&](const QImage& columna, int desdeFila, int nFilas) {
      if (nFilas <= 0) return;
      const QRect origen(0, desdeFila * kFilaBar, kAnchoSegmentoBar, nFilas * kFilaBar - 1);
      const int y = t + desdeFila * kFilaBar;
      lienzo_.copia(QRect(QPoint(centro - 17, y), origen.size()), columna, origen);
      lienzo_.copia(QRect(QPoint(centro + 1, y), origen.size()), columna, origen);
    };
    tramo(columnaApagada_, 0, apagadas);
    tramo(columnaEncendida_, apagadas, encendidas);
    return;
  }
  int y = t;
  for (int i = 0; i < filas; ++i, y += kFilaBar) {
    const QImage& seg = imagenes_[i < apagadas ? kSegmentoApagado : kSegmentoEncendido];
    lienzo_.dibuja(centro - 17, y, seg);
    lienzo_.dibuja(centro + 1, y, seg);
  }
}

void TLCDControl::preparaColumnas() {
  const int filas = (height() - kFondoBar - kMargenBar) / kFilaBar;
  if (filas <= 0) {
    columnaApagada_ = columnaEncendida_ = QImage();
    return;
  }
  for (auto [columna, cual] :
       {std::pair{&columnaApagada_, kSegmentoApagado}, std::pair{&columnaEncendida_, kSegmentoEncendido}}) {
    *columna = QImage(kAnchoSegmentoBar, filas * kFilaBar, QImage::Format_RGB32);
    Lienzo l(*columna);
    l.pincel = {Qt::black, EstiloPincel::solido};
    l.rellena(columna->rect());
    for (int i = 0; i < filas; ++i) l.dibuja(0, i * kFilaBar, imagenes_[cual]);
  }
}

namespace {
// The decimal text of n in a buffer of the caller's; returns its length.
int textoDecimal(int n, char (&buf)[16]) {
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return int(res.ptr - buf);
}
}  // namespace

int TLCDControl::NumberWidth() const {
  char buf[16];
  const int len = textoDecimal(number_, buf);
  return kAnchoCelda * (numberType_ == ntNone ? len : len + 1);
}

void TLCDControl::DrawNumber(int x, int y) {
  char buf[16];
  const int len = textoDecimal(number_, buf);
  lienzo_.modoCopia = ModoCopia::normal;
  for (int i = 0; i < len; ++i) {
    const QImage& cifra = buf[i] == '-' ? imagenMenos() : imagenes_[buf[i] - '0'];
    lienzo_.dibuja(x + kAnchoCelda * i, y, cifra);
  }
  if (numberType_ == ntCharK)
    lienzo_.dibuja(x + kAnchoCelda * len, y, imagenes_[kSignoK]);
  else if (numberType_ == ntPercent)
    lienzo_.dibuja(x + kAnchoCelda * len, y, imagenes_[kSignoPorCiento]);
}

void TLCDControl::paintEvent(QPaintEvent*) {
  if (ajustaImagen() || pendienteCompleta_) Paint();
  QPainter(this).drawImage(0, 0, imagen_);
}

void TLCDControl::resizeEvent(QResizeEvent*) {
  if (ajustaImagen()) Paint();
}

void TLCDControl::changeEvent(QEvent* e) {
  // The border takes the desktop's colours: a theme change needs a full paint.
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) {
    pendienteCompleta_ = true;
    update();
  }
  QWidget::changeEvent(e);
}

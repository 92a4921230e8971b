/*
 * Paints shapes, pictures and text into a QImage owned by the caller, writing pixels directly
 * where it can and using QPainter for wide pens and text. Logical coordinates become device pixels
 * in `aDispositivo`, and solid areas end in `rellenaDispositivo`, which clips them. The picture
 * copies all meet in `copiaConModo`, which picks between a row-by-row copy and a nearest-pixel
 * stretch. Pen, brush, font and copy mode are public state read at each call, and the pen position
 * carries over from one line to the next. The scale is read when an image is bound, so an image
 * remade at another ratio has to be bound again with `enlaza`.
 */
#include "Lienzo.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Alpha byte at full. It is ORed into each colour and combined pixel, so drawing leaves opaque
// pixels and colour comparisons are not upset by a source's alpha.
constexpr QRgb kOpaco = 0xff000000u;

QRgb rgbDe(const QColor& c) { return c.rgb() | kOpaco; }

// Bitwise mix of destination `d` and source `s`. The alpha bits go through the operation too, and
// the OR at the end sets them back: XOR of two opaque pixels would otherwise give alpha 0.
QRgb combina(ModoCopia modo, QRgb d, QRgb s) {
  switch (modo) {
    case ModoCopia::normal:
      return s | kOpaco;
    case ModoCopia::invertida:
      return ~s | kOpaco;
    case ModoCopia::y:
      return (d & s) | kOpaco;
    case ModoCopia::o:
      return (d | s) | kOpaco;
    case ModoCopia::xorDestino:
      return (d ^ s) | kOpaco;
  }
  return d;
}

// The canvas font as drawn: never antialiased, whatever font was given.
QFont sinSuavizado(QFont f) {
  // The two antialias flags contradict each other, so the preference is cleared before the refusal
  // is set; the other strategy bits of the font are kept.
  f.setStyleStrategy(
      QFont::StyleStrategy((f.styleStrategy() & ~QFont::PreferAntialias) | QFont::NoAntialias));
  return f;
}

}  // namespace

namespace {

// The system colours: a role of the application palette, or a fixed colour
// for those that are not the desktop's to choose.
struct FilaColorSistema {
  ColorSistema color;
  // `NoRole` doubles as the switch between the two sources of colour: with it `fijo` is used, with
  // a real role `fijo` is ignored.
  QPalette::ColorRole rol;  // NoRole: the fixed colour below
  QRgb fijo;
};

constexpr FilaColorSistema kColoresSistema[] = {
    {clBtnFace, QPalette::Button, 0},        {clBtnHighlight, QPalette::Light, 0},
    {clBtnShadow, QPalette::Dark, 0},        {clWindowFrame, QPalette::Shadow, 0},
    {clGray, QPalette::NoRole, 0xff808080u}, {clBlack, QPalette::NoRole, 0xff000000u},
};

}  // namespace

// The palette is asked on each call, so a theme change shows at the next paint. The Active group
// is fixed, which keeps the colours the same when the window loses focus. A value absent from the
// table gives black.
QColor colorSistema(ColorSistema c) {
  for (const FilaColorSistema& fila : kColoresSistema)
    if (fila.color == c)
      return fila.rol == QPalette::NoRole ? QColor::fromRgb(fila.fijo)
                                          : QGuiApplication::palette().color(QPalette::Active, fila.rol);
  return QColor(0, 0, 0);
}

QFont fuenteDeAltura(const QString& familia, int altura) {
  QFont f(familia);
  // The sign of the height is dropped, and 0 becomes 1 because Qt accepts only pixel sizes above
  // zero.
  f.setPixelSize(std::max(1, std::abs(altura)));
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

Lienzo::Lienzo(QImage& destino) : destino_(&destino) { enlaza(destino); }

// Conversion replaces the caller's own image, not a private copy, since the pixel code below
// treats each pixel as one 32-bit QRgb. A null image is accepted and left alone. The ratio is
// cached here and not looked up again while drawing.
void Lienzo::enlaza(QImage& destino) {
  destino_ = &destino;
  if (!destino_->isNull() && destino_->format() != QImage::Format_RGB32 &&
      destino_->format() != QImage::Format_ARGB32_Premultiplied)
    *destino_ = destino_->convertToFormat(QImage::Format_RGB32);
  escala_ = destino_->devicePixelRatio();
}

QImage Lienzo::imagenLogica(QSize tam, qreal escala, QImage::Format formato) {
  if (tam.isEmpty()) return QImage();
  // Sizes round to the nearest device pixel: 33 logical pixels at 1.5 make 49.5, stored as 50.
  // `tamanoLogico` undoes it, as 50 / 1.5 is 33.3 and rounds to 33. The new pixels are not
  // initialised, so the caller must paint them all.
  QImage img(QSize(int(std::floor(tam.width() * escala + 0.5)), int(std::floor(tam.height() * escala + 0.5))),
             formato);
  img.setDevicePixelRatio(escala);
  return img;
}

QSize Lienzo::tamanoLogico(const QImage& imagen) {
  const qreal e = imagen.devicePixelRatio();
  if (e == 1) return imagen.size();
  return QSize(int(std::floor(imagen.width() / e + 0.5)), int(std::floor(imagen.height() / e + 0.5)));
}

// Size, ratio and format must all match for the image to be kept. Comparing logical sizes works
// because the rounding in `imagenLogica` is undone by `tamanoLogico`. An empty `tam` leaves a null
// image.
bool Lienzo::ajustaImagen(QImage& imagen, QSize tam, qreal escala, QImage::Format formato) {
  if (tamanoLogico(imagen) == tam && imagen.devicePixelRatio() == escala && imagen.format() == formato)
    return false;
  imagen = imagenLogica(tam, escala, formato);
  return true;
}

// `floor` of the value plus a half rounds negative coordinates the same way as positive ones,
// where a plain cast would round towards zero. At 1.5 the edges 0, 1, 2, 3 land on 0, 2, 3, 5.
int Lienzo::disp(int v) const { return escala_ == 1 ? v : int(std::floor(v * escala_ + 0.5)); }

// Both edges are converted and the width is their difference; scaling the width itself could leave
// gaps or overlaps between neighbours. At 1.5, logical column 0 takes device pixels 0 and 1, and
// column 1 takes only pixel 2.
QRect Lienzo::aDispositivo(const QRect& r) const {
  if (escala_ == 1) return r;
  const int l = disp(r.left()), t = disp(r.top());
  return QRect(l, t, disp(r.left() + r.width()) - l, disp(r.top() + r.height()) - t);
}

// Reads the first device pixel of the logical pixel's block. The bounds test comes first because
// QImage must not be read outside its area.
QColor Lienzo::pixel(int x, int y) const {
  const int dx = disp(x), dy = disp(y);
  if (!destino_->valid(dx, dy)) return QColor();
  return QColor::fromRgb(destino_->pixel(dx, dy));
}

void Lienzo::ponPixel(int x, int y, const QColor& c) {
  if (escala_ == 1) {
    if (destino_->valid(x, y)) reinterpret_cast<QRgb*>(destino_->scanLine(y))[x] = rgbDe(c);
    return;
  }
  // On a scaled image one logical pixel can be several device pixels, so it is filled as an area,
  // which also clips it.
  rellenaColor(QRect(x, y, 1, 1), rgbDe(c));
}

// ---- Areas -------------------------------------------------------------------

void Lienzo::rellenaColor(const QRect& r, QRgb c) { rellenaDispositivo(aDispositivo(r), c); }

// Takes device pixels, already converted by `rellenaColor`; passing logical ones would place the
// area wrongly on a scaled image. The intersection keeps the raw row writes inside the image.
void Lienzo::rellenaDispositivo(const QRect& r, QRgb c) {
  const QRect a = r.intersected(destino_->rect());
  if (a.isEmpty()) return;
  for (int y = a.top(); y <= a.bottom(); ++y) {
    QRgb* fila = reinterpret_cast<QRgb*>(destino_->scanLine(y));
    std::fill(fila + a.left(), fila + a.left() + a.width(), c);
  }
}

void Lienzo::rellena(const QRect& r) {
  if (pincel.estilo == EstiloPincel::solido) rellenaColor(r, rgbDe(pincel.color));
}

// Right and bottom edges are exclusive here, hence the `- 1` on the last column and row. Corners
// are painted twice in the same colour, which does no harm, and a rectangle one pixel wide simply
// gets the same column twice.
void Lienzo::contorno(const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0 || pincel.estilo != EstiloPincel::solido) return;
  const QRgb c = rgbDe(pincel.color);
  const int l = r.left(), t = r.top(), der = l + r.width(), ab = t + r.height();
  rellenaColor(rectExcl(l, t, der, t + 1), c);
  rellenaColor(rectExcl(l, ab - 1, der, ab), c);
  rellenaColor(rectExcl(l, t, l + 1, ab), c);
  rellenaColor(rectExcl(der - 1, t, der, ab), c);
}

void Lienzo::rectangulo(const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // The fill covers the whole rectangle, border included, so the outline has to be drawn after it.
  rellena(r);
  const int l = r.left(), t = r.top(), der = l + r.width(), ab = t + r.height();
  if (pluma.ancho <= 1) {
    const QRgb c = rgbDe(pluma.color);
    rellenaColor(rectExcl(l, t, der, t + 1), c);
    rellenaColor(rectExcl(l, ab - 1, der, ab), c);
    rellenaColor(rectExcl(l, t, l + 1, ab), c);
    rellenaColor(rectExcl(der - 1, t, der, ab), c);
    return;
  }
  // A wide pen is centred on the one-pixel outline, as the desktop canvas does.
  QPainter p(destino_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(pluma.color, pluma.ancho, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  // Qt runs the pen's centre line along the rectangle it is given, so one less in width and height
  // puts that line on the last column and row of `r`.
  p.drawRect(QRect(l, t, r.width() - 1, r.height() - 1));
}

// ---- Lines -------------------------------------------------------------------

void Lienzo::lineaPixeles(int x1, int y1, int x2, int y2, QRgb c) {
  // Bresenham from (x1, y1) towards (x2, y2), end point excluded.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // Only the rightward case fits this rectangle. A leftward line keeps its start and drops its
  // left end, so it covers x2 + 1 to x1 and goes through the loop below.
  if (dy == 0 && sx == 1) {  // the common horizontal case, row at a time
    rellenaColor(rectExcl(x1, y1, x2, y1 + 1), c);
    return;
  }
  // Integer error term, with `dy` kept negative. From (0, 0) to (3, 1) it starts at 3 - 1 = 2 and
  // the loop paints (0, 0), (1, 0) and (2, 1), then stops on reaching (3, 1). Equal end points
  // paint nothing.
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    if (escala_ != 1)
      rellenaColor(QRect(x, y, 1, 1), c);
    else if (destino_->valid(x, y))
      reinterpret_cast<QRgb*>(destino_->scanLine(y))[x] = c;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Square caps reach half the pen width past both ends, so the rule that leaves out the end point
// holds only for the thin lines of `lineaPixeles`.
void Lienzo::lineaAncha(QPoint a, QPoint b) {
  QPainter p(destino_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(pluma.color, pluma.ancho, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawLine(a, b);
}

void Lienzo::mueveA(int x, int y) { posPluma_ = QPoint(x, y); }

void Lienzo::lineaA(int x, int y) {
  if (pluma.ancho <= 1)
    lineaPixeles(posPluma_.x(), posPluma_.y(), x, y, rgbDe(pluma.color));
  else
    lineaAncha(posPluma_, QPoint(x, y));
  // The pen moves to the full end point even though a thin line did not paint it, so the next line
  // starts there and fills that pixel in.
  posPluma_ = QPoint(x, y);
}

void Lienzo::linea(QPoint a, QPoint b) {
  mueveA(a);
  lineaA(b);
}

// An empty list leaves the pen where it was, and a single point only moves it.
void Lienzo::polilinea(std::initializer_list<QPoint> puntos) {
  if (puntos.size() == 0) return;
  auto it = puntos.begin();
  mueveA(*it);
  for (++it; it != puntos.end(); ++it) lineaA(*it);
}

// ---- 3-D frames and focus ----------------------------------------------------

QRect Lienzo::marco3D(const QRect& r, const QColor& claro, const QColor& oscuro, int ancho) {
  pluma.ancho = 1;
  QRect anillo = r;
  for (int i = 0; i < ancho; ++i) {
    const int l = anillo.left(), t = anillo.top();
    const int der = l + anillo.width() - 1, ab = t + anillo.height() - 1;  // inclusive
    pluma.color = claro;
    // Runs up the left edge and along the top, stopping before the top-right corner. The
    // bottom-left corner is painted here in `claro` for the moment.
    polilinea({QPoint(l, ab), QPoint(l, t), QPoint(der, t)});
    pluma.color = oscuro;
    // Must follow the light lines, because it repaints the bottom-left corner in `oscuro`. The end
    // at `l - 1` is what makes it reach column `l`, as the last point is left out. In a 4 by 3
    // ring at (0, 0) it covers column 3 and then row 2 from column 3 back to 0.
    polilinea({QPoint(der, t), QPoint(der, ab), QPoint(l - 1, ab)});
    anillo.adjust(1, 1, -1, -1);
  }
  return anillo;
}

void Lienzo::rectanguloFoco(const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const int l = r.left(), t = r.top(), der = l + r.width() - 1, ab = t + r.height() - 1;
  auto invierte = [this](int x, int y) {
    // Parity comes from the logical coordinates in the image, not from the rectangle's corner, so
    // the same call hits the same pixels again and restores them. The XOR mask leaves alpha
    // untouched.
    if (((x + y) & 1) != 0) return;
    const QRect d = aDispositivo(QRect(x, y, 1, 1)).intersected(destino_->rect());
    for (int dy = d.top(); dy <= d.bottom(); ++dy)
      for (int dx = d.left(); dx <= d.right(); ++dx)
        reinterpret_cast<QRgb*>(destino_->scanLine(dy))[dx] ^= 0x00ffffffu;
  };
  for (int x = l; x <= der; ++x) {
    invierte(x, t);
    // Each border pixel must be inverted once only, since a second time would undo it. Hence the
    // tests for a rectangle one pixel high or wide, and the side loop that skips the corner rows.
    if (ab != t) invierte(x, ab);
  }
  for (int y = t + 1; y < ab; ++y) {
    invierte(l, y);
    if (der != l) invierte(der, y);
  }
}

// ---- Copies ------------------------------------------------------------------

namespace {

// One row of a same-size copy, with the mode fixed at compile time.
template <ModoCopia modo>
void copiaFila(QRgb* d, const QRgb* o, int n, bool reemplaza, QRgb reemplazado, QRgb porColor) {
  for (int i = 0; i < n; ++i) {
    // Alpha is forced before the comparison because `reemplazado` is opaque; the replacement
    // happens before the mode is applied, so `porColor` is what gets combined.
    QRgb s = o[i] | kOpaco;
    if (reemplaza && s == reemplazado) s = porColor;
    d[i] = combina(modo, d[i], s);
  }
}

using FuncionFila = void (*)(QRgb*, const QRgb*, int, bool, QRgb, QRgb);

// Chooses the row function once per copy, which keeps the mode switch out of the pixel loop.
FuncionFila funcionFila(ModoCopia modo) {
  switch (modo) {
    case ModoCopia::normal:
      return copiaFila<ModoCopia::normal>;
    case ModoCopia::invertida:
      return copiaFila<ModoCopia::invertida>;
    case ModoCopia::y:
      return copiaFila<ModoCopia::y>;
    case ModoCopia::o:
      return copiaFila<ModoCopia::o>;
    case ModoCopia::xorDestino:
      return copiaFila<ModoCopia::xorDestino>;
  }
  return copiaFila<ModoCopia::normal>;
}

}  // namespace

void Lienzo::copiaConModo(const QRect& rDestinoLogico, const QImage& origenDado, const QRect& rOrigenLogico,
                          ModoCopia modo, bool reemplaza, QRgb reemplazado, QRgb porColor) {
  // Both rectangles to the device pixels of their own pictures.
  const QRect rDestino = aDispositivo(rDestinoLogico);
  QRect rOrigen = rOrigenLogico;
  // The source is scaled by its own ratio, which may differ from the destination's. When the two
  // device sizes then differ, the stretching path below takes over.
  if (const qreal e = origenDado.devicePixelRatio(); e != 1) {
    auto d = [e](int v) { return int(std::floor(v * e + 0.5)); };
    rOrigen = QRect(d(rOrigenLogico.left()), d(rOrigenLogico.top()),
                    d(rOrigenLogico.left() + rOrigenLogico.width()) - d(rOrigenLogico.left()),
                    d(rOrigenLogico.top() + rOrigenLogico.height()) - d(rOrigenLogico.top()));
  }
  if (rDestino.width() <= 0 || rDestino.height() <= 0 || rOrigen.width() <= 0 || rOrigen.height() <= 0 ||
      origenDado.isNull() || destino_->isNull())
    return;
  // RGB32 and the ARGB32 formats are read in place; anything else is converted
  // once (the only allocation a copy can make).
  std::optional<QImage> convertida;
  const QImage* pOrigen = &origenDado;
  const QImage::Format formato = origenDado.format();
  if (formato != QImage::Format_RGB32 && formato != QImage::Format_ARGB32 &&
      formato != QImage::Format_ARGB32_Premultiplied)
    pOrigen = &convertida.emplace(origenDado.convertToFormat(QImage::Format_RGB32));
  const QImage& origen = *pOrigen;
  const int anchoD = destino_->width(), altoD = destino_->height();
  const int anchoO = origen.width(), altoO = origen.height();
  // `bits()` gives the destination its own pixels if another picture shares them, so writing here
  // does not change that other picture.
  uchar* const baseD = destino_->bits();
  const qsizetype lineaD = destino_->bytesPerLine();
  const uchar* const baseO = origen.constBits();
  const qsizetype lineaO = origen.bytesPerLine();
  auto filaD = [&](int y) { return reinterpret_cast<QRgb*>(baseD + y * lineaD); };
  auto filaO = [&](int y) { return reinterpret_cast<const QRgb*>(baseO + y * lineaO); };

  if (rDestino.size() == rOrigen.size()) {
    // Same size: clip the source to its picture and the destination to the
    // image, moving the other side along, then copy row by row. Plain
    // integers: this runs for every small picture a control draws.
    int dl = rDestino.left(), dt = rDestino.top(), sl = rOrigen.left(), st = rOrigen.top();
    int w = rDestino.width(), h = rDestino.height();
    // With a = -3, b = 10 and n = 8, the first three pixels are dropped: a becomes 0, b 13 and n
    // 5. `n` may end at zero or below, which the test after the four calls catches.
    auto recorta = [](int& a, int& b, int& n, int limiteA) {
      // clip coordinate a to [0, limiteA), moving b with it
      if (a < 0) {
        b -= a;
        n += a;
        a = 0;
      }
      n = std::min(n, limiteA - a);
    };
    recorta(sl, dl, w, anchoO);
    recorta(st, dt, h, altoO);
    // Clipping to the destination comes after the source and cannot undo it: the source start
    // rises by as much as the length falls, so its end stays where it was.
    recorta(dl, sl, w, anchoD);
    recorta(dt, st, h, altoD);
    if (w <= 0 || h <= 0) return;
    // Raw rows may be moved only when nothing has to change on the way: an RGB32 source already
    // has its top byte at full, while the ARGB formats need it forced.
    const bool plana = modo == ModoCopia::normal && !reemplaza && origen.format() == QImage::Format_RGB32;
    const FuncionFila fila = funcionFila(modo);
    for (int i = 0; i < h; ++i) {
      QRgb* d = filaD(dt + i) + dl;
      const QRgb* o = filaO(st + i) + sl;
      if (plana)
        std::memmove(d, o, std::size_t(w) * sizeof(QRgb));  // a picture may copy onto itself
      else
        fila(d, o, w, reemplaza, reemplazado, porColor);
    }
    return;
  }

  const QRect visible = rDestino.intersected(QRect(0, 0, anchoD, altoD));
  // Stretched: nearest source pixel of each destination pixel.
  const QRect limitesOrigen(0, 0, anchoO, altoO);
  for (int dy = visible.top(); dy <= visible.bottom(); ++dy) {
    // The offset is measured from the unclipped `rDestino`, so clipping does not shift the
    // picture. Shrinking 10 rows to 4 takes source rows 0, 2, 5 and 7. The product is made in 64
    // bits so that large sizes do not overflow.
    const int sy = rOrigen.top() + int(qint64(dy - rDestino.top()) * rOrigen.height() / rDestino.height());
    // A source row or column outside the picture is skipped, and the destination keeps its pixels
    // there.
    if (sy < 0 || sy >= limitesOrigen.height()) continue;
    const QRgb* o = filaO(sy);
    QRgb* d = filaD(dy);
    for (int dx = visible.left(); dx <= visible.right(); ++dx) {
      const int sx = rOrigen.left() + int(qint64(dx - rDestino.left()) * rOrigen.width() / rDestino.width());
      if (sx < 0 || sx >= limitesOrigen.width()) continue;
      QRgb s = o[sx] | kOpaco;
      if (reemplaza && s == reemplazado) s = porColor;
      d[dx] = combina(modo, d[dx], s);
    }
  }
}

void Lienzo::copia(const QRect& rDestino, const QImage& origen, const QRect& rOrigen) {
  copiaConModo(rDestino, origen, rOrigen, modoCopia, false, 0, 0);
}

// The size is the logical one, so a 10 by 10 picture of ratio 1 covers 20 by 20 device pixels on
// an image of ratio 2.
void Lienzo::dibuja(int x, int y, const QImage& origen) {
  const QSize tam = tamanoLogico(origen);
  copia(QRect(QPoint(x, y), tam), origen, QRect(QPoint(0, 0), tam));
}

void Lienzo::estira(const QRect& rDestino, const QImage& origen) {
  copia(rDestino, origen, QRect(QPoint(0, 0), tamanoLogico(origen)));
}

// Uses the brush colour even when the brush style is `claro`, and ignores `modoCopia`.
void Lienzo::copiaConPincel(const QRect& rDestino, const QImage& origen, const QRect& rOrigen,
                            const QColor& reemplazado) {
  copiaConModo(rDestino, origen, rOrigen, ModoCopia::normal, true, rgbDe(reemplazado), rgbDe(pincel.color));
}

void Lienzo::dibujaTransparente(int x, int y, const QImage& origen, const QColor& transparente) {
  const QRect rOrigen(QPoint(0, 0), tamanoLogico(origen));
  const QRect rDestino = rOrigen.translated(x, y);
  // For an opaque pixel 0x123456 over 0x00ff00, the AND pass leaves 0x003400 and the OR pass then
  // gives 0x123456. Both passes name their mode, so `modoCopia` is neither read nor changed.
  const QRgb t = rgbDe(transparente);
  // (D AND S) OR S is S, and (D AND white) OR black is D: the two passes give
  // the picture where it is opaque and leave the destination where it is not.
  copiaConModo(rDestino, origen, rOrigen, ModoCopia::y, true, t, 0xffffffffu);
  copiaConModo(rDestino, origen, rOrigen, ModoCopia::o, true, t, kOpaco);
}

bool Lienzo::dibujoTransparenteCambia(int x, int y, const QImage& origen, const QColor& transparente) const {
  if (destino_->isNull() || origen.isNull()) return false;
  if (escala_ != 1 || origen.devicePixelRatio() != 1)
    return true;  // not worked out on a scaled screen: the copy is simply made
  // The same copy onto a copy of the stretch it covers, compared with it.
  const QRect zona = QRect(QPoint(x, y), origen.size()).intersected(destino_->rect());
  if (zona.isEmpty()) return false;
  const QImage antes = destino_->copy(zona);
  // Shares its pixels with `antes` until the trial drawing writes to it; from then on `antes`
  // still holds the old picture to compare with.
  QImage despues = antes;
  // The position is moved into the cut-out's own coordinates. At x = -3 the zone starts at 0, so
  // the offset stays -3 and the same part is clipped.
  Lienzo(despues).dibujaTransparente(x - zona.x(), y - zona.y(), origen, transparente);
  return despues != antes;
}

// ---- Text --------------------------------------------------------------------

QSize Lienzo::extensionTexto(const QString& texto) const {
  // Measured with the same unsmoothed font and the same image as in `escribeEn`; other metrics
  // could give a size that does not fit the drawn text.
  const QFontMetrics fm(sinSuavizado(fuente), destino_);
  return QSize(fm.horizontalAdvance(texto), fm.height());
}

void Lienzo::escribeEn(const QRect* recorte, int x, int y, const QString& texto) {
  if (destino_->isNull()) return;
  QPainter p(destino_);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(sinSuavizado(fuente));
  // The clip is set before the background fill so that it limits the fill as well as the letters.
  if (recorte) p.setClipRect(*recorte);
  const QFontMetrics fm(sinSuavizado(fuente), destino_);
  const QRect celda(x, y, fm.horizontalAdvance(texto), fm.height());
  if (pincel.estilo == EstiloPincel::solido) p.fillRect(celda, pincel.color);
  p.setPen(colorFuente);
  // Qt places text by its baseline, so the ascent is added to the top of the cell: y = 10 with an
  // ascent of 12 draws at 22.
  p.drawText(x, y + fm.ascent(), texto);
}

void Lienzo::escribe(int x, int y, const QString& texto) { escribeEn(nullptr, x, y, texto); }

void Lienzo::escribeRecortado(const QRect& recorte, int x, int y, const QString& texto) {
  escribeEn(&recorte, x, y, texto);
}

QRect Lienzo::escribeCentrado(const QRect& r, const QString& texto) {
  if (destino_->isNull()) return QRect();
  // The marked character is the one after the first single "&".
  QString visible;
  visible.reserve(texto.size());
  // Index into `visible`, not into `texto`, because the underline is measured on the text without
  // its marks. "A&&B&C" gives "A&BC" with the mark at 3. It stays -1 when nothing is to be
  // underlined.
  qsizetype marcada = -1;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'&') {
      // A lone "&" at the end has no character to mark and is dropped.
      if (i + 1 >= texto.size()) break;
      if (texto[i + 1] != u'&' && marcada < 0) marcada = visible.size();
      visible += texto[++i];
      continue;
    }
    visible += texto[i];
  }
  const QFontMetrics fm(sinSuavizado(fuente), destino_);
  const QSize ext(fm.horizontalAdvance(visible), fm.height());
  // Text larger than `r` gets a negative offset and sticks out on both sides; the clip cuts the
  // drawing, but the returned cell keeps its full size.
  const QRect celda(r.left() + (r.width() - ext.width()) / 2, r.top() + (r.height() - ext.height()) / 2,
                    ext.width(), ext.height());
  QPainter p(destino_);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(sinSuavizado(fuente));
  p.setClipRect(r);
  if (pincel.estilo == EstiloPincel::solido) p.fillRect(celda, pincel.color);
  p.setPen(colorFuente);
  const int base = celda.top() + fm.ascent();
  p.drawText(celda.left(), base, visible);
  if (marcada >= 0) {
    // The underline spans the difference between the text widths before and after the marked
    // character, so it follows the font's real advances.
    const int x1 = celda.left() + fm.horizontalAdvance(visible.left(marcada));
    const int x2 = celda.left() + fm.horizontalAdvance(visible.left(marcada + 1));
    const int grosor = std::max(1, fm.lineWidth());
    p.fillRect(QRect(x1, base + fm.underlinePos(), x2 - x1, grosor), colorFuente);
  }
  return celda;
}

// Has to follow the same rules as the loop in `escribeCentrado`, or the caption would differ from
// the drawn text. A single "&" at the end disappears in both.
QString Lienzo::sinAmpersands(const QString& texto) {
  QString s;
  s.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'&') {
      if (i + 1 < texto.size()) s += texto[++i];  // "&&" gives "&", "&x" gives "x"
      continue;
    }
    s += texto[i];
  }
  return s;
}

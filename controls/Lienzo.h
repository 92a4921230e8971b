#pragma once

// The drawing canvas every self-drawn control paints with.
//
// A `Lienzo` draws onto a QImage it does not own, with the pixel rules of the
// classic desktop canvas the controls were designed for:
//
//  - Rectangles are (left, top)-(right, bottom) with right and bottom
//    EXCLUSIVE: QRect r stands for (r.left(), r.top())-(r.left() + r.width(),
//    r.top() + r.height()). Build one from exclusive edges with `rectExcl`.
//  - A line covers its start point and stops one pixel before its end point;
//    a polyline is a chain of such lines, so its last point is left out.
//  - Colour copies are exact bitwise operations on 0xRRGGBB pixels.
//  - No antialiasing anywhere. Text pixels are Qt's; where the text goes is ours.
//  - Everything is clipped to the destination image; a source rectangle that
//    reaches outside its picture contributes nothing there (the destination keeps
//    its pixels), so no copy ever reads outside a picture's memory.
//
// Geometry is in logical pixels. On an image whose devicePixelRatio is above 1
// (a scaled desktop) every logical pixel is the block of whole device pixels
// between the rounded device positions of its edges, so lines and frames stay
// one logical pixel wide and meet without gaps; text is drawn at the device
// resolution; a picture of the same ratio is copied pixel for pixel, any other
// one stretched to its logical size. At ratio 1 all this is the identity.
//
// The destination image is QImage::Format_RGB32, or Format_ARGB32_Premultiplied
// for a control with a see-through background (the constructor converts any
// other format to RGB32 once). Every pixel the canvas draws is opaque; on a
// see-through pixel the copy modes other than `normal` combine with black. Fills, lines, frames and 1:1
// copies of RGB32 pictures write the pixels directly and allocate nothing.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <initializer_list>

// The desktop's system colours the controls are described with. They are looked
// up in the application palette at the moment of use, so the controls follow
// the desktop theme; `clGray` and `clBlack` are fixed colours.
enum class ColorSistema {
  clBtnFace,       // face of buttons            (QPalette::Button)
  clBtnHighlight,  // lit edge of a 3-D element  (QPalette::Light)
  clBtnShadow,     // shaded edge of 3-D element (QPalette::Dark)
  clWindowFrame,   // window frames, dark edges  (QPalette::Shadow)
  clGray,          // RGB 128, 128, 128
  clBlack,         // RGB 0, 0, 0
};
using enum ColorSistema;

// The colour of `c` in the current application palette (active group).
QColor colorSistema(ColorSistema c);

// The rectangle (izq, arriba)-(der, abajo) with exclusive right and bottom edges.
constexpr QRect rectExcl(int izq, int arriba, int der, int abajo) {
  return QRect(izq, arriba, der - izq, abajo - arriba);
}

// A font given the desktop way: a negative height is the character height in
// pixels (−13 gives 13-pixel characters); a positive one is the cell height,
// taken here as the pixel size too.
QFont fuenteDeAltura(const QString& familia, int altura);

struct Pluma {
  QColor color = Qt::black;
  int ancho = 1;  // pixels; lines wider than 1 are drawn by Qt (square caps, miter joins)
};

enum class EstiloPincel { solido, claro };

struct Pincel {
  QColor color = Qt::white;
  EstiloPincel estilo = EstiloPincel::solido;  // `claro`: fills nothing, text has no background
};

// How the copies (`copia`, `dibuja`, `estira`) combine source S with destination D.
enum class ModoCopia {
  normal,      // D := S                   (SRCCOPY)
  invertida,   // D := NOT S               (NOTSRCCOPY)
  y,           // D := D AND S             (SRCAND)
  o,           // D := D OR S              (SRCPAINT)
  xorDestino,  // D := D XOR S             (SRCINVERT)
};

class Lienzo {
 public:
  // Binds the canvas to `destino` for its whole life; the image must outlive it.
  explicit Lienzo(QImage& destino);

  QImage& imagen() { return *destino_; }
  // Device pixels per logical pixel of the destination.
  qreal escala() const { return escala_; }
  // A picture of `tam` logical pixels at `escala` device pixels each.
  static QImage imagenLogica(QSize tam, qreal escala, QImage::Format formato = QImage::Format_RGB32);
  // The size of `imagen` in logical pixels.
  static QSize tamanoLogico(const QImage& imagen);
  // Makes `imagen` a picture of `tam` logical pixels at `escala` unless it is
  // one already; true when it was made anew (its pixels are then undefined).
  static bool ajustaImagen(QImage& imagen, QSize tam, qreal escala,
                           QImage::Format formato = QImage::Format_RGB32);
  const QImage& imagen() const { return *destino_; }
  // Binds the canvas to another image (pen, brush, font and copy mode stay).
  void enlaza(QImage& destino);

  // Drawing state, read and written freely like the fields of the desktop canvas.
  Pluma pluma;
  Pincel pincel;
  QFont fuente;
  QColor colorFuente = Qt::black;  // colour of text output
  ModoCopia modoCopia = ModoCopia::normal;

  // --- Pixels --------------------------------------------------------------
  QColor pixel(int x, int y) const;              // invalid QColor outside the image (top-left device pixel)
  void ponPixel(int x, int y, const QColor& c);  // ignored outside the image

  // --- Areas ----------------------------------------------------------------
  // FillRect: fills `r` with the brush colour (nothing with a clear brush).
  void rellena(const QRect& r);
  // FrameRect: a one-pixel border just inside `r`, in the BRUSH colour.
  void contorno(const QRect& r);
  // Rectangle: outline on the border pixels of `r` in the pen, interior filled
  // with the brush when it is solid. With a pen of width 1 the outline covers
  // exactly columns left and right−1 and rows top and bottom−1.
  void rectangulo(const QRect& r);

  // --- Lines ----------------------------------------------------------------
  void mueveA(int x, int y);  // MoveTo
  void mueveA(QPoint p) { mueveA(p.x(), p.y()); }
  void lineaA(int x, int y);  // LineTo: end point left out, pen position := end
  void lineaA(QPoint p) { lineaA(p.x(), p.y()); }
  // Polyline: lines between consecutive points, the last point left out;
  // pen position ends at the last point.
  void polilinea(std::initializer_list<QPoint> puntos);
  // A single line from `a` to `b`, `b` left out (= mueveA(a); lineaA(b)).
  void linea(QPoint a, QPoint b);

  // --- 3-D frames and focus -------------------------------------------------
  // Frame3D: `ancho` nested one-pixel rings over `r`, from the outside in. In
  // each ring the left and top edges take `claro`, the right and bottom edges
  // `oscuro`; the top-right and bottom-left corner pixels go with `oscuro`.
  // Returns the rectangle left inside the rings. Leaves the pen one pixel wide
  // in `oscuro` (with `ancho` 0 nothing is drawn and only the width becomes 1).
  QRect marco3D(const QRect& r, const QColor& claro, const QColor& oscuro, int ancho);
  // DrawFocusRect: inverts every other pixel of the one-pixel border of `r`
  // (those with x + y even), so drawing it twice removes it.
  void rectanguloFoco(const QRect& r);

  // --- Copies between pictures (all use `modoCopia`) ---------------------------
  // CopyRect: copies rectangle `rOrigen` of `origen` onto `rDestino`,
  // stretched by nearest neighbour when the sizes differ. `origen` may be the
  // canvas's own image; overlapping parts are exact in the normal mode.
  void copia(const QRect& rDestino, const QImage& origen, const QRect& rOrigen);
  // Draw: the whole of `origen` with its top-left pixel at (x, y).
  void dibuja(int x, int y, const QImage& origen);
  // StretchDraw: the whole of `origen` stretched onto `rDestino`.
  void estira(const QRect& rDestino, const QImage& origen);
  // BrushCopy: like `copia` in normal mode, but every source pixel of colour
  // `reemplazado` is drawn in the brush colour instead.
  void copiaConPincel(const QRect& rDestino, const QImage& origen, const QRect& rOrigen,
                      const QColor& reemplazado);
  // Transparent copy of the whole of `origen` at (x, y): pixels of colour
  // `transparente` leave the destination as it was, every other pixel replaces
  // it. Done the classic way, an AND copy of the picture with the transparent
  // colour turned white followed by an OR copy with it turned black; the copy
  // mode is the same afterwards.
  void dibujaTransparente(int x, int y, const QImage& origen, const QColor& transparente);
  // Whether that transparent copy would change any pixel of the destination.
  // Asking first spares a picture shared with others, such as one read from
  // the program's resources, the copy that writing into it would make.
  bool dibujoTransparenteCambia(int x, int y, const QImage& origen, const QColor& transparente) const;

  // --- Text (font `fuente`, colour `colorFuente`) -------------------------------
  // Width and height of `texto` in the canvas font (height = the font's line height).
  QSize extensionTexto(const QString& texto) const;
  // TextOut: `texto` with the top-left of its cell at (x, y); with a solid brush
  // the cell (extensionTexto) is first filled with the brush colour.
  void escribe(int x, int y, const QString& texto);
  // TextRect: as `escribe`, but nothing is drawn outside `recorte`.
  void escribeRecortado(const QRect& recorte, int x, int y, const QString& texto);
  // DrawText with single line, centred both ways in `r`: "&" is not drawn and
  // underlines the next character, "&&" draws one "&". With a solid brush the
  // text's cell is first filled with the brush colour. Clipped to `r`.
  // Returns the text cell.
  QRect escribeCentrado(const QRect& r, const QString& texto);
  // The caption of a text as drawn by escribeCentrado ("&x" -> "x", "&&" -> "&").
  static QString sinAmpersands(const QString& texto);

 private:
  void lineaPixeles(int x1, int y1, int x2, int y2, QRgb c);
  void lineaAncha(QPoint a, QPoint b);
  void rellenaColor(const QRect& r, QRgb c);
  void rellenaDispositivo(const QRect& r, QRgb c);
  int disp(int v) const;  // a logical edge in device pixels
  QRect aDispositivo(const QRect& r) const;
  void copiaConModo(const QRect& rDestino, const QImage& origen, const QRect& rOrigen, ModoCopia modo,
                    bool reemplaza, QRgb reemplazado, QRgb porColor);
  void escribeEn(const QRect* recorte, int x, int y, const QString& texto);

  QImage* destino_;
  qreal escala_ = 1;
  QPoint posPluma_{0, 0};
};

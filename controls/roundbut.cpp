/*
 * Draws a push button by hand. pinta() composes face, frame, glyph half and caption in imagen_
 * through lienzo_, and paintEvent copies that image onto the widget. The mouse handlers flip
 * hover_, which selects the frame, the glyph half and the caption colour, and redraw at once, so
 * imagen() already shows the new state when OnEnter or OnExit is emitted. cargaGlyph makes the
 * double pictures whose halves rectGlifo measures.
 */
#include "roundbut.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include "Dibujo.h"

namespace {

constexpr int kXGlifo = 9;         // the glyph's left edge
constexpr int kSeparoCaption = 2;  // caption rectangle starts this far right of the glyph image
constexpr int kMaxCaption = 255;   // the caption is drawn from a buffer of 256 characters

}  // namespace

TRoundButton::TRoundButton(QWidget* parent) : TRoundButton(QString(), parent) {}

TRoundButton::TRoundButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent),
      brush_{colorSistema(clBtnFace), EstiloPincel::solido},
      font_(QApplication::font()) {
  connect(this, &QAbstractButton::clicked, this, &TRoundButton::OnClick);
}

void TRoundButton::setGlyph(const QImage& glyph) {
  // Without its source, pinta no longer replaces this picture when the pixel ratio changes.
  origenGlyph_ = nullptr;
  glyph_ = glyph.convertToFormat(QImage::Format_RGB32);
}

void TRoundButton::setOrigenGlyph(std::function<QImage(qreal escala)> origen) {
  origenGlyph_ = std::move(origen);
  // The source must return an image that carries the ratio it was asked for, or pinta would call
  // it again at every paint. An empty function clears the glyph, as calling it would throw.
  glyph_ = origenGlyph_ ? origenGlyph_(devicePixelRatio()).convertToFormat(QImage::Format_RGB32) : QImage();
}

void TRoundButton::setBrush(const Pincel& brush) {
  if (brush.color == brush_.color && brush.estilo == brush_.estilo) return;
  brush_ = brush;
  StyleChanged();
}

void TRoundButton::setBrushColor(const QColor& color) { setBrush({color, brush_.estilo}); }

void TRoundButton::setCaptionFont(const QFont& font) {
  if (font == font_) return;
  font_ = font;
  StyleChanged();
}

void TRoundButton::setFontColor(const QColor& color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  StyleChanged();
}

void TRoundButton::StyleChanged() { update(); }

// With a glyph of logical size 36 x 17 in a button 25 high, the half is 18 wide and y is 12 - 8 =
// 4, so the result is (9, 4, 18 x 17). Without a glyph the height is forced to 0 too, which makes
// the rectangle empty and lets pinta skip the copy.
QRect TRoundButton::rectGlifo() const {
  const int anchoImagen = Lienzo::tamanoLogico(glyph_).width() / 2;
  const int alto = Lienzo::tamanoLogico(glyph_).height();
  return QRect(kXGlifo, height() / 2 - alto / 2, anchoImagen, anchoImagen > 0 ? alto : 0);
}

// kXGlifo does not enter here: a 36-wide glyph gives a left edge of 18 + 2 = 20, while the glyph
// itself covers 9 to 26.
QRect TRoundButton::rectCaption() const {
  return rectExcl(Lienzo::tamanoLogico(glyph_).width() / 2 + kSeparoCaption, 0, width(), height());
}

QSize TRoundButton::sizeHint() const {
  // The "&" marks are taken out first, because they are not drawn and would widen the hint.
  const int texto = QFontMetrics(font_).horizontalAdvance(Lienzo::sinAmpersands(text()));
  // QRect::right() is the last column inside, hence the + 1. A 36-wide glyph gives 27 + 2 + text +
  // 18.
  return QSize(rectGlifo().right() + 1 + kSeparoCaption + texto + 2 * kXGlifo,
               std::max(25, Lienzo::tamanoLogico(glyph_).height() + 2));
}

void TRoundButton::pintaMarco(FormaMarco forma) {
  const int w = width(), h = height();
  const QColor luz = colorSistema(clBtnHighlight), marco = colorSistema(clWindowFrame);
  // The sunken frame is the raised one with its two colours swapped.
  const QColor& claro = forma == FormaMarco::elevado ? luz : marco;
  const QColor& oscuro = forma == FormaMarco::elevado ? marco : luz;
  lienzo_.pluma = {claro, 1};
  lienzo_.linea({2, 1}, {w, 1});      // top
  lienzo_.linea({2, 1}, {2, h});      // left, outer
  lienzo_.linea({3, 2}, {3, h - 1});  // left, inner
  lienzo_.pluma.color = oscuro;
  lienzo_.linea({w - 1, 1}, {w - 1, h});      // right, outer
  lienzo_.linea({w - 2, 2}, {w - 2, h - 1});  // right, inner
  // Drawn last, so the corner at (2, h - 1), already crossed by the outer left line, takes this
  // line's colour.
  lienzo_.linea({2, h - 1}, {w, h - 1});      // bottom
}

void TRoundButton::pinta(bool seleccionado, bool enfocado) {
  const qreal escala = devicePixelRatio();
  if (Lienzo::ajustaImagen(imagen_, size(), escala)) lienzo_.enlaza(imagen_);
  // Only a glyph with a source follows the screen's ratio; one given to setGlyph keeps its own
  // resolution.
  if (origenGlyph_ && glyph_.devicePixelRatio() != escala)
    glyph_ = origenGlyph_(escala).convertToFormat(QImage::Format_RGB32);
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;

  // The face.
  lienzo_.pincel = brush_;
  lienzo_.rellena(rectExcl(0, 0, w, h));
  if (hover_) pintaMarco(seleccionado ? FormaMarco::hundido : FormaMarco::elevado);

  // The glyph: left half under the mouse, right half otherwise; an odd last column never shows.
  const QRect destino = rectGlifo();
  if (!destino.isEmpty()) {
    lienzo_.modoCopia = ModoCopia::normal;
    const QRect mitad(hover_ ? 0 : destino.width(), 0, destino.width(), destino.height());
    lienzo_.copia(destino, glyph_, mitad);
  }

  // Focus shows the sunken frame over everything else.
  if (enfocado) pintaMarco(FormaMarco::hundido);

  lienzo_.fuente = font_;
  // Being disabled wins over the hover colour, and fontColor_ shows only under the mouse.
  lienzo_.colorFuente = !isEnabled() ? colorSistema(clBtnShadow) : hover_ ? fontColor_ : QColor(Qt::black);
  lienzo_.pincel = {brush_.color, EstiloPincel::solido};
  lienzo_.escribeCentrado(rectCaption(), text().left(kMaxCaption));
}

void TRoundButton::paintEvent(QPaintEvent*) {
  pinta();
  QPainter(this).drawImage(0, 0, imagen_);
}

void TRoundButton::enterEvent(QEnterEvent* e) {
  if (!isEnabled()) return;
  QPushButton::enterEvent(e);
  hover_ = true;
  pinta();
  update();
  emit OnEnter();
}

void TRoundButton::leaveEvent(QEvent* e) {
  // Comes before the enabled check, so a disabled button gives up its own cursor as well.
  unsetCursor();
  if (!isEnabled()) return;
  QPushButton::leaveEvent(e);
  hover_ = false;
  pinta();
  update();
  emit OnExit();
}

QImage cargaGlyph(const QString& recurso, QSize tamano, qreal escala) {
  // The static local registers the resources once, at the first call. Q_INIT_RESOURCE cannot be
  // used inside a namespace, so this function has to stay outside one.
  static const bool registrado = [] {
    Q_INIT_RESOURCE(controls);
    return true;
  }();
  Q_UNUSED(registrado);
  if (recurso.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
    return escala == 1 ? cargaDibujo(recurso, tamano, Qt::white)
                       : svgEnEscala(recurso, tamano, escala, Qt::white);
  const QImage leida(recurso);
  const QImage img = Lienzo::imagenLogica(tamano, escala);
  if (leida.isNull() || img.isNull()) return QImage();
  // scaled() ignores the aspect ratio by default, so the picture fills the requested size exactly.
  QImage escalada = leida.scaled(img.size()).convertToFormat(QImage::Format_RGB32);
  // Without this, rectGlifo would take device pixels for logical ones.
  escalada.setDevicePixelRatio(escala);
  return escalada;
}

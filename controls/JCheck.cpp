#include "JCheck.h"

#include "Dibujo.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Resources of a static library have to be registered by hand, from the global namespace.
static void registraRecursosJCheck() {
  static const bool hecho = [] {
    Q_INIT_RESOURCE(controls);
    return true;
  }();
  (void)hecho;
}

namespace {

constexpr QSize kTamanoInicial(98, 20);
constexpr int kLargoMaximoTitulo = 255;

// numerador / denominador rounded to the nearest whole number, halves to the
// even neighbour (denominador > 0). Integer arithmetic, so 36 / 10 is exactly 3.6.
int redondeaPar(int numerador, int denominador) {
  int cociente = numerador / denominador;
  int resto = numerador % denominador;
  if (resto < 0) {  // floor division, so that the rest is never negative
    resto += denominador;
    --cociente;
  }
  if (2 * resto > denominador || (2 * resto == denominador && (cociente & 1) != 0)) ++cociente;
  return cociente;
}
}  // namespace

QColor ColorControl::actual() const {
  if (const auto* sistema = std::get_if<ColorSistema>(&valor_)) return colorSistema(*sistema);
  return std::get<QColor>(valor_);
}

TJCheck::TJCheck(QWidget* parent) : QWidget(parent), lienzo_(imagen_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  resize(kTamanoInicial);
}

TJCheck::~TJCheck() = default;

// ---- Properties ----------------------------------------------------------------

void TJCheck::setStretchBitMaps(bool valor) {
  if (valor == stretchBitMaps_) return;
  stretchBitMaps_ = valor;
  repinta();
}

void TJCheck::setSizeToBitMap(bool valor) {
  if (valor == sizeToBitMap_) return;
  sizeToBitMap_ = valor;
  if (sizeToBitMap_) setCheckBoxWidth(quint16(checkedBitMap_.height() + 2 * checkBevelWidth_));
}

void TJCheck::setCheckType(TCheckType valor) {
  if (valor == checkType_ || valor < ctBitMap || valor > ctUserDraw) return;
  checkType_ = valor;
  repinta();
}

void TJCheck::setCheckWidth(quint16 valor) {
  if (valor == checkWidth_) return;
  checkWidth_ = valor;
  repinta();
}

void TJCheck::setGrayedColor(const ColorControl& valor) {
  if (valor == grayedColor_) return;
  grayedColor_ = valor;
  repinta();
}

void TJCheck::setColor(const ColorControl& valor) {
  if (valor == color_) return;
  color_ = valor;
  repinta();
}

void TJCheck::setCheckBevelStyle(TBevelCut valor) {
  if (valor == checkBevelStyle_ || valor < bvNone || valor > bvSpace) return;
  checkBevelStyle_ = valor;
  repinta();
}

void TJCheck::setCheckBoxWidth(quint16 valor) {
  if (valor == checkBoxWidth_) return;
  checkBoxWidth_ = valor;
  repinta();
}

void TJCheck::setCheckBevelWidth(quint16 valor) {
  if (valor == checkBevelWidth_) return;
  checkBevelWidth_ = valor;
  repinta();
}

void TJCheck::setTextIndentSize(quint16 valor) {
  if (valor == textIndentSize_) return;
  textIndentSize_ = valor;
  repinta();
}

void TJCheck::setCheckedBitMap(const QImage& imagen) {
  if (&imagen == &checkedBitMap_) return;
  checkedBitMap_ = enRgb32(imagen);
  if (sizeToBitMap_) setCheckBoxWidth(quint16(checkedBitMap_.height() + 2 * checkBevelWidth_));
}

void TJCheck::setUnCheckedBitMap(const QImage& imagen) {
  if (&imagen == &unCheckedBitMap_) return;
  unCheckedBitMap_ = enRgb32(imagen);
}

void TJCheck::setCaption(const QString& texto) {
  if (texto != caption_) caption_ = texto.left(kLargoMaximoTitulo);
  repinta();
}

void TJCheck::setChecked(bool valor) { setState(valor ? cbChecked : cbUnchecked); }

void TJCheck::setTransparentColor(const ColorControl& valor) {
  if (valor == transparentColor_) return;
  transparentColor_ = valor;
  repinta();
}

void TJCheck::setDown(bool valor) {
  if (valor == down_) return;
  down_ = valor;
  repinta();
}

void TJCheck::setCheckColor(const ColorControl& valor) {
  checkColor_ = valor;
  repinta();
}

void TJCheck::setState(TCheckBoxState valor) {
  if (valor == state_ || valor < cbUnchecked || valor > cbGrayed) return;
  state_ = valor;
  repinta();
  avisaEstadoCambiado();
  emit OnClick(this);
}

// As a toolkit check box does when it is checked: a screen reader hears the new state.
void TJCheck::avisaEstadoCambiado() {
  if (!QAccessible::isActive()) return;
  QAccessible::State cambiado;
  cambiado.checked = true;
  cambiado.checkStateMixed = true;
  QAccessibleStateChangeEvent evento(this, cambiado);
  QAccessible::updateAccessibility(&evento);
}

void TJCheck::setTabStop(bool valor) { setFocusPolicy(valor ? Qt::StrongFocus : Qt::ClickFocus); }

void TJCheck::toggle() { setChecked(!Checked()); }

// ---- Painting ------------------------------------------------------------------

TJCheck::Caja TJCheck::caja() const {
  const int b = checkBoxWidth_;
  const int arriba = height() / 2 - b / 2;
  return Caja{1, arriba, b + 1, arriba + b};
}

bool TJCheck::dentro(QPoint p) const {
  return p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

// A paint request is served at once; a hidden control paints when it is shown.
void TJCheck::repinta() {
  if (isVisible()) Paint();
}

void TJCheck::Paint() {
  if (Lienzo::ajustaImagen(imagen_, size(), devicePixelRatio())) lienzo_.enlaza(imagen_);
  if (imagen_.isNull()) return;
  const QColor fondo = color_.actual();
  imagen_.fill(fondo);  // the background erase that comes before every paint
  lienzo_.fuente = font();
  lienzo_.colorFuente = palette().color(QPalette::Active, QPalette::WindowText);  // the same when disabled
  lienzo_.pincel = Pincel{fondo, EstiloPincel::solido};
  lienzo_.modoCopia = ModoCopia::normal;
  const Caja c = caja();
  pintaCaja(c);
  const QRect marcoFoco = pintaTitulo(c);
  pintaContenido(c);
  pintaFoco(marcoFoco);
  update();
}

// Not pressed: the box outlined with the pen as the last paint left it, then
// its 3-D frame. Pressed: a 2-pixel black outline one pixel down and right.
void TJCheck::pintaCaja(const Caja& c) {
  if (down_) {
    lienzo_.pluma = Pluma{QColor(0, 0, 0), 2};
    lienzo_.rectangulo(rectExcl(c.L + 1, c.T + 1, c.R + 1, c.Bt + 1));
    lienzo_.pluma.ancho = 1;
    return;
  }
  const QRect r = rectExcl(c.L, c.T, c.R, c.Bt);
  lienzo_.rectangulo(r);
  const QColor fondo = color_.actual();
  switch (checkBevelStyle_) {
    case bvNone:
      lienzo_.marco3D(r, fondo, fondo, checkBevelWidth_);
      break;
    case bvLowered:
      lienzo_.marco3D(r, colorSistema(clBtnShadow), colorSistema(clBtnHighlight), checkBevelWidth_);
      break;
    case bvRaised:
      lienzo_.marco3D(r, colorSistema(clBtnHighlight), colorSistema(clBtnShadow), checkBevelWidth_);
      break;
    case bvSpace:
      break;
  }
}

QRect TJCheck::pintaTitulo(const Caja& c) {
  const int alturaFuente = -(font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize());
  const int x = c.R + textIndentSize_;
  const int y = height() / 2 + alturaFuente / 2 - 1;
  const QSize ext = lienzo_.extensionTexto(caption_);
  lienzo_.escribe(x, y, caption_);
  return rectExcl(x - 1, y, x + ext.width() + 2, y + ext.height() + 1);
}

void TJCheck::pintaImagen(const Caja& c, const QImage& imagen) {
  const int bw = checkBevelWidth_;
  const QRect destino = rectExcl(c.L + bw, c.T + bw, c.R - bw, c.Bt - bw);
  if (stretchBitMaps_) {
    lienzo_.estira(destino, imagen);
    return;
  }
  // Unscaled: a picture smaller than the box leaves the rest of the box as it is.
  const int lado = checkBoxWidth_ - 2 * bw;
  lienzo_.copiaConPincel(destino, imagen, rectExcl(0, 0, lado, lado), transparentColor_.actual());
}

void TJCheck::pintaContenido(const Caja& c) {
  const quint16 L = quint16(c.L), T = quint16(c.T), R = quint16(c.R), Bt = quint16(c.Bt);
  switch (state_) {
    case cbChecked:
      lienzo_.pluma = Pluma{checkColor_.actual(), checkWidth_};
      switch (checkType_) {
        case ctBitMap:
          pintaImagen(c, checkedBitMap_);
          break;
        case ctCheckMark:
          DrawCheckMark(L, T, R, Bt);
          break;
        case ctVCheckMark:
          DrawVCheckMark(L, T, R, Bt);
          break;
        case ctCross:
          DrawCross(L, T, R, Bt);
          break;
        case ctUserDraw:
          break;
      }
      break;
    case cbGrayed:
      lienzo_.pincel.color = grayedColor_.actual();
      lienzo_.rectangulo(rectExcl(c.L + 1, c.T + 1, c.R + 1, c.Bt + 1));
      break;
    case cbUnchecked:
      if (checkType_ == ctBitMap) {
        lienzo_.pluma = Pluma{checkColor_.actual(), checkWidth_};
        pintaImagen(c, unCheckedBitMap_);
      }
      break;
  }
}

// The caption's frame is first wiped in the background colour, which also
// removes an earlier focus mark, then dotted while the control has the focus.
// The pen leaves every paint in the background colour.
void TJCheck::pintaFoco(const QRect& marcoFoco) {
  const QColor fondo = color_.actual();
  lienzo_.pincel = Pincel{fondo, EstiloPincel::solido};
  lienzo_.pluma.color = fondo;
  lienzo_.contorno(marcoFoco);
  if (hasFocus_) lienzo_.rectanguloFoco(marcoFoco);
}

// The corners come as 16-bit unsigned values: a box taller than the control
// has a negative top, which arrives as a number near 65536, and the mark,
// computed from it without wrapping back, lands far below the control.
void TJCheck::DrawCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt) {
  const int bw = checkBevelWidth_, b = checkBoxWidth_;
  const int x1 = L + bw + 1, x2 = R - bw - 1;
  const int yTop = T + bw + 1, yMid = T + bw + b / 2 + 1, yBot = Bt - bw - 1;
  lienzo_.mueveA(x1, yMid);
  lienzo_.lineaA(x1, yBot);
  lienzo_.lineaA(x2, yTop);
}

void TJCheck::DrawVCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt) {
  const int bw = checkBevelWidth_, b = checkBoxWidth_;
  const int x2 = R - bw - 1;
  const int yTop = T + bw + 1, yMid = T + bw + b / 2 + 1, yBot = Bt - bw - 1;
  // The low point is 0.3 of the way from the control's left edge to the box's inner right edge.
  const int xV = redondeaPar((R - bw) * 3, 10);
  lienzo_.mueveA(L + bw + 2, yMid);
  lienzo_.lineaA(xV, yBot);
  lienzo_.lineaA(x2, yTop);
}

void TJCheck::DrawCross(quint16 L, quint16 T, quint16 R, quint16 Bt) {
  const int bw = checkBevelWidth_;
  const int x1 = L + bw + 1, x2 = R - bw - 1;
  const int yTop = T + bw + 1, yBot = Bt - bw - 1;
  lienzo_.linea(QPoint(x1, yTop), QPoint(x2, yBot));
  lienzo_.linea(QPoint(x2, yTop), QPoint(x1, yBot));
}

// ---- Qt events -----------------------------------------------------------------

void TJCheck::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!imagen_.isNull()) p.drawImage(0, 0, imagen_);
}

void TJCheck::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  Paint();
}

void TJCheck::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  repinta();
}

void TJCheck::changeEvent(QEvent* evento) {
  QWidget::changeEvent(evento);
  switch (evento->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
      repinta();
      break;
    default:
      break;
  }
}

void TJCheck::mousePressEvent(QMouseEvent* evento) {
  setFocus(Qt::MouseFocusReason);
  hasFocus_ = true;
  const QPoint p = evento->position().toPoint();
  emit OnMouseDown(this, evento->button(), evento->modifiers(), p.x(), p.y());
  capturado_ = true;  // Qt keeps sending the moves here while the button is held
  setDown(true);
}

void TJCheck::mouseMoveEvent(QMouseEvent* evento) {
  const QPoint p = evento->position().toPoint();
  if (capturado_) setDown(dentro(p));
  emit OnMouseMove(this, evento->modifiers(), p.x(), p.y());
}

void TJCheck::mouseReleaseEvent(QMouseEvent* evento) {
  const QPoint p = evento->position().toPoint();
  capturado_ = false;
  setDown(false);
  if (dentro(p)) toggle();
  emit OnMouseUp(this, evento->button(), evento->modifiers(), p.x(), p.y());
}

void TJCheck::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Space) setDown(true);
  emit OnKeyDown(this, evento->key(), evento->modifiers());
  if (!evento->text().isEmpty()) emit OnKeyPress(this, evento->text());
  if (evento->key() != Qt::Key_Space) QWidget::keyPressEvent(evento);  // other keys travel on to the window
}

void TJCheck::keyReleaseEvent(QKeyEvent* evento) {
  // A held key repeats its presses only; the repeated releases some platforms
  // send in between must not toggle the box again and again.
  if (evento->isAutoRepeat()) return;
  if (evento->key() == Qt::Key_Space) {
    setDown(false);
    toggle();
  }
  emit OnKeyUp(this, evento->key(), evento->modifiers());
  if (evento->key() != Qt::Key_Space) QWidget::keyReleaseEvent(evento);
}

void TJCheck::focusInEvent(QFocusEvent* evento) {
  QWidget::focusInEvent(evento);
  hasFocus_ = true;
  repinta();
}

void TJCheck::focusOutEvent(QFocusEvent* evento) {
  QWidget::focusOutEvent(evento);
  hasFocus_ = false;
  repinta();
}

// ---- Pictures ------------------------------------------------------------------

QImage hojaSinMarca() {
  registraRecursosJCheck();
  return enRgb32(leeFormatoPropio(QStringLiteral(":/controles/jcheck_sin_marca.xpm"), "xpm"));
}

QImage hojaMarcada() {
  registraRecursosJCheck();
  return enRgb32(leeFormatoPropio(QStringLiteral(":/controles/jcheck_marcada.xpm"), "xpm"));
}

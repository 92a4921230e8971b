#include "JLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

TFontStyles estilosDe(const QFont& f) {
  TFontStyles s;
  if (f.bold()) s |= fsBold;
  if (f.italic()) s |= fsItalic;
  if (f.underline()) s |= fsUnderline;
  if (f.strikeOut()) s |= fsStrikeOut;
  return s;
}

QFont conEstilos(QFont f, TFontStyles estilos) {
  f.setBold(estilos.testFlag(fsBold));
  f.setItalic(estilos.testFlag(fsItalic));
  f.setUnderline(estilos.testFlag(fsUnderline));
  f.setStrikeOut(estilos.testFlag(fsStrikeOut));
  return f;
}

TJLabel::TJLabel(QWidget* parent) : TJLabel(QString(), parent) {}

TJLabel::TJLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  // The caption is drawn as it stands, so it is plain text to the toolkit too:
  // its label interface then reads a caption that looks like markup as shown.
  setTextFormat(Qt::PlainText);
  // Moves without a button pressed reach the label only with tracking on.
  setMouseTracking(true);
  ajustaTamano();
}

void TJLabel::setOnEnabled(bool on) {
  if (on == onEnabled_) return;
  onEnabled_ = on;
  if (!on && tieneCaptura()) {
    dentro_ = false;
    aplicaSalida();
    releaseMouse();
  }
}

bool TJLabel::tieneCaptura() const { return QWidget::mouseGrabber() == this; }

void TJLabel::setCaption(const QString& caption) {
  if (caption == text()) return;
  setText(caption);
  ajustaTamano();
  update();
}

QColor TJLabel::Color() const { return palette().color(QPalette::Window); }

void TJLabel::setColor(const QColor& c) {
  if (c == Color()) return;
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);  // repaints
}

QColor TJLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void TJLabel::setFontColor(const QColor& c) {
  if (c == FontColor()) return;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, c);
  setPalette(p);
}

void TJLabel::setFontStyle(TFontStyles s) {
  if (s == FontStyle()) return;
  setFont(conEstilos(font(), s));  // repaints; FontChange resizes with AutoSize
}

void TJLabel::setTransparent(bool t) {
  if (t == transparent_) return;
  transparent_ = t;
  update();
}

void TJLabel::setAutoSize(bool a) {
  if (a == autoSize_) return;
  autoSize_ = a;
  ajustaTamano();
}

void TJLabel::ajustaTamano() {
  if (autoSize_) resize(sizeHint());
}

QSize TJLabel::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(text()), fm.height());
}

void TJLabel::aplicaHover() {
  setColor(onMoveBColor_);
  setFontColor(onMoveFColor_);
  setFontStyle(onStyles_);
}

void TJLabel::aplicaSalida() {
  setColor(offMoveBColor_);
  setFontColor(offMoveFColor_);
  setFontStyle({});  // no style at all, not the one the label had before
}

void TJLabel::mouseMoveEvent(QMouseEvent* e) {
  // This replaces the base label's handling: no mouse-move event goes further.
  e->accept();
  if (!onEnabled_) return;
  if (!tieneCaptura()) {
    grabMouse();
    if (isEnabled() && isVisible() && window()->isActiveWindow()) aplicaHover();
  }
  const QPoint p = e->position().toPoint();
  const bool fuera = p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height();
  if (tieneCaptura() && dentro_ && fuera) {
    dentro_ = false;
    aplicaSalida();
    releaseMouse();
  }
  if (tieneCaptura() && !fuera && !dentro_) dentro_ = true;
}

void TJLabel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  if (e->type() == QEvent::FontChange) ajustaTamano();
  // Qt hands a disabled widget no mouse events: a grab kept now would leave
  // the whole program without a mouse. The look stays, as after any lost grab.
  if (e->type() == QEvent::EnabledChange && !isEnabled() && tieneCaptura()) releaseMouse();
}

void TJLabel::pinta() {
  if (Lienzo::ajustaImagen(imagen_, size(), devicePixelRatio(), QImage::Format_ARGB32_Premultiplied))
    lienzo_.enlaza(imagen_);
  if (imagen_.isNull()) return;
  if (transparent_) {
    imagen_.fill(Qt::transparent);
  } else {
    lienzo_.pincel = {Color(), EstiloPincel::solido};
    lienzo_.rellena(rect());
  }
  lienzo_.fuente = font();
  lienzo_.pincel.estilo = EstiloPincel::claro;
  if (isEnabled()) {
    lienzo_.colorFuente = FontColor();
    lienzo_.escribe(0, 0, text());
  } else {
    // The desktop's disabled caption: engraved, highlight below right, shadow on top.
    lienzo_.colorFuente = colorSistema(clBtnHighlight);
    lienzo_.escribe(1, 1, text());
    lienzo_.colorFuente = colorSistema(clBtnShadow);
    lienzo_.escribe(0, 0, text());
  }
}

void TJLabel::paintEvent(QPaintEvent*) {
  pinta();
  QPainter(this).drawImage(0, 0, imagen_);
}

#pragma once

// TJLabel: a text label that can take another background colour, font colour
// and font style while the pointer is over it, and give them up when the
// pointer leaves. The behaviour is on only while `OnEnabled` is true.
//
// Leaving is detected the classic way: on the first move over the label it
// grabs the mouse, so that it keeps receiving moves after the pointer has left;
// the first move it receives outside its bounds (inclusive: x = width or
// y = height still counts as inside) ends the hover look and releases the grab.
//
// The label draws its caption on one line from its top-left corner, in its
// font and font colour, over its background colour unless it is transparent,
// through a `Lienzo` into its own image (`imagen()`), which paintEvent shows.

#include "Lienzo.h"

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QLabel>
#include <QString>

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The styles of a font, and a font with exactly the given styles.
TFontStyles estilosDe(const QFont& f);
QFont conEstilos(QFont f, TFontStyles estilos);

class TJLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TJLabel(QWidget* parent = nullptr);
  explicit TJLabel(const QString& caption, QWidget* parent = nullptr);

  // The hover behaviour. Writing any of these only stores the value; the
  // current colours and style are not touched and nothing is repainted.
  QColor OnMoveBColor() const { return onMoveBColor_; }
  void setOnMoveBColor(const QColor& c) { onMoveBColor_ = c; }
  QColor OffMoveBColor() const { return offMoveBColor_; }
  void setOffMoveBColor(const QColor& c) { offMoveBColor_ = c; }
  QColor OnMoveFColor() const { return onMoveFColor_; }
  void setOnMoveFColor(const QColor& c) { onMoveFColor_ = c; }
  QColor OffMoveFColor() const { return offMoveFColor_; }
  void setOffMoveFColor(const QColor& c) { offMoveFColor_ = c; }
  TFontStyles OnStyles() const { return onStyles_; }
  void setOnStyles(TFontStyles s) { onStyles_ = s; }
  bool OnEnabled() const { return onEnabled_; }
  // Switching the behaviour off while the label holds the mouse gives the
  // mouse back and puts on the leave look, so that no grab is left behind.
  void setOnEnabled(bool on);

  // The label's own look, in the desktop's terms. Each setter repaints on change.
  QString Caption() const { return text(); }
  void setCaption(const QString& caption);  // also resizes when AutoSize
  QColor Color() const;                     // background (palette Window)
  void setColor(const QColor& c);
  QColor FontColor() const;  // caption colour (palette WindowText)
  void setFontColor(const QColor& c);
  TFontStyles FontStyle() const { return estilosDe(font()); }
  void setFontStyle(TFontStyles s);
  bool Transparent() const { return transparent_; }
  void setTransparent(bool t);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool a);

  // The pointer has been seen inside since the label last grabbed the mouse.
  bool dentro() const { return dentro_; }
  bool tieneCaptura() const;

  // Draws the label into its image; paintEvent does the same and shows it.
  void pinta();
  const QImage& imagen() const { return imagen_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void aplicaHover();
  void aplicaSalida();
  void ajustaTamano();

  QColor onMoveBColor_ = Qt::black;
  QColor offMoveBColor_ = Qt::black;
  QColor onMoveFColor_ = Qt::black;
  QColor offMoveFColor_ = Qt::black;
  TFontStyles onStyles_;
  bool onEnabled_ = false;
  bool dentro_ = false;
  bool transparent_ = false;
  bool autoSize_ = true;
  QImage imagen_;
  Lienzo lienzo_{imagen_};
};

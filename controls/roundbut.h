#pragma once

// TRoundButton: a push button that draws itself. A flat face in the brush
// colour that shows a 3-D frame while the mouse is over it (raised, or sunken
// while pressed) or while it has the keyboard focus (sunken); a glyph at its
// left that shows the left, coloured half of `Glyph` under the mouse and the
// right, grey half otherwise; and its caption centred to the right of the glyph.
//
// It is a QPushButton in everything but the drawing: focus, Space, default
// button, the "&" accelerator of its caption (Alt + letter anywhere in its
// window) and clicks behave as Qt's push button does. Each paint draws the whole
// button through a `Lienzo` into its own image (`imagen()`), from the hover
// state and the pressed and focus states of that moment.

#include "Lienzo.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>

#include <functional>
#include <QSize>
#include <QString>

class TRoundButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TRoundButton(QWidget* parent = nullptr);
  TRoundButton(const QString& caption, QWidget* parent = nullptr);

  // Two pictures of equal size side by side. Assigning copies the picture; it
  // shows at the next repaint (no repaint of its own).
  const QImage& Glyph() const { return glyph_; }
  void setGlyph(const QImage& glyph);
  // Where the glyph comes from on a scaled desktop: it is made again from
  // its source for the screen's pixel ratio when that differs from its own.
  // An explicit glyph set afterwards replaces the source.
  void setOrigenGlyph(std::function<QImage(qreal escala)> origen);

  // The face brush. Any change of it calls StyleChanged.
  const Pincel& Brush() const { return brush_; }
  void setBrush(const Pincel& brush);
  void setBrushColor(const QColor& color);

  // The caption's font and colour: the button's own, distinct from
  // QWidget::font(), which the drawing ignores. Any change calls StyleChanged.
  const QFont& Font() const { return font_; }
  void setCaptionFont(const QFont& font);
  const QColor& FontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);

  // Repaints the button (asks Qt for a paint).
  void StyleChanged();

  // The mouse is over the (enabled) button.
  bool hover() const { return hover_; }

  // Draws the whole button into its image for the given pressed and focus
  // states (the look of the state table), as a paint request does.
  void pinta(bool seleccionado, bool enfocado);
  // Same, with the button's own pressed (isDown) and focus (hasFocus) states.
  void pinta() { pinta(isDown(), hasFocus()); }
  const QImage& imagen() const { return imagen_; }

  // Where the glyph image and the caption go for the current size and glyph.
  QRect rectGlifo() const;
  QRect rectCaption() const;

  QSize sizeHint() const override;

 signals:
  void OnClick();
  void OnEnter();  // the mouse has entered the enabled button
  void OnExit();   // the mouse has left the enabled button

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  enum class FormaMarco { elevado, hundido };
  void pintaMarco(FormaMarco forma);

  bool hover_ = false;
  QImage glyph_;
  std::function<QImage(qreal)> origenGlyph_;
  Pincel brush_;
  QFont font_;
  QColor fontColor_ = Qt::black;
  QImage imagen_;
  Lienzo lienzo_{imagen_};
};

// A glyph picture from the program's resources: an SVG (or any picture Qt
// reads) rendered at exactly `tamano` pixels as an opaque RGB32 image.
// Resource names: ":/controles/glifo_palabras.svg", "glifo_datos_alumno.svg",
// "glifo_informacion.svg", "glifo_correo.svg" (36 x 17, 48 x 24, 36 x 18, 36 x 18).
QImage cargaGlyph(const QString& recurso, QSize tamano, qreal escala = 1);

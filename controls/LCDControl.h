#pragma once

// TLCDControl: a green LED meter. A black box with a sunken one-pixel border, a
// bar of paired green segments that fills from the bottom in proportion to
// `Number` / `NumberMax`, and below it `Number` in seven-segment digits,
// optionally followed by a K or a percent sign. It takes no input.
//
// The gauge paints through a `Lienzo` into its own image (`imagen()`), which
// paintEvent shows. A full paint draws ground, border, bar and number; a change
// of `Number` or `NumberType` redraws only the bar and the number strip, into
// the image at once, and asks Qt to show it.

#include "Lienzo.h"

#include <QImage>
#include <QWidget>

#include <array>

enum TNumberType : quint8 {
  ntNone = 0,     // digits only
  ntCharK = 1,    // digits and a K sign
  ntPercent = 2,  // digits and a percent sign
};

class TLCDControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Number READ Number WRITE setNumber)
  Q_PROPERTY(int NumberMax READ NumberMax WRITE setNumberMax)

 public:
  explicit TLCDControl(QWidget* parent = nullptr);  // 100 x 120, Number 0, NumberMax 100, ntNone

  int Number() const { return number_; }
  // Stores V and redraws bar and number when V differs and V <= NumberMax;
  // otherwise nothing happens. Negative values are accepted (see NumberWidth).
  void setNumber(int v);

  TNumberType NumberType() const { return numberType_; }
  // Stores and redraws bar and number when it changes; values outside the
  // enumeration are dropped.
  void setNumberType(TNumberType v);

  int NumberMax() const { return numberMax_; }
  // Stores V when V > 0 and V >= Number, and asks for a full repaint.
  void setNumberMax(int v);

  // Full paint into the image: black ground, sunken border, DrawGauge.
  void Paint();
  // Bar and number strip only (border and the gaps between rows untouched).
  void DrawGauge();
  // The bar in the area (l, t)-(r, b) for value n.
  void DrawBar(int l, int t, int r, int b, int n);
  // Width in pixels of the number (8 per character, one more cell for a sign).
  int NumberWidth() const;
  // The digits of Number, and the sign, with the first cell's top-left at (x, y).
  void DrawNumber(int x, int y);

  // The rendered picture; up to date after Paint() or any setter.
  const QImage& imagen() const { return imagen_; }

  // The fourteen pictures of the gauge, made from their pixel tables:
  // digits 0 to 9, K sign, percent sign, lit and unlit segment.
  enum Imagen { kSignoK = 10, kSignoPorCiento, kSegmentoEncendido, kSegmentoApagado, kNumImagenes };
  static const std::array<QImage, kNumImagenes>& imagenes();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  bool ajustaImagen();     // true when the image had to be (re)made at the widget's size
  void preparaColumnas();  // the bar's two columns, all unlit and all lit, for this size

  int number_ = 0;
  TNumberType numberType_ = ntNone;
  int numberMax_ = 100;
  std::array<QImage, kNumImagenes> imagenes_;
  QImage imagen_;
  Lienzo lienzo_{imagen_};
  QImage columnaApagada_, columnaEncendida_;
  bool pendienteCompleta_ = true;  // a full paint is due at the next paintEvent
};

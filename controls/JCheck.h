#pragma once

// TJCheck: a check box that draws itself completely. A square box with a 3-D
// frame holding a picture (one for checked, one for unchecked) or a drawn mark
// (tick, V-shaped tick, cross), a caption to the right, three states, a pressed
// look while a mouse button or Space is held on it, and a focus mark around the
// caption.
//
// The control paints through a `Lienzo` into its own image (`imagen()`), which
// paintEvent shows as it is. The canvas keeps its pen from one paint to the
// next, as the box outline relies on.

#include "Lienzo.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <variant>

enum TCheckType { ctBitMap, ctCheckMark, ctVCheckMark, ctCross, ctUserDraw };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A colour property: a fixed colour, or a system colour looked up each time
// the control paints, so that it follows the desktop's theme.
class ColorControl {
 public:
  ColorControl(ColorSistema sistema) : valor_(sistema) {}
  ColorControl(const QColor& fijo) : valor_(fijo) {}
  ColorControl(Qt::GlobalColor fijo) : valor_(QColor(fijo)) {}
  QColor actual() const;
  bool operator==(const ColorControl& otro) const = default;

 private:
  std::variant<ColorSistema, QColor> valor_;
};

class TJCheck : public QWidget {
  Q_OBJECT

 public:
  // 98 x 20, unchecked, tick marks, a 12-pixel raised box; takes the focus
  // only when pressed until `setTabStop(true)`.
  explicit TJCheck(QWidget* parent = nullptr);
  ~TJCheck() override;

  bool StretchBitMaps() const { return stretchBitMaps_; }
  void setStretchBitMaps(bool valor);
  // When it becomes true the box takes the height of CheckedBitMap plus its frame.
  bool SizeToBitMap() const { return sizeToBitMap_; }
  void setSizeToBitMap(bool valor);
  TCheckType CheckType() const { return checkType_; }
  void setCheckType(TCheckType valor);
  // Pen width of the drawn marks.
  quint16 CheckWidth() const { return checkWidth_; }
  void setCheckWidth(quint16 valor);
  const ColorControl& GrayedColor() const { return grayedColor_; }
  void setGrayedColor(const ColorControl& valor);
  // Background of the control, the box and the caption.
  const ColorControl& Color() const { return color_; }
  void setColor(const ColorControl& valor);
  TBevelCut CheckBevelStyle() const { return checkBevelStyle_; }
  void setCheckBevelStyle(TBevelCut valor);
  // Side of the box in pixels.
  quint16 CheckBoxWidth() const { return checkBoxWidth_; }
  void setCheckBoxWidth(quint16 valor);
  // Width of the box frame in pixels.
  quint16 CheckBevelWidth() const { return checkBevelWidth_; }
  void setCheckBevelWidth(quint16 valor);
  // Gap between box and caption.
  quint16 TextIndentSize() const { return textIndentSize_; }
  void setTextIndentSize(quint16 valor);
  // Pictures: writing copies them into the control's own; no repaint.
  const QImage& CheckedBitMap() const { return checkedBitMap_; }
  void setCheckedBitMap(const QImage& imagen);
  const QImage& UnCheckedBitMap() const { return unCheckedBitMap_; }
  void setUnCheckedBitMap(const QImage& imagen);
  // At most 255 characters; a longer caption is cut.
  const QString& Caption() const { return caption_; }
  void setCaption(const QString& texto);
  // True only in cbChecked; writing sets cbChecked or cbUnchecked.
  bool Checked() const { return state_ == cbChecked; }
  void setChecked(bool valor);
  // Colour of the pictures that is shown in `Color` instead.
  const ColorControl& TransparentColor() const { return transparentColor_; }
  void setTransparentColor(const ColorControl& valor);
  // Pressed look.
  bool Down() const { return down_; }
  void setDown(bool valor);
  // Colour of the drawn marks.
  const ColorControl& CheckColor() const { return checkColor_; }
  void setCheckColor(const ColorControl& valor);
  // A change repaints and then fires OnClick.
  TCheckBoxState State() const { return state_; }
  void setState(TCheckBoxState valor);

  bool HasFocus() const { return hasFocus_; }
  bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
  void setTabStop(bool valor);

  // Checked := not Checked: checked goes to unchecked, unchecked and grayed to checked.
  void toggle();

  // The control's picture as last painted.
  const QImage& imagen() const { return imagen_; }
  // Paints the control now into its picture and asks Qt to show it.
  void Paint();

  // The marks, on the control's canvas with the current pen.
  void DrawCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt);
  void DrawVCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt);
  void DrawCross(quint16 L, quint16 T, quint16 R, quint16 Bt);

 signals:
  void OnClick(TJCheck* Sender);
  void OnMouseDown(TJCheck* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void OnMouseMove(TJCheck* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void OnMouseUp(TJCheck* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void OnKeyDown(TJCheck* Sender, int Key, Qt::KeyboardModifiers Shift);
  void OnKeyPress(TJCheck* Sender, const QString& Key);
  void OnKeyUp(TJCheck* Sender, int Key, Qt::KeyboardModifiers Shift);

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void changeEvent(QEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void keyReleaseEvent(QKeyEvent* evento) override;
  void focusInEvent(QFocusEvent* evento) override;
  void focusOutEvent(QFocusEvent* evento) override;

 private:
  struct Caja {
    int L, T, R, Bt;
  };
  Caja caja() const;            // the box, shared by every step of the paint
  bool dentro(QPoint p) const;  // inside the control, its right and bottom neighbours included

  void pintaCaja(const Caja& c);
  QRect pintaTitulo(const Caja& c);  // returns the caption's focus rectangle
  void pintaContenido(const Caja& c);
  void pintaImagen(const Caja& c, const QImage& imagen);
  void pintaFoco(const QRect& marcoFoco);
  void repinta();
  void avisaEstadoCambiado();  // tell the accessibility layer of a new State

  bool down_ = false;
  TCheckBoxState state_ = cbUnchecked;
  bool hasFocus_ = false;
  QImage checkedBitMap_;
  QImage unCheckedBitMap_;
  ColorControl transparentColor_ = clBtnFace;
  quint16 textIndentSize_ = 5;
  quint16 checkBevelWidth_ = 1;
  TBevelCut checkBevelStyle_ = bvRaised;
  quint16 checkBoxWidth_ = 12;
  ColorControl grayedColor_ = clGray;
  ColorControl checkColor_ = clBlack;
  TCheckType checkType_ = ctCheckMark;
  quint16 checkWidth_ = 1;
  bool sizeToBitMap_ = false;
  bool stretchBitMaps_ = false;
  ColorControl color_ = clBtnFace;
  QString caption_;

  bool capturado_ = false;  // a mouse button went down on the control and is still held
  QImage imagen_;
  Lienzo lienzo_;
};

// The word list's check box pictures, from the program's resources (17 x 17).
QImage hojaSinMarca();
QImage hojaMarcada();

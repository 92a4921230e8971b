#pragma once

// TSelPanel: the word chooser. A column of one-line rows over a background
// picture, a small icon at the left of every row, the row under the pointer in
// inverse video, and a press on a row reported through OnChange with the row's
// text and its 1-based number. No scroll bar: the height always follows from
// the number of rows and the font.
//
// From the keyboard the panel is reached with Tab; Up, Down, Home and End move
// the highlight as the pointer does, and Enter or Space choose the highlighted
// row exactly as a press on it does. Taking the focus keeps the last choice;
// the first of those keys clears it, as the pointer's entry does. While it
// holds the focus, a dotted focus mark goes round the highlighted row.
//
// The panel paints through a `Lienzo` into its own image (`imagen()`), which
// paintEvent shows as it is.

#include "Lienzo.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class TSelPanel : public QWidget {
  Q_OBJECT

 public:
  // Created hidden, 160 pixels wide, with no rows: the owner fills it and shows it.
  explicit TSelPanel(QWidget* parent = nullptr);
  ~TSelPanel() override;

  // The rows, row 0 first. Writing copies the lines and sets RowCount at once,
  // without repainting.
  const QStringList& StringListValues() const { return filas_; }
  void setStringListValues(const QStringList& filas);
  // Changing the list in place (what the main window does before showing the
  // panel): RowCount and the picture follow at the next paint, the one of
  // being shown, or one asked for the next turn of the event loop while the
  // panel is on screen.
  void borraFilas();
  void anadeFila(const QString& texto);

  // The font of the rows; its character height sets the row height (a font
  // of 16-pixel characters gives 32-pixel rows). Writing repaints.
  const QFont& Font() const { return font_; }
  void setFont(const QFont& fuente);
  const QColor& FontColor() const { return colorFuente_; }
  void setFontColor(const QColor& color);

  // Background picture; the icons are drawn into it. Writing copies, no repaint.
  const QImage& Bitmap() const { return bitmap_; }
  void setBitmap(const QImage& imagen);
  // Icon strip: 14 equal cells side by side, one per row. Writing copies, no repaint.
  const QImage& IcoBMP() const { return icoBMP_; }
  void setIcoBMP(const QImage& imagen);
  // Where both pictures come from on a scaled desktop: each one is made again
  // from its source for the screen's pixel ratio when that differs from its
  // own (and set at once for the current one). An explicit picture set
  // afterwards replaces its source.
  using OrigenImagen = std::function<QImage(qreal escala)>;
  void setOrigenes(OrigenImagen fondo, OrigenImagen iconos);

  // Swaps the light and dark colours of the row bevels. No repaint.
  bool Activa() const { return activa_; }
  void setActiva(bool activa);
  // One gray frame around the whole panel instead of row bevels. No repaint.
  bool XP() const { return xp_; }
  void setXP(bool xp);

  // Exact text of the last pressed row, and its number + 1 (0: no row).
  const QString& Resp() const { return resp_; }
  void setResp(const QString& resp) { resp_ = resp; }
  int RespIndex() const { return respIndex_; }

  // Number of rows as counted at the last paint or list assignment.
  int RowCount() const { return rowCount_; }
  // How many whole paints (Invalidate) the panel has made so far.
  quint64 pinturasEnteras() const { return pinturasEnteras_; }
  // Top pixel of the row under the pointer (or moved to with the keys).
  int HoverTop() const { return hoverTop_; }
  // The highlighted row, -1 when the highlight is on no row.
  int filaResaltada() const;
  // Row `fila`'s rectangle, (0, T)-(Width, B).
  QRect rectFila(int fila) const;
  // Chooses row `fila` exactly as a press on it does.
  void eligeFila(int fila);

  // The panel's picture as last painted.
  const QImage& imagen() const { return imagen_; }
  // What the screen shows: the picture, with the focus mark while the panel
  // holds the focus.
  QImage imagenMostrada() const;

  // Draws the panel now into its picture (and asks Qt to show it), without
  // erasing first; `Invalidate` erases to the parent's background first.
  // When only the highlighted row has moved since the last paint over a
  // background that covers the panel, only the two rows concerned are redrawn
  // (the picture is the same as a whole paint's).
  void Paint();
  void Invalidate();

  // Transparent copy of `Picture` onto `Canvas` at (X, Y): pixels of
  // `TransparentColor` leave the canvas as it was.
  void DrawTransparent(Lienzo& Canvas, qint16 X, qint16 Y, const QImage& Picture,
                       const QColor& TransparentColor);
  // A line on the panel's picture in the current pen, drawn only when none of
  // the four coordinates is 0.
  void DrawLine(int X1, int Y1, int X2, int Y2);

 signals:
  void OnEnter(TSelPanel* Sender);
  void OnExit(TSelPanel* Sender);
  void OnMouseDown(TSelPanel* Sender);
  void OnMouseUp(TSelPanel* Sender);
  void OnMouseMove(TSelPanel* Sender);
  void OnChange(TSelPanel* Sender, const QString& Value, int Index);

 protected:
  // Fires OnChange with Resp and RespIndex.
  virtual void Change();
  void StyleChanged();

  void paintEvent(QPaintEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void enterEvent(QEnterEvent* evento) override;
  void leaveEvent(QEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void focusInEvent(QFocusEvent* evento) override;
  void focusOutEvent(QFocusEvent* evento) override;

 private:
  // Row geometry, shared by painting and hit-testing.
  int altoFila() const;                        // RowH: Height div RowCount (Height itself with no rows)
  static int arribaFila(int i, int altoFila);  // T(i): 1 for row 0, i x RowH after
  int filaEn(int y) const;                     // the row under y, -1 when there is none
  QRect bandaResalte(int arriba, int altoFila) const;  // the inverted band of a highlight at `arriba`

  void resaltaFila(int fila);  // the highlight onto row `fila`, as the pointer would
  void avisaFilasCambiadas();  // tell the accessibility layer of a new list of rows
  void avisaResalteMovido();   // ... and of the highlight on another row
  void entraConTeclado();      // the first key of a keyboard visit clears the choice, as an entry does

  int alturaCaracter() const;  // the font's character height in pixels
  QColor colorFondoPadre() const;

  void pintaTodo();
  void imagenesParaEscala(qreal escala);
  void repintaResalte();
  void guardaBajoResalte(const QRect& zona);
  bool soloCambiaElResalte() const;
  void ajustaAltura();
  void pintaIconosEnFondo(int altoFila);
  void pintaFondo();
  void pintaFilas(int altoFila);
  void pintaBisel(int arriba, int abajo);
  void pintaResalte(int altoFila);
  void pintaIconoResaltado(int filaResaltada);
  QRect zonaResalte(int arriba, int altoFila) const;  // what a highlight at `arriba` can touch
  QImage& celdaIcono(int i, int izquierdaOrigen);
  void cambiaAspecto() { ++version_; }
  void pideRepintado();

  QStringList filas_;
  int respIndex_ = 0;
  QFont font_;
  QColor colorFuente_ = Qt::black;
  QImage bitmap_;
  QImage icoBMP_;
  OrigenImagen origenBitmap_;
  OrigenImagen origenIcoBMP_;
  bool activa_ = false;
  bool xp_ = false;
  int rowCount_ = 0;
  int hoverTop_ = 0;
  QString resp_;
  bool entradaConTeclado_ = false;  // reached with the keyboard, no key of that visit yet

  QImage imagen_;  // the panel's picture
  Lienzo lienzo_;  // the panel's canvas, over imagen_
  QImage banda_;   // the off-screen picture, as far as it is used: the highlighted band
  QImage celda_;   // one icon cell
  // The pixels under the highlight as the last whole paint left them, and
  // where they are.
  QImage bajoResalte_;
  QRect zonaBajoResalte_;
  // Whether the last whole paint's picture can serve again when only the
  // highlight moves (see soloCambiaElResalte), and the version it drew.
  bool baseValida_ = false;
  quint64 version_ = 0;  // grows with every change of what a paint draws
  quint64 versionBase_ = 0;
  int arribaPintado_ = 0;  // HoverTop of the highlight now in imagen_
  // Each row's highlighted stretch of the picture over the base, made the
  // first time the row is highlighted after a whole paint.
  struct ZonaResaltada {
    int arriba = 0;
    QImage imagen;
  };
  std::vector<ZonaResaltada> zonas_;
  bool pintando_ = false;
  bool repintadoPedido_ = false;
  bool cambioSinPintar_ = false;  // the list changed after the last whole paint
  quint64 pinturasEnteras_ = 0;
};

// The word list's pictures as the main window sets them, from the program's resources.
// At a pixel ratio other than 1 they are rendered from their sources for it.
QImage fondoPanelPalabras(qreal escala = 1);   // 300 x 800 background with the row bullets
QImage iconosPanelPalabras(qreal escala = 1);  // 350 x 28 strip of 14 bullets

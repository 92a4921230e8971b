#pragma once
// Look shared by the main window and the two dialogs: the classic fonts by
// family name and pixel height, the colours they name, text and background
// colours, the sunken rules and the placement on screen.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QWidget;

namespace telvio::aspecto {

inline const QString kComicSans = QStringLiteral("Comic Sans MS");
inline const QString kMsSansSerif = QStringLiteral("MS Sans Serif");
inline const QString kArial = QStringLiteral("Arial");

inline const QColor kTeal{0x00, 0x80, 0x80};
inline const QColor kRojo{0xFF, 0x00, 0x00};
inline const QColor kAzul{0x00, 0x00, 0xFF};
inline const QColor kNegro{0x00, 0x00, 0x00};

// A font by family name and character height in pixels. Where the family is
// missing, fontconfig picks the stand-in (Comic Neue for Comic Sans MS, the
// desktop's sans-serif for MS Sans Serif and Arial).
QFont fuente(const QString& familia, int alturaPx, bool negrita = false, bool cursiva = false);

// The colour of an enabled control's text; a disabled one keeps the desktop's
// greyed text, so that it looks disabled.
void colorTexto(QWidget* control, const QColor& color);
// A control's background, painted by the control itself.
void colorFondo(QWidget* control, const QColor& color);

// A label named `nombre` at `lugar` with the given text, font and colour.
QLabel* etiqueta(QWidget* padre, const char* nombre, const QRect& lugar, const QString& texto,
                 const QFont& letra, const QColor& color);

// A sunken horizontal rule `ancho` pixels long with its top-left corner at (x, y).
QFrame* lineaHundida(QWidget* padre, const char* nombre, int x, int y, int ancho);

// Background of the system's button face colour.
void fondoCaraBoton(QWidget* ventana);

// Moves the window so that its frame is centred on the screen it is on.
void centraEnPantalla(QWidget* ventana);

}  // namespace telvio::aspecto

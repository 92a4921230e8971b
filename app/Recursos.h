#pragma once
// The window's pictures, compiled into telvio_app from resources/ventana.qrc
// under the prefix ":/ventana" (":/ventana/Image2.svg", ":/ventana/bien.svg"...).
// Telvio's icon is the dialogs' (Icono.h).

#include <QPixmap>
#include <QSize>
#include <QString>

namespace telvio {

// Registers the pictures with Qt's resource system. A static library's resources
// are only linked in when something refers to them, so whoever uses the paths
// calls this once first (the dialogs do it themselves); calling it again is harmless.
void iniciaRecursosVentana();

// The resource path of a picture of the window by its control name, e.g.
// rutaDibujo("regular") == ":/ventana/regular.svg".
QString rutaDibujo(const QString& nombre);

// A picture of the window drawn at the given size (its own size when `tamano` is
// empty). A null pixmap when there is no such picture.
QPixmap dibujoVentana(const QString& nombre, QSize tamano = {});

}  // namespace telvio

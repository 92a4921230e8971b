#pragma once
// Telvio's icon, the menu entry's, compiled into telvio_dialogs from
// resources/icono.qrc: every window of the pupils' program shows it, and the
// two dialogs draw it beside their texts.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace telvio {

// ":/icono/telvio.svg", registered with Qt's resource system on first use.
QString rutaIcono();

// The icon drawn at `tamano` over a transparent background.
QPixmap iconoTelvio(QSize tamano);

}  // namespace telvio

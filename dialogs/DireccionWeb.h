#pragma once
// The web address opened by the information dialog's link. It is a setting:
// key `Web` in the group [informacion] of telvio.ini, read from the user's
// configuration ($XDG_CONFIG_HOME/telvio/telvio.ini) and then from the
// system-wide one (/etc/xdg/telvio/telvio.ini), so a school sets it once.

#include <QString>
#include <QStringList>

namespace telvio {

inline constexpr const char* kDireccionWebPorDefecto = "https://www.kestova.es/drelmont";

// The settings files in the order they are consulted.
QStringList ficherosAjustes();

// The first usable address among `ficheros`, else the default. Only absolute
// http and https addresses are usable: the address ends up as a browser's
// command-line argument and in the desktop's open operation, where anything
// else (a local program, a "--option") would be unsafe.
QString direccionWeb(const QStringList& ficheros);
QString direccionWeb();

// An absolute http or https address with a host.
bool esDireccionWebValida(const QString& direccion);

}  // namespace telvio

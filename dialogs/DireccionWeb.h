#pragma once
// The web address opened by the information dialog's link: the setting
// [informacion] Web of telvio.ini, read by the mail settings' reader (the
// pupil's own file first, then the school's system-wide one).

#include <QString>

namespace telvio {

// The configured address when it is usable, else the settings' default. Only
// absolute http and https addresses are usable: the address ends up in the
// desktop's open operation and as a browser's command-line argument, where
// anything else (a local program, a "--option") would be unsafe.
QString direccionWeb();

// An absolute http or https address with a host.
bool esDireccionWebValida(const QString& direccion);

}  // namespace telvio

#pragma once
// The address opened by the information dialog's link: the setting
// [informacion] Web of telvio.ini, read by the mail settings' reader (the
// pupil's own file first, then the school's system-wide one), or, when none is
// set, the program's own guide, a page installed with it.

#include <QCoreApplication>
#include <QString>

namespace telvio {

// The configured address when it is usable, a bare host name completed with
// https://; otherwise the guide as a local file URL. Only absolute http and
// https addresses are usable: the address ends up in the desktop's open
// operation and as a browser's command-line argument, where anything else (a
// local program, a "--option") would be unsafe.
QString direccionWeb();

// An absolute http or https address with a host.
bool esDireccionWebValida(const QString& direccion);

// "www.colegio.es" or "colegio.es/lengua" (a host name with at least one dot,
// maybe a port and a path, and no scheme) with "https://" in front; anything
// else as it is.
QString completaDireccion(const QString& direccion);

// The guide page, guia.html in the first of the data folders that has it
// (carpetasDatos: beside the program under its installation prefix, then
// where this build installs it). Empty when it is nowhere.
QString rutaGuia(const QString& carpetaPrograma = QCoreApplication::applicationDirPath());

}  // namespace telvio

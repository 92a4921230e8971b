#pragma once
// Where the program finds the data installed with it (share/telvio): the
// guide and the prepared lessons.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace telvio {

// The folders that may hold the program's data, in the order they are looked
// at: beside the program under its installation prefix (<prefix>/bin/telvio
// and <prefix>/share/telvio; the build tree has the same layout), then where
// this build installs it.
QStringList carpetasDatos(const QString& carpetaPrograma = QCoreApplication::applicationDirPath());

// The folder of the prepared lessons (share/telvio/lecciones), the first of
// `carpetasDatos` that has one. Empty when there is none.
QString carpetaLecciones(const QString& carpetaPrograma = QCoreApplication::applicationDirPath());

}  // namespace telvio

/*
 * Loads Qt's Spanish "qtbase" catalogue from the toolkit's translations folder and installs it for
 * the application.
 */
#include "TextosEspanoles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace telvio {

bool instalaTextosEspanoles(QCoreApplication& aplicacion) {
  auto* traduccion = new QTranslator(&aplicacion);
  const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!traduccion->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                        QStringLiteral("_"), carpeta)) {
    // Otherwise the unused translator would live as long as the application, its parent.
    delete traduccion;
    return false;
  }
  return QCoreApplication::installTranslator(traduccion);
}

}  // namespace telvio

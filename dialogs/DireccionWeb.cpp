#include "DireccionWeb.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace telvio {

namespace {
const QString kFicheroAjustes = QStringLiteral("telvio/telvio.ini");
const QString kClaveWeb = QStringLiteral("informacion/Web");
}  // namespace

QStringList ficherosAjustes() {
  // The first location is $XDG_CONFIG_HOME (or ~/.config); the rest are
  // $XDG_CONFIG_DIRS, /etc/xdg unless the desktop says otherwise.
  QStringList ficheros;
  for (const QString& carpeta : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    ficheros << QDir(carpeta).filePath(kFicheroAjustes);
  const QString sistema = QStringLiteral("/etc/xdg/") + kFicheroAjustes;
  if (!ficheros.contains(sistema)) ficheros << sistema;
  return ficheros;
}

bool esDireccionWebValida(const QString& direccion) {
  const QUrl url(direccion.trimmed(), QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
         !url.host().isEmpty();
}

QString direccionWeb(const QStringList& ficheros) {
  for (const QString& fichero : ficheros) {
    if (!QFileInfo(fichero).isFile()) continue;
    const QSettings ajustes(fichero, QSettings::IniFormat);
    const QString direccion = ajustes.value(kClaveWeb).toString().trimmed();
    if (esDireccionWebValida(direccion)) return direccion;
  }
  return QString::fromLatin1(kDireccionWebPorDefecto);
}

QString direccionWeb() { return direccionWeb(ficherosAjustes()); }

}  // namespace telvio

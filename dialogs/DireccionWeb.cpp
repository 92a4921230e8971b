/*
 * Decides between the configured address and the installed guide. direccionWeb first completes the
 * setting and then validates it, so a bare host name passes, while whatever still lacks http or
 * https falls through to the guide.
 */
#include "DireccionWeb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "AjustesCorreo.h"
#include "DatosInstalados.h"

namespace telvio {

namespace {

constexpr const char* kGuia = "guia.html";

}  // namespace

bool esDireccionWebValida(const QString& direccion) {
  // Outer spaces are refused, not trimmed, so the text that passes is exactly the text that was
  // checked.
  if (direccion != direccion.trimmed()) return false;
  const QUrl url(direccion, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
         !url.host().isEmpty();
}

QString completaDireccion(const QString& direccion) {
  // The dotted group must occur at least once: "localhost" stays as it is, "colegio.es:8080/a"
  // gets the prefix.
  static const QRegularExpression kServidor(QStringLiteral(
      R"(^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+(:[0-9]{1,5})?(/\S*)?$)"));
  if (kServidor.match(direccion).hasMatch()) return QStringLiteral("https://") + direccion;
  return direccion;
}

QString rutaGuia(const QString& carpetaPrograma) {
  for (const QString& carpeta : carpetasDatos(carpetaPrograma)) {
    const QFileInfo guia(QDir(carpeta).filePath(QLatin1String(kGuia)));
    // A folder named like the page does not count.
    if (guia.isFile()) return guia.canonicalFilePath();
  }
  return {};
}

QString direccionWeb() {
  const QString direccion = completaDireccion(leeWeb());
  if (esDireccionWebValida(direccion)) return direccion;
  const QString guia = rutaGuia();
  return guia.isEmpty() ? QString() : QUrl::fromLocalFile(guia).toString();
}

}  // namespace telvio

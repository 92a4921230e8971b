#include "DireccionWeb.h"

#include <QUrl>

#include "AjustesCorreo.h"

namespace telvio {

bool esDireccionWebValida(const QString& direccion) {
  if (direccion != direccion.trimmed()) return false;
  const QUrl url(direccion, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
         !url.host().isEmpty();
}

QString direccionWeb() {
  const QString direccion = leeWeb();
  return esDireccionWebValida(direccion) ? direccion : QString::fromLatin1(kWebPorDefecto);
}

}  // namespace telvio

#include "Icono.h"

#include "Dibujo.h"

// Q_INIT_RESOURCE must be used outside any namespace: a static library's
// resources are linked in only when something refers to them.
static void registraIconoQrc() { Q_INIT_RESOURCE(icono); }

namespace telvio {

QString rutaIcono() {
  static const bool hecho = (registraIconoQrc(), true);
  (void)hecho;
  return QStringLiteral(":/icono/telvio.svg");
}

QPixmap iconoTelvio(QSize tamano) { return QPixmap::fromImage(cargaDibujo(rutaIcono(), tamano, Qt::transparent)); }

}  // namespace telvio

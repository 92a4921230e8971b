/*
 * Draws the window's SVG pictures from the compiled resources, which are registered before the
 * first one is loaded.
 */
#include "Recursos.h"

#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registraVentanaQrc() { Q_INIT_RESOURCE(ventana); }

namespace telvio {

void iniciaRecursosVentana() {
  static const bool hecho = (registraVentanaQrc(), true);
  (void)hecho;
}

QString rutaDibujo(const QString& nombre) {
  return QStringLiteral(":/ventana/%1.svg").arg(nombre);
}

QPixmap dibujoVentana(const QString& nombre, QSize tamano) {
  iniciaRecursosVentana();
  QSvgRenderer svg(rutaDibujo(nombre));
  // An unknown name or a broken drawing gives a null pixmap.
  if (!svg.isValid()) return {};
  // A size with a zero or negative side means the drawing's own.
  if (tamano.isEmpty()) tamano = svg.defaultSize();
  QPixmap imagen(tamano);
  imagen.fill(Qt::transparent);
  QPainter p(&imagen);
  svg.render(&p);
  return imagen;
}

}  // namespace telvio

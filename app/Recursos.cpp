/*
 * Maps control names to resource paths and renders those drawings on a transparent background,
 * registering the resources first.
 */
#include "Recursos.h"

#include "Dibujo.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registraVentanaQrc() { Q_INIT_RESOURCE(ventana); }

namespace telvio {

void iniciaRecursosVentana() {
  // The initializer of a function-local static runs once, even with concurrent callers.
  static const bool hecho = (registraVentanaQrc(), true);
  (void)hecho;
}

QString rutaDibujo(const QString& nombre) { return QStringLiteral(":/ventana/%1.svg").arg(nombre); }

QPixmap dibujoVentana(const QString& nombre, QSize tamano) {
  iniciaRecursosVentana();
  return QPixmap::fromImage(cargaDibujo(rutaDibujo(nombre), tamano, Qt::transparent));
}

}  // namespace telvio

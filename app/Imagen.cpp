/*
 * Renders the pixmap once, just before the label's first show.
 */
#include "Imagen.h"

#include "Recursos.h"

void Imagen::showEvent(QShowEvent* evento) {
  if (!dibujada_) {
    dibujada_ = true;
    setPixmap(telvio::dibujoVentana(objectName(), size()));
  }
  QLabel::showEvent(evento);
}

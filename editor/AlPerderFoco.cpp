/*
 * Runs accion_ at each FocusOut and returns false, so the widget still handles the event.
 */
#include "AlPerderFoco.h"

#include <QEvent>

AlPerderFoco::AlPerderFoco(QObject* padre, std::function<void()> accion)
    : QObject(padre), accion_(std::move(accion)) {}

bool AlPerderFoco::eventFilter(QObject*, QEvent* evento) {
  if (evento->type() == QEvent::FocusOut) accion_();
  return false;
}

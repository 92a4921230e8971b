/*
 * Answers a screen reader from the button's current caption and state, and leaves what it does not
 * handle to QAccessibleWidget. atajo() supplies both the accelerator text and the key of the press
 * action, so the two agree.
 */
#include "roundbutAccesible.h"

#include "Lienzo.h"
#include "roundbut.h"

#include <QKeySequence>

AccesibleBoton::AccesibleBoton(TRoundButton* boton) : QAccessibleWidget(boton, QAccessible::Button) {}

// The cast holds because the constructor accepts nothing but a TRoundButton.
TRoundButton* AccesibleBoton::boton() const { return static_cast<TRoundButton*>(widget()); }

QString AccesibleBoton::atajo() const {
  return QKeySequence::mnemonic(boton()->text()).toString(QKeySequence::NativeText);
}

QString AccesibleBoton::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
      // An accessible name set on the widget takes precedence over the caption.
      if (boton()->accessibleName().isEmpty()) return Lienzo::sinAmpersands(boton()->text()).trimmed();
      break;
    case QAccessible::Accelerator:
      return atajo();
    default:
      break;
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State AccesibleBoton::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.pressed = boton()->isDown();
  s.defaultButton = boton()->isDefault();
  return s;
}

QStringList AccesibleBoton::actionNames() const {
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccesibleBoton::doAction(const QString& accion) {
  if (accion == pressAction()) {
    // animateClick returns before the click is delivered, so a slot that opens a modal dialog does
    // not hold up the caller.
    if (boton()->isEnabled()) boton()->animateClick();
  } else {
    QAccessibleWidget::doAction(accion);
  }
}

QStringList AccesibleBoton::keyBindingsForAction(const QString& accion) const {
  if (accion == pressAction() && !atajo().isEmpty()) return {atajo()};
  return QAccessibleWidget::keyBindingsForAction(accion);
}

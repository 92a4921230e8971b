/*
 * Answers accessibility queries for a `TLCDControl` by reading `Number` and `NumberMax` from the
 * widget on each call, so no stored copy can go stale.
 */
#include "LCDControlAccesible.h"

#include "LCDControl.h"

AccesibleIndicador::AccesibleIndicador(TLCDControl* lcd) : QAccessibleWidget(lcd, QAccessible::ProgressBar) {}

TLCDControl* AccesibleIndicador::lcd() const { return static_cast<TLCDControl*>(widget()); }

// The value methods are reached through this cast; the base class still answers for its own
// interfaces.
void* AccesibleIndicador::interface_cast(QAccessible::InterfaceType tipo) {
  if (tipo == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(tipo);
}

QString AccesibleIndicador::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return QString::number(lcd()->Number());
  return QAccessibleWidget::text(t);
}

QVariant AccesibleIndicador::currentValue() const { return lcd()->Number(); }

QVariant AccesibleIndicador::maximumValue() const { return lcd()->NumberMax(); }

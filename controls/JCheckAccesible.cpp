/*
 * Answers accessibility queries from the check box's current state, keeping no copy of it, and
 * leaves everything else to QAccessibleWidget.
 */
#include "JCheckAccesible.h"

#include "JCheck.h"

AccesibleCasilla::AccesibleCasilla(TJCheck* casilla) : QAccessibleWidget(casilla, QAccessible::CheckBox) {}

// The static cast holds because the constructor accepts only a TJCheck.
TJCheck* AccesibleCasilla::casilla() const { return static_cast<TJCheck*>(widget()); }

QString AccesibleCasilla::text(QAccessible::Text t) const {
  // An accessible name set on the widget wins over the caption.
  if (t == QAccessible::Name && casilla()->accessibleName().isEmpty()) return casilla()->Caption();
  return QAccessibleWidget::text(t);
}

QAccessible::State AccesibleCasilla::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.checkable = true;
  s.checked = casilla()->State() == cbChecked;
  s.checkStateMixed = casilla()->State() == cbGrayed;
  s.pressed = casilla()->Down();
  return s;
}

QStringList AccesibleCasilla::actionNames() const {
  return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
}

void AccesibleCasilla::doAction(const QString& accion) {
  // Checked() is false for cbGrayed, so toggling a grayed box gives cbChecked.
  if (accion == toggleAction())
    casilla()->setChecked(!casilla()->Checked());
  else
    QAccessibleWidget::doAction(accion);
}

#pragma once

// What a screen reader gets of a TJCheck: a check box named by its caption
// (its accessible name when it has none), checked, unchecked or mixed
// (grayed), pressed while held, and toggled by its toggle action.

#include <QAccessibleWidget>

class TJCheck;

class AccesibleCasilla : public QAccessibleWidget {
 public:
  explicit AccesibleCasilla(TJCheck* casilla);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& accion) override;

 private:
  TJCheck* casilla() const;
};

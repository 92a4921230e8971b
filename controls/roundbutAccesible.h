#pragma once

// What a screen reader gets of a TRoundButton: a push button named by its
// caption without "&" and without the blanks around it (" &Palabras" is read
// "Palabras"), with its Alt accelerator as the press action's key. The
// toolkit's own push-button interface would read the blank and is not one a
// program can build on, so the button has this one.

#include <QAccessibleWidget>

class TRoundButton;

class AccesibleBoton : public QAccessibleWidget {
 public:
  explicit AccesibleBoton(TRoundButton* boton);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& accion) override;
  QStringList keyBindingsForAction(const QString& accion) const override;

 private:
  TRoundButton* boton() const;
  QString atajo() const;
};

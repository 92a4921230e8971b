#pragma once

// What a screen reader gets of a TLCDControl: a meter whose value is its
// `Number`, from 0 to `NumberMax`. The toolkit's desktop bridge has no role
// for an indicator (it would reach the screen reader as "unknown"); a meter
// that shows a share of a whole is what its progress bar role says.

#include <QAccessibleWidget>

class TLCDControl;

class AccesibleIndicador : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccesibleIndicador(TLCDControl* lcd);

  void* interface_cast(QAccessible::InterfaceType tipo) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant&) override {}  // a display: nobody sets it from outside
  QVariant maximumValue() const override;
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  TLCDControl* lcd() const;
};

#pragma once

// What a screen reader gets of the word panel: a list whose rows are list
// items named by their texts. The highlighted row is the current item
// (selected, and focused while the panel holds the focus), and pressing an
// item chooses it as a click does.

#include <QAccessibleWidget>

#include <map>

class TSelPanel;

class AccesiblePanel : public QAccessibleWidget {
 public:
  explicit AccesiblePanel(TSelPanel* panel);
  ~AccesiblePanel() override;

  int childCount() const override;
  QAccessibleInterface* child(int indice) const override;
  int indexOfChild(const QAccessibleInterface* hijo) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TSelPanel* panel() const;

  // The rows' interfaces, made when first asked for and kept by the
  // toolkit's registry until the panel's interface goes.
  mutable std::map<int, QAccessible::Id> filas_;
};

#pragma once
// Calls an action when the watched widget loses the focus.

#include <QObject>
#include <functional>

class AlPerderFoco : public QObject {
 public:
  AlPerderFoco(QObject* padre, std::function<void()> accion);

 protected:
  bool eventFilter(QObject* vigilado, QEvent* evento) override;

 private:
  std::function<void()> accion_;
};

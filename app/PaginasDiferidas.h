#pragma once
// Pages of a window built the first time they are shown, or one of their
// controls is asked for, whichever comes first, so that the window opens
// without them.

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace telvio {

class PaginasDiferidas : public QObject {
 public:
  // `alConstruir` runs after each page is built.
  PaginasDiferidas(QWidget& ventana, std::function<void()> alConstruir);

  // `hoja` is built by `construye` when it is first needed.
  void anade(QWidget* hoja, std::function<void(QWidget* hoja)> construye);
  // Builds the page now if it is still waiting.
  void construye(QWidget* hoja);
  void construyeTodas();
  bool quedan() const { return !pendientes_.empty(); }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  struct Pendiente {
    QWidget* hoja;
    std::function<void(QWidget*)> construye;
  };
  QWidget& ventana_;
  std::function<void()> alConstruir_;
  std::vector<Pendiente> pendientes_;
};

}  // namespace telvio

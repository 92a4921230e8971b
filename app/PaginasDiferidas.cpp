#include "PaginasDiferidas.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace telvio {

PaginasDiferidas::PaginasDiferidas(QWidget& ventana, std::function<void()> alConstruir)
    : QObject(&ventana), ventana_(ventana), alConstruir_(std::move(alConstruir)) {}

void PaginasDiferidas::anade(QWidget* hoja, std::function<void(QWidget*)> construye) {
  pendientes_.push_back({hoja, std::move(construye)});
  hoja->installEventFilter(this);
}

void PaginasDiferidas::construye(QWidget* hoja) {
  const auto it = std::find_if(pendientes_.begin(), pendientes_.end(),
                               [hoja](const Pendiente& p) { return p.hoja == hoja; });
  if (it == pendientes_.end()) return;
  const std::function<void(QWidget*)> construye = std::move(it->construye);
  pendientes_.erase(it);
  hoja->removeEventFilter(this);
  if (QWindow* ventana = ventana_.windowHandle(); ventana && pendientes_.empty())
    ventana->removeEventFilter(this);
  construye(hoja);
  if (alConstruir_) alConstruir_();
  // Built while the page is on screen: its controls are shown as they would
  // have been with it, all but those the building hid.
  if (hoja->isVisible())
    for (QWidget* w : hoja->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
}

void PaginasDiferidas::construyeTodas() {
  while (!pendientes_.empty()) construye(pendientes_.front().hoja);
}

// A page not built yet that is shown on a window already on screen is built at
// once, before it is painted. Shown with the window, which the engine may still
// turn to another page before it comes on screen, it is built when the window
// is exposed, if it is still the page shown.
bool PaginasDiferidas::eventFilter(QObject* objeto, QEvent* evento) {
  if (!pendientes_.empty()) {
    QWindow* ventana = ventana_.windowHandle();
    if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
      auto* hoja = static_cast<QWidget*>(objeto);
      if (ventana && ventana->isExposed())
        construye(hoja);
      else if (ventana)
        ventana->installEventFilter(this);
    } else if (objeto == ventana && evento->type() == QEvent::Expose && ventana->isExposed()) {
      std::vector<QWidget*> vistas;
      for (const Pendiente& p : pendientes_)
        if (p.hoja->isVisible()) vistas.push_back(p.hoja);
      for (QWidget* hoja : vistas) construye(hoja);
    }
  }
  return QObject::eventFilter(objeto, evento);
}

}  // namespace telvio

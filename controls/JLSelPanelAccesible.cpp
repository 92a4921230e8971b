/*
 * Answers accessibility queries about the word panel by reading its rows, geometry, highlight and
 * focus at the moment of the call, so no row text or state is stored here. AccesiblePanel hands
 * out one AccesibleFila per row number, created on first request and registered with the toolkit.
 * Each row item holds just a guarded panel pointer and its number, and sends a press back to the
 * panel through eligeFila.
 */
#include "JLSelPanelAccesible.h"

#include "JLSelPanel.h"

#include <QPointer>

namespace {

// A row has no object of its own: it is the panel and a row number, and
// answers as invalid once the panel has fewer rows.
class AccesibleFila : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccesibleFila(TSelPanel* panel, int fila) : panel_(panel), fila_(fila) {}

  // The QPointer turns null when the panel is destroyed, so a row item that outlives it answers as
  // invalid. No lower bound is tested because child() refuses negative numbers.
  bool isValid() const override { return panel_ && fila_ < panel_->StringListValues().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return panel_ ? panel_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(panel_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return panel_->StringListValues().at(fila_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = panel_->rectFila(fila_);
    return QRect(panel_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.selectable = true;
    s.focusable = true;
    const bool resaltada = panel_->filaResaltada() == fila_;
    s.selected = resaltada;
    s.active = resaltada;
    s.focused = resaltada && panel_->hasFocus();
    s.invisible = !panel_->isVisible();
    s.offscreen = !panel_->isVisible();
    s.disabled = !panel_->isEnabled();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType tipo) override {
    // The cast must come before the conversion to void*: the action interface is the second base,
    // so its address differs from that of the object.
    return tipo == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& accion) override {
    if (accion == pressAction() && isValid()) panel_->eligeFila(fila_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TSelPanel> panel_;
  int fila_;
};

}  // namespace

AccesiblePanel::AccesiblePanel(TSelPanel* panel) : QAccessibleWidget(panel, QAccessible::List) {}

AccesiblePanel::~AccesiblePanel() {
  // The registry owns the row items, so they are released by id, not with delete.
  for (const auto& [fila, id] : filas_) QAccessible::deleteAccessibleInterface(id);
}

TSelPanel* AccesiblePanel::panel() const { return static_cast<TSelPanel*>(widget()); }

int AccesiblePanel::childCount() const { return int(panel()->StringListValues().size()); }

QAccessibleInterface* AccesiblePanel::child(int indice) const {
  if (indice < 0 || indice >= childCount()) return nullptr;
  // An entry is added just once per row, so repeated calls return the same object, which the
  // pointer comparison in indexOfChild relies on. Entries stay when the list shrinks.
  auto [pos, nuevo] = filas_.try_emplace(indice, 0);
  if (nuevo) pos->second = QAccessible::registerAccessibleInterface(new AccesibleFila(panel(), indice));
  return QAccessible::accessibleInterface(pos->second);
}

int AccesiblePanel::indexOfChild(const QAccessibleInterface* hijo) const {
  // A kept item past the end of the list has no index: after a cut from 5 rows to 3, the item of
  // row 4 gives -1.
  for (const auto& [fila, id] : filas_)
    if (QAccessible::accessibleInterface(id) == hijo) return fila < childCount() ? fila : -1;
  return -1;
}

QAccessibleInterface* AccesiblePanel::childAt(int x, int y) const {
  // Screen readers ask in screen coordinates, while rectFila works in the panel's own.
  const QPoint local = panel()->mapFromGlobal(QPoint(x, y));
  for (int i = 0; i < childCount(); ++i)
    if (panel()->rectFila(i).contains(local)) return child(i);
  return nullptr;
}

QAccessibleInterface* AccesiblePanel::focusChild() const {
  const int fila = panel()->filaResaltada();
  return panel()->hasFocus() && fila >= 0 ? child(fila) : nullptr;
}

#include "Accesibilidad.h"

#include "JCheck.h"
#include "JLSelPanel.h"
#include "JLabel.h"
#include "LCDControl.h"
#include "Lienzo.h"
#include "roundbut.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPointer>

#include <map>

namespace {

// ---- Word panel ----------------------------------------------------------------

class AccesibleFila;

class AccesiblePanel : public QAccessibleWidget {
 public:
  explicit AccesiblePanel(TSelPanel* panel) : QAccessibleWidget(panel, QAccessible::List) {}
  ~AccesiblePanel() override {
    for (const auto& [fila, id] : filas_) QAccessible::deleteAccessibleInterface(id);
  }

  TSelPanel* panel() const { return static_cast<TSelPanel*>(widget()); }

  int childCount() const override { return int(panel()->StringListValues().size()); }
  QAccessibleInterface* child(int indice) const override;
  int indexOfChild(const QAccessibleInterface* hijo) const override;
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = panel()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (panel()->rectFila(i).contains(local)) return child(i);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const int fila = panel()->filaResaltada();
    return panel()->hasFocus() && fila >= 0 ? child(fila) : nullptr;
  }

 private:
  mutable std::map<int, QAccessible::Id> filas_;
};

class AccesibleFila : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccesibleFila(TSelPanel* panel, int fila) : panel_(panel), fila_(fila) {}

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

QAccessibleInterface* AccesiblePanel::child(int indice) const {
  if (indice < 0 || indice >= childCount()) return nullptr;
  auto [pos, nuevo] = filas_.try_emplace(indice, 0);
  if (nuevo) pos->second = QAccessible::registerAccessibleInterface(new AccesibleFila(panel(), indice));
  return QAccessible::accessibleInterface(pos->second);
}

int AccesiblePanel::indexOfChild(const QAccessibleInterface* hijo) const {
  for (const auto& [fila, id] : filas_)
    if (QAccessible::accessibleInterface(id) == hijo) return fila < childCount() ? fila : -1;
  return -1;
}

// ---- Check box -----------------------------------------------------------------

class AccesibleCasilla : public QAccessibleWidget {
 public:
  explicit AccesibleCasilla(TJCheck* casilla) : QAccessibleWidget(casilla, QAccessible::CheckBox) {}
  TJCheck* casilla() const { return static_cast<TJCheck*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && casilla()->accessibleName().isEmpty()) return casilla()->Caption();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = casilla()->State() == cbChecked;
    s.checkStateMixed = casilla()->State() == cbGrayed;
    s.pressed = casilla()->Down();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& accion) override {
    if (accion == toggleAction())
      casilla()->setChecked(!casilla()->Checked());
    else
      QAccessibleWidget::doAction(accion);
  }
};

// ---- Glyph button --------------------------------------------------------------

class AccesibleBoton : public QAccessibleWidget {
 public:
  explicit AccesibleBoton(TRoundButton* boton) : QAccessibleWidget(boton, QAccessible::Button) {}
  TRoundButton* boton() const { return static_cast<TRoundButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        if (boton()->accessibleName().isEmpty()) return Lienzo::sinAmpersands(boton()->text()).trimmed();
        break;
      case QAccessible::Accelerator:
        return atajo();
      default:
        break;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = boton()->isDown();
    s.defaultButton = boton()->isDefault();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& accion) override {
    if (accion == pressAction()) {
      if (boton()->isEnabled()) boton()->animateClick();
    } else {
      QAccessibleWidget::doAction(accion);
    }
  }
  QStringList keyBindingsForAction(const QString& accion) const override {
    if (accion == pressAction() && !atajo().isEmpty()) return {atajo()};
    return QAccessibleWidget::keyBindingsForAction(accion);
  }

 private:
  QString atajo() const { return QKeySequence::mnemonic(boton()->text()).toString(QKeySequence::NativeText); }
};

// ---- Hover label ---------------------------------------------------------------

class AccesibleEtiqueta : public QAccessibleWidget {
 public:
  explicit AccesibleEtiqueta(TJLabel* etiqueta) : QAccessibleWidget(etiqueta, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<TJLabel*>(widget())->Caption();
    return QAccessibleWidget::text(t);
  }
};

// ---- Gauge ---------------------------------------------------------------------

class AccesibleIndicador : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  // The toolkit's desktop bridge has no role for an indicator (it would reach
  // the screen reader as "unknown"); a meter that shows a share of a whole
  // is what its progress bar role says.
  explicit AccesibleIndicador(TLCDControl* lcd) : QAccessibleWidget(lcd, QAccessible::ProgressBar) {}
  TLCDControl* lcd() const { return static_cast<TLCDControl*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType tipo) override {
    if (tipo == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(tipo);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(lcd()->Number());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return lcd()->Number(); }
  void setCurrentValue(const QVariant&) override {}  // a display: nobody sets it from outside
  QVariant maximumValue() const override { return lcd()->NumberMax(); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* fabrica(const QString& clase, QObject* objeto) {
  if (clase == QLatin1String("TSelPanel")) return new AccesiblePanel(static_cast<TSelPanel*>(objeto));
  if (clase == QLatin1String("TJCheck")) return new AccesibleCasilla(static_cast<TJCheck*>(objeto));
  if (clase == QLatin1String("TRoundButton")) return new AccesibleBoton(static_cast<TRoundButton*>(objeto));
  if (clase == QLatin1String("TJLabel")) return new AccesibleEtiqueta(static_cast<TJLabel*>(objeto));
  if (clase == QLatin1String("TLCDControl")) return new AccesibleIndicador(static_cast<TLCDControl*>(objeto));
  return nullptr;
}

}  // namespace

void instalaAccesibilidad() {
  static const bool hecho = [] {
    QAccessible::installFactory(fabrica);
    return true;
  }();
  (void)hecho;
}

void avisaResalteMovido(TSelPanel* panel, int fila) {
  if (!QAccessible::isActive() || fila < 0) return;
  QAccessibleEvent seleccion(panel, QAccessible::Selection);
  seleccion.setChild(fila);
  QAccessible::updateAccessibility(&seleccion);
  if (panel->hasFocus()) {
    QAccessibleEvent foco(panel, QAccessible::Focus);
    foco.setChild(fila);
    QAccessible::updateAccessibility(&foco);
  }
}

void avisaFilasCambiadas(TSelPanel* panel) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent cambio(panel, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&cambio);
}

void avisaEstadoCambiado(TJCheck* casilla) {
  if (!QAccessible::isActive()) return;
  QAccessible::State cambiado;
  cambiado.checked = true;
  cambiado.checkStateMixed = true;
  QAccessibleStateChangeEvent evento(casilla, cambiado);
  QAccessible::updateAccessibility(&evento);
}

void avisaValorCambiado(TLCDControl* indicador, int valor) {
  if (!QAccessible::isActive()) return;
  QAccessibleValueChangeEvent evento(indicador, valor);
  QAccessible::updateAccessibility(&evento);
}

#include "Accesibilidad.h"

#include "JCheck.h"
#include "JCheckAccesible.h"
#include "JLSelPanel.h"
#include "JLSelPanelAccesible.h"
#include "LCDControl.h"
#include "LCDControlAccesible.h"
#include "roundbut.h"
#include "roundbutAccesible.h"

#include <QAccessible>

namespace {

// The toolkit asks for the most derived class first, so a control is answered
// here before its base class (QPushButton, QWidget) reaches the toolkit's own
// factory.
QAccessibleInterface* fabrica(const QString&, QObject* objeto) {
  if (auto* panel = qobject_cast<TSelPanel*>(objeto)) return new AccesiblePanel(panel);
  if (auto* casilla = qobject_cast<TJCheck*>(objeto)) return new AccesibleCasilla(casilla);
  if (auto* boton = qobject_cast<TRoundButton*>(objeto)) return new AccesibleBoton(boton);
  if (auto* lcd = qobject_cast<TLCDControl*>(objeto)) return new AccesibleIndicador(lcd);
  return nullptr;
}

}  // namespace

void instalaAccesibilidad() { QAccessible::installFactory(fabrica); }

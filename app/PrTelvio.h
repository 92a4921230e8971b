#pragma once
// The program's start: the toolkit, the Spanish texts, the main window (whose
// creation asks for the word file), the information dialog, the pupil-data
// dialog, then the event loop until the main window is closed. A word file
// named on the command line (`telvio FICHERO`) answers the first file dialog.

#include <QApplication>
#include <functional>

#include "Ordenes.h"
#include "TextosEspanoles.h"
#include "UnitTelvio.h"

namespace telvio {

// The application object: an error escaping any event handler is shown in the
// standard error box and the program goes on.
class AplicacionTelvio : public QApplication {
 public:
  AplicacionTelvio(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
};

struct Arranque {
  // The main window's questions (see TPagesDlg::Opciones); empty: the real ones.
  TPagesDlg::Opciones opciones;
  // Called once the main window is first on screen, before the loop handles anything else.
  std::function<void(TPagesDlg&)> alMostrarse;
};

// The usage text of --help, also printed with a refused command line.
QString usoPrograma();

// Runs the program; --help (or -h) prints the usage and ends before any window,
// and a command line that cannot be followed ends with the usage and status 2.
int PrTelvio(int argc, char** argv, Arranque arranque = {});

}  // namespace telvio

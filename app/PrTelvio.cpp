#include "PrTelvio.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QWindow>
#include <cstdio>
#include <exception>
#include <memory>

#include "Accesibilidad.h"
#include "Cajas.h"
#include "Icono.h"
#include "TextoQt.h"

#include "DatosTelvio.h"
#include "ReaboutTelvio.h"

namespace telvio {

AplicacionTelvio::AplicacionTelvio(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacionTelvio::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    caja(TipoCaja::Error, nullptr, desdeCp1252(e.what()))->exec();
  } catch (...) {
    caja(TipoCaja::Error, nullptr, QStringLiteral("Error desconocido."))->exec();
  }
  return false;
}

namespace {

// Calls `accion` once, when `ventana` is first exposed on screen.
class AlExponerse : public QObject {
 public:
  AlExponerse(TPagesDlg& ventana, std::function<void(TPagesDlg&)> accion)
      : QObject(&ventana), ventana_(ventana), accion_(std::move(accion)) {}

  void vigila() {
    ventana_.winId();
    ventana_.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Expose && ventana_.windowHandle()->isExposed() && accion_) {
      objeto->removeEventFilter(this);
      auto accion = std::move(accion_);
      accion_ = nullptr;
      accion(ventana_);
    }
    return false;
  }

 private:
  TPagesDlg& ventana_;
  std::function<void(TPagesDlg&)> accion_;
};

}  // namespace

QString usoPrograma() {
  return QStringLiteral(
      "Uso: telvio [FICHERO]\n"
      "Telvio, ejercicios de lexemas y morfemas.\n"
      "Con FICHERO, el programa empieza con ese fichero de palabras, como si se hubiera\n"
      "elegido en el primer di\u00e1logo; sin \u00e9l, pregunta qu\u00e9 fichero abrir.\n"
      "  -h, --help  muestra esta ayuda y termina\n");
}

int PrTelvio(int argc, char** argv, Arranque arranque) {
  // Answered before the toolkit starts, so that it needs no display.
  if (pideUso(argc, argv)) {
    std::fputs(usoPrograma().toLocal8Bit().constData(), stdout);
    return 0;
  }
  AplicacionTelvio aplicacion(argc, argv);
  AplicacionTelvio::setApplicationName(QStringLiteral("Telvio"));
  instalaTextosEspanoles(aplicacion);
  // Before the first window, so that a screen reader never meets a control
  // before its interface is known.
  instalaAccesibilidad();
  // Every window of the program (the main one, the dialogs, the boxes) shows
  // Telvio's icon, the menu entry's, drawn from the program's own copy.
  AplicacionTelvio::setWindowIcon(QIcon(rutaIcono()));
  // The program ends when the main window is closed, even with a dialog open.
  AplicacionTelvio::setQuitOnLastWindowClosed(false);

  // `telvio FICHERO`: the file named answers the first file dialog.
  const LineaOrdenes linea = leeLineaOrdenes(QCoreApplication::arguments().mid(1));
  if (linea.accion == LineaOrdenes::Accion::Error) {
    std::fputs(QStringLiteral("telvio: %1\n%2").arg(linea.error, usoPrograma()).toLocal8Bit().constData(),
               stderr);
    return 2;
  }
  if (!linea.fichero.isEmpty() && arranque.opciones.ficheroInicial.isEmpty())
    arranque.opciones.ficheroInicial = QFileInfo(linea.fichero).absoluteFilePath();

  // Creating the main window resets the exercise and asks for the word file;
  // a chosen file shows the window at once.
  auto alMostrarse = std::move(arranque.alMostrarse);
  TPagesDlg PagesDlg(std::move(arranque.opciones));
  // Being exposed is a queued window-system event, so it cannot have been
  // handled yet even when the file dialog has already shown the window.
  AlExponerse aviso(PagesDlg, std::move(alMostrarse));
  aviso.vigila();

  // Both dialogs belong to the main window, so the window manager keeps them
  // above it. Each is built the first time its button is pressed: the window
  // opens sooner, and neither holds anything before it is shown.
  std::unique_ptr<TAboutBox> AboutBox;
  std::unique_ptr<TDatosBox> DatosBox;
  PagesDlg.ponDialogos(
      [&] {
        if (!AboutBox) AboutBox = std::make_unique<TAboutBox>(&PagesDlg);
        return AboutBox.get();
      },
      [&] {
        if (!DatosBox) DatosBox = std::make_unique<TDatosBox>(PagesDlg.motor(), &PagesDlg);
        return DatosBox.get();
      });

  QObject::connect(&PagesDlg, &TPagesDlg::cerrada, &aplicacion, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  // Cancelling the first file dialog leaves the window on "Análisis", shown now.
  if (!PagesDlg.isVisible()) PagesDlg.muestraVentana();
  return aplicacion.exec();
}

}  // namespace telvio

#include "PrTelvio.h"

#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QWindow>
#include <exception>
#include <memory>

#include "Texto.h"

#include "DatosTelvio.h"
#include "ReaboutTelvio.h"

namespace telvio {

AplicacionTelvio::AplicacionTelvio(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacionTelvio::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    TPagesDlg::cajaError(QString::fromUtf8(cp1252AUtf8(e.what())), nullptr)->exec();
  } catch (...) {
    TPagesDlg::cajaError(QStringLiteral("Error desconocido."), nullptr)->exec();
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

int PrTelvio(int argc, char** argv, Arranque arranque) {
  AplicacionTelvio aplicacion(argc, argv);
  AplicacionTelvio::setApplicationName(QStringLiteral("Telvio"));
  instalaTextosEspanoles(aplicacion);
  // The program ends when the main window is closed, even with a dialog open.
  AplicacionTelvio::setQuitOnLastWindowClosed(false);

  // `telvio FICHERO`: the file named answers the first file dialog.
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() > 1 && arranque.opciones.ficheroInicial.isEmpty())
    arranque.opciones.ficheroInicial = QFileInfo(argumentos.at(1)).absoluteFilePath();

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

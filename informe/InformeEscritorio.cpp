#include "InformeEscritorio.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <thread>

#include "AjustesInforme.h"
#include "BuzonImap.h"
#include "CacheBuzon.h"
#include "ClienteCorreo.h"
#include "DialogoEspera.h"
#include "EscribeInforme.h"
#include "Informe.h"
#include "Texto.h"
#include "TextosEspanoles.h"

namespace telvio {

namespace {
constexpr const char* kTitulo = "Informe de la clase";
constexpr const char* kConectando = "Conectando con el buzón…";
constexpr const char* kLeyendo = "Leyendo el buzón… %1 de %2 correos";
constexpr const char* kLeyendoUno = "Leyendo el buzón… %1 de %2 correo";
constexpr const char* kCancelando = "Cancelando la lectura…";
constexpr int kAnchoMinimo = 380;
}  // namespace

QString carpetaInformeEscritorio() {
  QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documentos.isEmpty()) documentos = QDir::homePath();
  return documentos + "/" + QString::fromUtf8(kTitulo);
}

std::unique_ptr<FuenteCorreos> abreBuzonAjustes(const std::atomic<bool>& cancelado) {
  AjustesBuzon a;
  try {
    a = leeAjustesBuzon();
  } catch (const ErrorCorreo& e) {
    throw std::runtime_error(cp1252AUtf8(e.what()));
  }
  return std::make_unique<BuzonImap>(std::move(a), &cancelado, carpetaCacheUsuario());
}

ResultadoEscritorio informeDelBuzon(const QString& carpeta, const AbreBuzon& abre) {
  DialogoEspera dialogo(QString::fromUtf8(kConectando), nullptr);
  dialogo.setWindowTitle(QString::fromUtf8(kTitulo));
  dialogo.setMinimumWidth(kAnchoMinimo);
  dialogo.setWindowModality(Qt::ApplicationModal);
  dialogo.setMinimumDuration(0);
  dialogo.setAutoClose(false);
  dialogo.setAutoReset(false);

  std::atomic<bool> cancelado{false};
  QObject::connect(&dialogo, &QProgressDialog::canceled, &dialogo, [&] {
    if (cancelado) return;
    cancelado = true;
    dialogo.setLabelText(QString::fromUtf8(kCancelando));
    if (auto* boton = dialogo.findChild<QPushButton*>()) boton->setEnabled(false);
  });

  QEventLoop bucle;
  Informe informe;
  std::string error;
  bool completo = false;
  std::atomic<bool> terminado{false};
  std::thread trabajador([&] {
    try {
      auto fuente = abre(cancelado);
      completo = leeFuente(*fuente, informe, [&](std::size_t n, std::size_t total) {
        QMetaObject::invokeMethod(
            &dialogo,
            [&dialogo, &cancelado, n, total] {
              if (cancelado) return;
              dialogo.setMaximum(static_cast<int>(total));
              dialogo.setValue(static_cast<int>(n));
              dialogo.setLabelText(QString::fromUtf8(total == 1 ? kLeyendoUno : kLeyendo).arg(n).arg(total));
            },
            Qt::QueuedConnection);
        return !cancelado.load();
      });
    } catch (const std::exception& e) {
      error = e.what();
    }
    terminado = true;
    QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
  });
  dialogo.show();
  if (!terminado) bucle.exec(QEventLoop::AllEvents);
  trabajador.join();
  // The progress lines still queued must not touch the dialog once it is gone.
  QCoreApplication::removePostedEvents(&dialogo, QEvent::MetaCall);
  dialogo.hide();

  ResultadoEscritorio r;
  if (cancelado) {
    r.cancelado = true;
    return r;
  }
  if (!error.empty() || !completo) {
    r.error = QString::fromStdString(error);
    return r;
  }
  try {
    r.indice = QString::fromStdString(escribeInforme(informe, QFile::encodeName(carpeta).toStdString(),
                                                     leeAjustesInforme(), carpetaCacheUsuario()));
  } catch (const std::exception& e) {
    r.error = QString::fromStdString(e.what());
    return r;
  }
  r.hecho = true;
  QDesktopServices::openUrl(QUrl::fromLocalFile(r.indice));
  return r;
}

int informeEscritorio(QApplication& aplicacion, const QString& carpeta, const AbreBuzon& abre) {
  instalaTextosEspanoles(aplicacion);
  const ResultadoEscritorio r = informeDelBuzon(carpeta, abre);
  if (r.cancelado) return 1;
  if (!r.hecho) {
    QMessageBox::critical(nullptr, QString::fromUtf8(kTitulo), r.error);
    return 1;
  }
  return 0;
}

}  // namespace telvio

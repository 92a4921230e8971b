#include "InformeEscritorio.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>

#include "AjustesInforme.h"
#include "BuzonImap.h"
#include "CacheBuzon.h"
#include "ClienteCorreo.h"
#include "EscribeInforme.h"
#include "Informe.h"
#include "SegundoPlano.h"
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
  DialogoEspera dialogo(QString::fromUtf8(kConectando), QString::fromUtf8(kTitulo), nullptr);
  dialogo.setMinimumWidth(kAnchoMinimo);
  dialogo.alCancelar([] { return QString::fromUtf8(kCancelando); });
  const std::atomic<bool>& cancelado = dialogo.cancelado();

  struct Lectura {
    Informe informe;
    bool completo = false;  // leeFuente went through every mail
  };
  Lectura lectura;
  std::string error;
  try {
    lectura = haceEnSegundoPlano(
        [&] {
          Lectura l;
          auto fuente = abre(cancelado);
          l.completo = leeFuente(*fuente, l.informe, [&](std::size_t n, std::size_t total) {
            dialogo.avanza(n, total,
                           QString::fromUtf8(total == 1 ? kLeyendoUno : kLeyendo).arg(n).arg(total));
            return !cancelado.load();
          });
          return l;
        },
        dialogo);
  } catch (const std::exception& e) {
    error = e.what();
  }

  ResultadoEscritorio r;
  if (cancelado) {
    r.cancelado = true;
    return r;
  }
  if (!error.empty() || !lectura.completo) {
    r.error = QString::fromStdString(error);
    return r;
  }
  try {
    r.indice =
        QString::fromStdString(escribeInforme(lectura.informe, QFile::encodeName(carpeta).toStdString(),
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

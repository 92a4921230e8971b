#include "CorreoDiferido.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QWidget>

#include "FabricaCorreo.h"
#include "Texto.h"

namespace {

constexpr const char* kModulo = "libtelvio_correo";

}  // namespace

CorreoDiferido::CorreoDiferido(QWidget* padre) : padre_(padre) {}

CorreoDiferido::~CorreoDiferido() = default;

QStringList CorreoDiferido::carpetasModulo() {
  QStringList carpetas{QCoreApplication::applicationDirPath()};
#ifdef TELVIO_MODULO_CORREO_RELATIVO
  // Installed under any prefix: <prefix>/bin/telvio next to <prefix>/<libdir>/telvio.
  carpetas << QDir(QCoreApplication::applicationDirPath())
                  .filePath(QStringLiteral("../" TELVIO_MODULO_CORREO_RELATIVO));
#endif
#ifdef TELVIO_MODULO_CORREO_INSTALADO
  carpetas << QStringLiteral(TELVIO_MODULO_CORREO_INSTALADO);
#endif
  return carpetas;
}

telvio::ClienteCorreo& CorreoDiferido::cliente() {
  if (cliente_) return *cliente_;
  QString motivo;
  for (const QString& carpeta : carpetasModulo()) {
    // The module stays loaded for the rest of the run: the client's code lives
    // in it, and QPluginLoader never unloads a plugin whose instance is alive.
    QPluginLoader modulo(QDir(carpeta).filePath(QLatin1String(kModulo)));
    auto* fabrica = qobject_cast<FabricaCorreo*>(modulo.instance());
    if (!fabrica) {
      motivo = modulo.errorString();
      continue;
    }
    cliente_.reset(fabrica->creaCorreo(padre_));
    cliente_->ponObservador(observador_);
    return *cliente_;
  }
  // Nothing the pupil can mend: the installation lacks a piece, which the
  // teacher puts back; the loader's own words stay for the teacher.
  throw telvio::ErrorCorreo(telvio::utf8ACp1252(
      (QStringLiteral("No se pudo enviar el correo: falta una parte de Telvio, el m\u00f3dulo de "
                      "correo. Pide a tu profesor que vuelva a instalar el programa. (") +
       motivo + u')')
          .toStdString()));
}

void CorreoDiferido::conecta() { cliente().conecta(); }

void CorreoDiferido::envia(const telvio::MensajeCorreo& mensaje) { cliente().envia(mensaje); }

void CorreoDiferido::guarda(const telvio::MensajeCorreo& mensaje, const std::string& ruta) {
  cliente().guarda(mensaje, ruta);
}

void CorreoDiferido::desconecta() {
  if (cliente_) cliente_->desconecta();
}

void CorreoDiferido::ponObservador(telvio::ObservadorCorreo* observador) {
  observador_ = observador;
  if (cliente_) cliente_->ponObservador(observador);
}

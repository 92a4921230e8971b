#include "CorreoDiferido.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

#include "Texto.h"

namespace {

// The module's one entry point (ModuloCorreo.cpp).
using CreaCorreo = telvio::ClienteCorreo* (*)(QWidget* padre);
constexpr const char* kModulo = "telvio_correo";
constexpr const char* kEntrada = "telvio_creaCorreo";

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
    // The module stays loaded for the rest of the run: the client's code lives in it.
    QLibrary modulo(QDir(carpeta).filePath(QLatin1String(kModulo)));
    if (!modulo.load()) {
      motivo = modulo.errorString();
      continue;
    }
    auto crea = reinterpret_cast<CreaCorreo>(modulo.resolve(kEntrada));
    if (!crea) {
      motivo = modulo.errorString();
      continue;
    }
    cliente_.reset(crea(padre_));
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

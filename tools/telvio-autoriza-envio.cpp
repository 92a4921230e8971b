// telvio-autoriza-envio FICHERO: the teacher authorizes the pupils' sending
// account once. FICHERO is the pupils' settings file with Autenticacion=oauth2
// in [correo]; the sign-in opens in the browser, and FICHERO comes back with
// TokenRenovacion, ready to copy to every computer's /etc/xdg/telvio/telvio.ini.
#include <curl/curl.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <cstdio>

#include "AutorizaEnvio.h"
#include "OAuth2.h"
#include "Ordenes.h"

namespace {

constexpr int kSalidaFallo = 1;
constexpr int kSalidaUso = 2;

void escribe(std::FILE* salida, const QString& texto) {
  std::fprintf(salida, "%s\n", texto.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
  const QString uso =
      "Uso: telvio-autoriza-envio FICHERO\n"
      "Inicia sesión en el navegador como la cuenta de envío de los alumnos y escribe su "
      "permiso (TokenRenovacion) en FICHERO, un archivo de ajustes con Autenticacion=oauth2.";
  QCommandLineParser analizador;
  const QCommandLineOption ayuda = telvio::opcionAyuda();
  const telvio::FalloOrden fallo = telvio::lee(analizador, {ayuda}, telvio::argumentos(argc, argv));
  if (analizador.isSet(ayuda)) {
    escribe(stdout, uso);
    return 0;
  }
  if (fallo) {
    escribe(stderr, "telvio-autoriza-envio: " + telvio::textoOpcionDesconocida(fallo.opcion) + "\n" + uso);
    return kSalidaUso;
  }
  const QStringList argumentos = analizador.positionalArguments();
  if (argumentos.size() != 1) {
    escribe(stderr, uso);
    return kSalidaUso;
  }
  QCoreApplication app(argc, argv);
  // Once, before any thread exists.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    escribe(stderr, "No se pudo autorizar la cuenta de envío: no se pudo iniciar libcurl.");
    return kSalidaFallo;
  }
  const QString fichero = argumentos.front();
  const std::atomic<bool> sinCancelar{false};
  telvio::OpcionesNavegador opciones;
  opciones.vuelta = "al terminal";
  escribe(stdout, telvio::avisoNavegadorEnvio());
  try {
    escribe(stdout, telvio::textoEnvioAutorizado(telvio::autorizaEnvio(fichero, opciones, sinCancelar)));
  } catch (const telvio::ErrorOAuth& e) {
    escribe(stderr, telvio::textoEnvioNoAutorizado(QString::fromUtf8(e.what())));
    curl_global_cleanup();
    return kSalidaFallo;
  }
  curl_global_cleanup();
  return 0;
}

/*
 * Runs the Node OAuth provider as a child process and sets up the environment for the simulated
 * person at the browser. The constructor writes a JSON configuration, starts Node with it and
 * waits for the line "listo", trying again on another port if that does not come; the destructor
 * closes the child's input to end it. preparaNavegante() needs no instance: it changes the test
 * process's own environment, so it has to run before the program that opens the browser is
 * started.
 */
#include "ServidorOAuth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "ServidorPrueba.h"

#ifndef TELVIO_PRUEBAS_OAUTH
#error "TELVIO_PRUEBAS_OAUTH must name tests/oauth"
#endif

namespace telvio::prueba {

namespace {
constexpr int kMsArranque = 15000;
}

QString ServidorOAuth::navegante() { return QString(TELVIO_PRUEBAS_OAUTH) + "/navegante.mjs"; }

void ServidorOAuth::preparaNavegante(const QString& ca, const char* modo, const char* cuenta,
                                     const QString& pagina, int msDemora) {
  // xdg-open takes $BROWSER where it finds no desktop.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                        "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
    qunsetenv(v);
  }
  qputenv("BROWSER", ("node " + navegante()).toUtf8());
  qputenv("NODE_EXTRA_CA_CERTS", ca.toUtf8());
  qputenv("TELVIO_PRUEBA_MODO", modo);
  qputenv("TELVIO_PRUEBA_CUENTA", cuenta);
  qputenv("TELVIO_PRUEBA_PAGINA", pagina.toUtf8());
  qputenv("TELVIO_PRUEBA_DEMORA", QByteArray::number(msDemora));
}

ServidorOAuth::ServidorOAuth(const QString& cert, const QString& clave, const OpcionesProveedor& opciones) {
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  // Looked for first, so that a missing install gives this message at once instead of after three
  // failed starts.
  if (!QFileInfo::exists(QString(TELVIO_PRUEBAS_OAUTH) + "/node_modules/oidc-provider")) {
    throw std::runtime_error("falta oidc-provider en " TELVIO_PRUEBAS_OAUTH
                             "/node_modules: ejecute scripts/setup");
  }
  // Dovecot's authentication process reads the key from here.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
  for (int intento = 0; intento < 3; ++intento) {
    puerto_ = puertoLibre();
    QJsonObject cfg{{"puerto", puerto_},
                    {"cert", cert},
                    {"clave", clave},
                    {"cliente", QString::fromStdString(clienteId())},
                    {"claves", carpetaClaves()},
                    {"ttlAcceso", opciones.sAcceso},
                    {"ttlDispositivo", opciones.sDispositivo},
                    {"intervalo", opciones.sIntervalo},
                    {"ralentiza", opciones.ralentiza}};
    QFile f(dir_.filePath("proveedor.json"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(cfg).toJson()) < 0) {
      throw std::runtime_error("no se pudo escribir la configuración del proveedor");
    }
    // Node reads the file while f is still in scope, so the buffered text has to be flushed now.
    f.close();
    proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso_.setWorkingDirectory(TELVIO_PRUEBAS_OAUTH);
    // The navegante's settings are not the server's.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove("NODE_EXTRA_CA_CERTS");
    proceso_.setProcessEnvironment(entorno);
    proceso_.start("node", {QString(TELVIO_PRUEBAS_OAUTH) + "/proveedor.mjs", f.fileName()});
    // Lines other than "listo" are dropped and the wait starts over, so the limit applies to one
    // wait, not to the whole start. The loop gives up when the process exits or stays silent for
    // 15 s.
    while (proceso_.waitForReadyRead(kMsArranque)) {
      if (proceso_.canReadLine() && proceso_.readLine().startsWith("listo")) return;
    }
    proceso_.kill();
    // QProcess refuses a new start() until the old process has ended.
    proceso_.waitForFinished();
  }
  throw std::runtime_error("el proveedor OAuth de pruebas no arrancó");
}

ServidorOAuth::~ServidorOAuth() {
  // The server ends when its standard input does.
  proceso_.closeWriteChannel();
  if (!proceso_.waitForFinished(5000)) {
    proceso_.kill();
    proceso_.waitForFinished();
  }
}

// Read it after construction, as a retry changes the port.
std::string ServidorOAuth::emisor() const { return "https://localhost:" + std::to_string(puerto_); }

}  // namespace telvio::prueba

// One results mail to a loopback SMTPS server (aiosmtpd, TLS from the first
// byte, AUTH LOGIN), by our client and by the curl command-line tool sending the
// same message to the same server with the same options. Target: ours within
// 1.3x of curl.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "ClienteSmtps.h"
#include "CorreoQt.h"
#include "ServidorPrueba.h"

extern char** environ;

namespace {

using namespace telvio;

constexpr const char* kUsuario = "envios-telvio";
constexpr const char* kPassword = "Cl4ve-de-banco!";
// Latin-1 bytes: 0xED is í, 0xF1 is ñ, 0xBA is º. The literal is split after each one because a
// hex escape swallows every hex digit that follows: unsplit, the í and its "a" would read as the
// single value 0xEDA.
const MensajeCorreo kMensaje{"Ejercicios de morfemas ",
                             "Mar\xED"
                             "a Pe\xF1"
                             "a, 6\xBA"
                             "B  palabras.txt = Aciertos: 80% Fallos:20%\r\n"};

// The order of the members matters: servidor is built from certs, so certs comes first, and on
// destruction the server goes before it.
struct Entorno {
  prueba::Certificados certs;
  prueba::ServidorSmtp servidor{certs.cert(), certs.clave(), kUsuario, kPassword, "normal", false};
  QTemporaryDir dir;

  AjustesCorreo ajustes() const {
    AjustesCorreo a;
    a.host = "localhost";
    a.puerto = servidor.puerto();
    a.usuario = kUsuario;
    a.password = kPassword;
    a.remitente = "telvio@colegio.example";
    a.destinatarios = {"profesora@colegio.example"};
    a.ficheroCa = certs.ca().toStdString();
    a.msConexion = 5000;
    a.msTotal = 10000;
    return a;
  }
};

// Built on the first call and shared by the three benchmarks, so they all talk to one server.
Entorno& entorno() {
  static Entorno e;
  return e;
}

// Connecting and disconnecting count in each send, since a curl process also opens its own
// connection every time.
void envia(ClienteCorreo& c) {
  c.conecta();
  c.envia(kMensaje);
  c.desconecta();
}

void BM_ClienteSmtps(benchmark::State& state) {
  ClienteSmtps cliente([] { return entorno().ajustes(); });
  for (auto _ : state) envia(cliente);
}
// Wall time, because waiting for the server does not show in CPU time.
BENCHMARK(BM_ClienteSmtps)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole path of a press: worker thread, progress dialog, queued status lines.
void BM_CorreoQt(benchmark::State& state) {
  QWidget ventana;
  CorreoQt correo(&ventana, [] { return entorno().ajustes(); });
  for (auto _ : state) envia(correo);
}
BENCHMARK(BM_CorreoQt)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlCli(benchmark::State& state) {
  Entorno& e = entorno();
  // The same message our client composes, and the credentials in a config file
  // rather than on the command line.
  ClienteSmtps cliente([&e] { return e.ajustes(); });
  // Sent once, outside the timed loop, so that ultimoMensaje() has a composed message to give to
  // curl.
  envia(cliente);
  const QString mensaje = e.dir.filePath("mensaje.eml");
  const QString config = e.dir.filePath("curl.conf");
  {
    // The block ends before curl starts: both files are closed, and their buffered bytes written
    // out, by the time it reads them.
    QFile f(mensaje);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("no se pudo escribir el mensaje");
    f.write(QByteArray::fromStdString(cliente.ultimoMensaje()));
    QFile c(config);
    if (!c.open(QIODevice::WriteOnly)) state.SkipWithError("no se pudo escribir la configuración");
    c.write(QString("user = \"%1:%2\"\n").arg(kUsuario, kPassword).toUtf8());
  }
  const std::string url = "smtps://localhost:" + std::to_string(e.servidor.puerto()) + "/";
  const std::string ca = e.certs.ca().toStdString();
  const std::string m = mensaje.toStdString();
  const std::string k = config.toStdString();
  std::vector<std::string> args{"curl",
                                "-sS",
                                "--ssl-reqd",
                                "--tlsv1.2",
                                "--cacert",
                                ca,
                                "--login-options",
                                "AUTH=LOGIN",
                                "-K",
                                k,
                                "--mail-from",
                                "telvio@colegio.example",
                                "--mail-rcpt",
                                "profesora@colegio.example",
                                "-T",
                                m,
                                url};
  std::vector<char*> argv;
  // By reference, since argv points into the strings of args, which must stay unchanged until the
  // last launch.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  for (auto _ : state) {
    pid_t pid = 0;
    // Starting the process is part of the measured time. The call returns an error number, not -1,
    // so anything but 0 is a failure.
    if (posix_spawn(&pid, "/usr/bin/curl", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("no se pudo lanzar curl");
      break;
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    // An exit code has meaning only after a normal exit, so a curl ended by a signal is caught
    // first.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
      state.SkipWithError("curl falló");
      break;
    }
  }
}
BENCHMARK(BM_CurlCli)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Qt and then the benchmark library have taken their own options out of argv; whatever remains
  // is refused before the server starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Called ahead of the run so that no benchmark's time includes the server's start.
  entorno();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

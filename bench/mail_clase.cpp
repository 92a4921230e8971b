// A whole class sending its results at the bell: thirty pupils' programs
// (each loading the real mail module) at the same moment, through Postfix
// limited to three connections per client as Exchange Online limits a
// mailbox, against the same thirty sent one after another. The figure is the
// time until the last of the thirty mails is in the teacher's Maildir. Needs
// root, as Postfix does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <chrono>
#include <memory>
#include <thread>

#include "ClasePrueba.h"
#include "ServidorImap.h"
#include "ServidorPostfix.h"
#include "ServidorPrueba.h"

namespace {

using namespace telvio::prueba;

constexpr int kAlumnos = 30;
constexpr int kMsClase = 200000;
constexpr const char* kCuenta = "resultados-telvio";
constexpr const char* kClave =
    "Env\xC3\xAD"
    "os-2026";

struct Entorno {
  Certificados certs;
  ServidorImap dovecot{certs.cert(), certs.clave(), "profesora", "Buz\xC3\xB3n", {{kCuenta, kClave}}};
  ServidorPostfix postfix{certs.cert(), certs.clave(), dovecot, {.conexionesPorCliente = 3}};
  Clase clase{TELVIO_ALUMNO_ENVIA, TELVIO_MODULO_CORREO,
              QString("[correo]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=\"%3\"\n"
                      "From=resultados-telvio@colegio.example\nRecipients=%4\nCaFile=%5\nDetalle=no\n")
                  .arg(postfix.puertoSmtps())
                  .arg(kCuenta, QString::fromUtf8(kClave), postfix.direccionBuzon(), certs.ca())
                  .toUtf8()};

  int enBuzon() const {
    return static_cast<int>(QDir(dovecot.maildir() + "/new").entryList(QDir::Files).size() +
                            QDir(dovecot.maildir() + "/cur").entryList(QDir::Files).size());
  }
};

std::unique_ptr<Entorno>& entorno() {
  static std::unique_ptr<Entorno> e;
  return e;
}

void envia(benchmark::State& state, bool aLaVez) {
  if (const QString motivo = ServidorPostfix::imposible(); !motivo.isEmpty()) {
    state.SkipWithError(motivo.toStdString().c_str());
    return;
  }
  if (!entorno()) entorno() = std::make_unique<Entorno>();
  Entorno& e = *entorno();
  for (auto _ : state) {
    const int antes = e.enBuzon();
    QElapsedTimer reloj;
    reloj.start();
    // The last arrival, seen from beside the class.
    qint64 msUltimo = -1;
    std::thread vigia([&] {
      if (esperaMensajes(e.dovecot.maildir(), antes + kAlumnos, kMsClase)) msUltimo = reloj.elapsed();
    });
    const std::vector<ResultadoAlumno> r = e.clase.envian(kAlumnos, aLaVez, kMsClase);
    vigia.join();
    for (const ResultadoAlumno& a : r) {
      if (a.salida != 0) {
        state.SkipWithError(("no enviado: " + a.nombre + ": " + a.error).toStdString().c_str());
        return;
      }
    }
    if (msUltimo < 0 || e.enBuzon() != antes + kAlumnos) {
      state.SkipWithError("no han llegado los treinta correos, uno por alumno");
      return;
    }
    state.SetIterationTime(static_cast<double>(msUltimo) / 1000.0);
  }
}

void BM_ClaseALaVez(benchmark::State& state) { envia(state, true); }
BENCHMARK(BM_ClaseALaVez)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClaseUnoTrasOtro(benchmark::State& state) { envia(state, false); }
BENCHMARK(BM_ClaseUnoTrasOtro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  entorno().reset();
  return 0;
}

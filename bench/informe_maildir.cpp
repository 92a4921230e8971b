// A Maildir of 10 000 results mails (30 pupils, one mail per pupil and lesson,
// a new word file each lesson, some resent) turned into the class report,
// against reading the same files once with a plain read, in the same run.
// Each runs on the first N mails, so the counters show how time and the heap
// the report keeps grow with the number of mails.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CorreosPrueba.h"
#include "EscribeInforme.h"
#include "FuenteCorreos.h"
#include "Informe.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCorreos = 10000;
constexpr int kAlumnos = 30;
constexpr int kPalabras = 14;

// Made once per run, removed at exit.
struct Buzon {
  fs::path raiz;
  std::vector<fs::path> ficheros;  // in delivery order

  Buzon() {
    raiz = fs::temp_directory_path() / ("telvio-bench-informe-" + std::to_string(::getpid()));
    fs::create_directories(raiz / "Maildir" / "cur");
    fs::create_directories(raiz / "Maildir" / "new");
    fs::create_directories(raiz / "Maildir" / "tmp");
    for (int i = 0; i < kCorreos; ++i) {
      const int alumno = i % kAlumnos;
      const int leccion = i / kAlumnos;
      const telvio::Ejercicio e = telvio::prueba::ejercicioDe("Alumno " + std::to_string(alumno), "6\xBA B",
                                                              kPalabras, (i * 7) % (2 * kPalabras + 1));
      const std::string fecha = "Tue, 15 Dec 2026 " + std::to_string(8 + leccion % 10) + ":" +
                                std::to_string(10 + alumno) + ":00 +0100";
      char nombre[64];
      std::snprintf(nombre, sizeof nombre, "%010d.M%dP1.equipo:2,S", 1765791000 + i, i);
      const fs::path ruta = raiz / "Maildir" / "cur" / nombre;
      std::ofstream(ruta, std::ios::binary)
          << telvio::prueba::correoResultados(e, "leccion" + std::to_string(leccion / 3) + ".txt", fecha);
      ficheros.push_back(ruta);
    }
  }
  ~Buzon() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
};

Buzon& buzon() {
  static Buzon b;
  return b;
}

// The first n mails as a Maildir source of their own (hard links, no copies).
fs::path primeros(int n) {
  const fs::path carpeta = buzon().raiz / ("primeros-" + std::to_string(n));
  if (!fs::exists(carpeta)) {
    fs::create_directories(carpeta / "cur");
    for (int i = 0; i < n; ++i)
      fs::create_hard_link(buzon().ficheros[i], carpeta / "cur" / buzon().ficheros[i].filename());
  }
  return carpeta;
}

std::size_t heapEnUso() { return mallinfo2().uordblks; }

void LecturaPlana(benchmark::State& estado) {
  const int n = static_cast<int>(estado.range(0));
  const fs::path carpeta = primeros(n);
  std::size_t bytes = 0;
  for (auto _ : estado) {
    bytes = 0;
    std::string datos;
    for (const auto& entrada : fs::directory_iterator(carpeta / "cur")) {
      std::ifstream f(entrada.path(), std::ios::binary);
      datos.assign(std::istreambuf_iterator<char>(f), {});
      bytes += datos.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  estado.SetBytesProcessed(static_cast<int64_t>(bytes) * estado.iterations());
  estado.counters["correos"] = n;
}

void InformeDeLaClase(benchmark::State& estado) {
  const int n = static_cast<int>(estado.range(0));
  const fs::path carpeta = primeros(n);
  const fs::path salida = buzon().raiz / ("informe-" + std::to_string(n));
  std::size_t heapInforme = 0;
  int ficheros = 0;
  for (auto _ : estado) {
    const std::size_t antes = heapEnUso();
    telvio::Informe informe;
    auto fuente = telvio::abreFuenteLocal(carpeta.string());
    telvio::leeFuente(*fuente, informe);
    fuente.reset();
    // What the report keeps once the mails are read: the tables it will print.
    heapInforme = heapEnUso() - antes;
    telvio::escribeInforme(informe, salida.string());
    ficheros = static_cast<int>(informe.ficheros().size());
    if (informe.deResultados() != n) estado.SkipWithError("not every mail was read as a results mail");
  }
  estado.counters["correos"] = n;
  estado.counters["ficheros"] = ficheros;
  estado.counters["heap_KiB"] = static_cast<double>(heapInforme) / 1024;
  estado.counters["heap_por_fichero_KiB"] = static_cast<double>(heapInforme) / 1024 / std::max(1, ficheros);
}

// Reading one results mail as the report does (GMime, then our own reading of
// the results line and the attachment), from memory: the work a second thread
// does while the mailbox's next batch is fetched.
void LecturaDeUnCorreo(benchmark::State& estado) {
  std::vector<std::string> correos;
  for (int i = 0; i < 1000; ++i) {
    std::ifstream f(buzon().ficheros[static_cast<std::size_t>(i)], std::ios::binary);
    correos.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::size_t i = 0;
  for (auto _ : estado) {
    telvio::CorreoInterpretado c = telvio::interpretaCorreo(correos[i++ % correos.size()]);
    if (c.tipo != telvio::TipoCorreo::Resultados) estado.SkipWithError("a mail was not read as results");
    benchmark::DoNotOptimize(c);
  }
}

}  // namespace

BENCHMARK(LecturaDeUnCorreo)->Unit(benchmark::kMicrosecond);
BENCHMARK(LecturaPlana)->Arg(1000)->Arg(kCorreos)->Unit(benchmark::kMillisecond);
BENCHMARK(InformeDeLaClase)->Arg(1000)->Arg(kCorreos)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

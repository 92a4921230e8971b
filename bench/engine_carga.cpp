// Loading a 100 MB word file against a plain buffered read that only finds the
// line ends, and the peak memory each load adds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Motor.h"

namespace {

// Size aimed at for the filler, not the exact file size. Filler goes out in blocks of 65538 bytes
// (993 copies of 66), so 1600 writes give 104860800 bytes, 3200 over this, plus the few bytes of
// head and tail.
constexpr long long kTamano = 100LL * 1024 * 1024;

// A window that ignores everything: only the load itself is measured.
class VentanaMuda : public telvio::Ventana {
 public:
  void ponTexto(telvio::Control, const std::string&) override {}
  // What ponTexto receives is not kept, so any text read back is empty.
  std::string leeTexto(telvio::Control) override { return {}; }
  void borraLineas(telvio::Control) override {}
  void anadeLinea(telvio::Control, const std::string&) override {}
  void marca(telvio::Control, bool) override {}
  void muestra(telvio::Control, bool) override {}
  void habilita(telvio::Control, bool) override {}
  void formatea(telvio::Control, int, int, telvio::Color, bool) override {}
  void enfoca(telvio::Control) override {}
  void enfocaSiguiente(telvio::Control, bool) override {}
  std::optional<telvio::Control> controlConFoco() override { return {}; }
  void ponPosicion(telvio::Control, int) override {}
  void ponNumero(telvio::Control, int) override {}
  void activaPagina(telvio::Control) override {}
  telvio::Control paginaActiva() override { return telvio::Control::TabSheet2; }
  void vaciaPanel() override {}
  void anadeFila(const std::string&) override {}
  std::string respPanel() override { return {}; }
  int respIndexPanel() override { return 0; }
  std::optional<std::string> pideFichero(const std::string&, const std::string&) override { return {}; }
  void mensaje(const std::string&, const std::string&) override {}
  // Errors are the one thing not swallowed, so a failed load shows its reason on stderr.
  void error(const std::string& t) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
  bool errorEnvio(const std::string& t) override {
    error(t);
    return false;
  }
  std::optional<std::string> pideFicheroResultados(const std::string&) override { return {}; }
  void muestraVentana() override {}
  void termina(int) override {}
};

// ru_maxrss is a high-water mark, in KB on Linux, that never falls when memory is freed. The
// difference of two calls is thus only the growth beyond the highest peak the process had already
// reached, and 0 if the work fitted under it.
long picoKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The files live in a folder of this run's own, removed when the program ends:
// other runs may share the temporary directory.
struct CarpetaPropia {
  CarpetaPropia() {
    const char* tmp = std::getenv("TMPDIR");
    std::string plantilla = std::string(tmp && *tmp ? tmp : "/tmp") + "/telvio_bench_XXXXXX";
    // mkdtemp writes the final name over the XXXXXX, so it needs the string's own buffer. On
    // failure ruta stays empty and the destructor removes nothing.
    if (::mkdtemp(plantilla.data()) != nullptr) ruta = plantilla;
  }
  ~CarpetaPropia() {
    // With an error_code remove_all reports a failed deletion there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!ruta.empty()) std::filesystem::remove_all(ruta, ec);
  }
  std::string ruta;
};

// Writes the file piece by piece so that making it does not raise the peak.
std::string creaFichero(const char* nombre, bool unaLinea) {
  // Static, so both files share one folder, which lasts until the program exits.
  static const CarpetaPropia carpeta;
  const std::string ruta = carpeta.ruta + "/" + nombre + ".txt";
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fputs("palabra\nLEXEMA: pal\n", f);
  const std::string comentario = "una linea de comentario que el programa no lee, como tantas otras\n";
  std::string trozo;
  while (trozo.size() < 64 * 1024) trozo += unaLinea ? std::string(comentario.size(), 'x') : comentario;
  for (long long escrito = 0; escrito < kTamano; escrito += static_cast<long long>(trozo.size()))
    std::fwrite(trozo.data(), 1, trozo.size(), f);
  // The leading line end closes the single long line of x's, so that the asterisk stands on a line
  // of its own in both kinds of file.
  std::fputs("\n*\nFLN\n", f);
  std::fclose(f);
  return ruta;
}

const std::string& ficheroComentarios() {
  // Made on the first call only; later calls return the same path at no cost.
  static const std::string r = creaFichero("comentarios", false);
  return r;
}
const std::string& ficheroUnaLinea() {
  static const std::string r = creaFichero("una_linea", true);
  return r;
}

void LecturaPlana(benchmark::State& state) {
  const std::string& ruta = ficheroComentarios();
  std::vector<char> buf(1 << 16);
  for (auto _ : state) {
    std::FILE* f = std::fopen(ruta.c_str(), "rb");
    long long lineas = 0;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
      const char* p = buf.data();
      const char* fin = p + n;
      // A line end in the last byte leaves p equal to fin; memchr over zero bytes then returns
      // null and the loop ends.
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p))))) {
        ++lineas;
        ++p;
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(lineas);
  }
  state.SetBytesProcessed(state.iterations() * kTamano);
}

void Carga(benchmark::State& state, const std::string& (*fichero)()) {
  // Asked for before the peak is read and the loop starts, so a file not yet made is written
  // outside the measurement.
  const std::string& ruta = fichero();
  VentanaMuda v;
  telvio::Motor motor(v, nullptr);
  const long antes = picoKb();
  for (auto _ : state) {
    motor.cargaFichero(ruta);
    // The file's head holds a single word, so any other count means the load went wrong and its
    // time is worthless.
    if (motor.estado().NumPalabras != 1) state.SkipWithError("the file did not load");
  }
  state.SetBytesProcessed(state.iterations() * kTamano);
  state.counters["crecimiento_pico_KB"] = static_cast<double>(picoKb() - antes);
}

void CargaComentarios(benchmark::State& state) { Carga(state, ficheroComentarios); }
void CargaUnaLinea(benchmark::State& state) { Carga(state, ficheroUnaLinea); }

}  // namespace

// The files are made before any measurement so their making does not count.
BENCHMARK(LecturaPlana)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
  // Setup may run several times while the iteration count is being settled; only the first writes
  // the files.
  ficheroComentarios();
  ficheroUnaLinea();
});
BENCHMARK(CargaComentarios)->Unit(benchmark::kMillisecond);
BENCHMARK(CargaUnaLinea)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

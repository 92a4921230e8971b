// Start-up of Telvio, from process start to the main window on screen with a
// sample word file loaded, and its resident memory then, against two bare Qt
// programs with a window of the same size: one empty (app_arranque_vacio), and
// one that shows the texts of Telvio's word page in its fonts with plain
// labels, the floor no window showing them can go under on this font stack
// (app_arranque_suelo). The programs run in turn, as whole processes, on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise. Targets: Telvio's
// time within 1.5 times the empty window's and within 1.15 times the floor's,
// its memory within 12 MB of the empty window's.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Corrida {
  double segundos = 0;
  long rssKb = 0;
};

// Runs `argv` to its end and reads the "rss_kb N" line it prints.
Corrida corre(std::vector<std::string> argv) {
  int tubo[2];
  if (pipe(tubo) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acciones, tubo[0]);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &acciones, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  close(tubo[1]);
  std::string salida;
  char bloque[256];
  for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) > 0;) salida.append(bloque, n);
  int estado = 0;
  waitpid(pid, &estado, 0);
  const auto fin = std::chrono::steady_clock::now();
  close(tubo[0]);
  posix_spawn_file_actions_destroy(&acciones);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
    throw std::runtime_error(argv[0] + " failed with status " + std::to_string(estado));

  Corrida c;
  c.segundos = std::chrono::duration<double>(fin - inicio).count();
  const auto pos = salida.find("rss_kb ");
  if (pos == std::string::npos) throw std::runtime_error(argv[0] + " printed no rss_kb");
  c.rssKb = std::strtol(salida.c_str() + pos + 7, nullptr, 10);
  return c;
}

std::vector<std::string> telvio() { return {TELVIO_ARRANQUE, TELVIO_EJEMPLO}; }
std::vector<std::string> vacio() { return {VACIO_ARRANQUE}; }
std::vector<std::string> suelo() { return {SUELO_ARRANQUE, TELVIO_EJEMPLO}; }

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void preparaEntorno() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!getenv("XDG_RUNTIME_DIR")) {
    static char carpeta[] = "/tmp/app_arranque_XXXXXX";
    if (mkdtemp(carpeta)) setenv("XDG_RUNTIME_DIR", carpeta, 1);
  }
}

void BM_Arranque(benchmark::State& st, std::vector<std::string> (*programa)()) {
  preparaEntorno();
  std::vector<double> rss;
  for (auto _ : st) {
    try {
      const Corrida c = corre(programa());
      st.SetIterationTime(c.segundos);
      rss.push_back(c.rssKb / 1024.0);
    } catch (const std::exception& e) {
      st.SkipWithError(e.what());
      break;
    }
  }
  st.counters["rss_MB"] = mediana(rss);
}
BENCHMARK_CAPTURE(BM_Arranque, telvio, telvio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Arranque, ventana_vacia, vacio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Arranque, suelo_de_texto, suelo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The two in turn, pair by pair, so that a drift of the machine's speed hits both.
void BM_TelvioFrenteAVentanaVacia(benchmark::State& st) {
  preparaEntorno();
  std::vector<double> razones, diferenciasMB, tiemposTelvio;
  for (auto _ : st) {
    try {
      const Corrida b = corre(vacio());
      const Corrida a = corre(telvio());
      st.SetIterationTime(a.segundos);
      tiemposTelvio.push_back(a.segundos);
      razones.push_back(a.segundos / b.segundos);
      diferenciasMB.push_back((a.rssKb - b.rssKb) / 1024.0);
    } catch (const std::exception& e) {
      st.SkipWithError(e.what());
      break;
    }
  }
  st.counters["time_ratio"] = mediana(razones);         // target <= 1.5
  st.counters["rss_diff_MB"] = mediana(diferenciasMB);  // target <= 12
}
BENCHMARK(BM_TelvioFrenteAVentanaVacia)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The three in turn, round by round: the time shown is Telvio's; the counters
// are the medians of each program's time and of Telvio's time over the
// floor's in the same round.
void BM_TelvioFrenteAlSuelo(benchmark::State& st) {
  preparaEntorno();
  std::vector<double> razones, vacioMs, sueloMs, telvioMs;
  for (auto _ : st) {
    try {
      const Corrida v = corre(vacio());
      const Corrida s = corre(suelo());
      const Corrida t = corre(telvio());
      st.SetIterationTime(t.segundos);
      vacioMs.push_back(v.segundos * 1000);
      sueloMs.push_back(s.segundos * 1000);
      telvioMs.push_back(t.segundos * 1000);
      razones.push_back(t.segundos / s.segundos);
    } catch (const std::exception& e) {
      st.SkipWithError(e.what());
      break;
    }
  }
  st.counters["empty_ms"] = mediana(vacioMs);
  st.counters["floor_ms"] = mediana(sueloMs);
  st.counters["telvio_ms"] = mediana(telvioMs);
  st.counters["floor_ratio"] = mediana(razones);  // target <= 1.15
}
BENCHMARK(BM_TelvioFrenteAlSuelo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

// A change of the gauge's Number (bar and number strip redrawn into its image)
// against plain copies of a picture of the gauge's whole size, in the same run.
// Target: the change allocates nothing (its number text lives on the stack) and
// costs at most 3 times the plain copy of the gauge's area.
#include "LCDControl.h"
#include "Lienzo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<long> reservas{0};
}

// Every allocation of the program is counted; the benchmarks read the count
// around their timed loops.
void* operator new(std::size_t n) {
  reservas.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kAncho = 41, kAlto = 129;

void BM_CambioDeNumber(benchmark::State& state) {
  TLCDControl lcd;
  lcd.resize(kAncho, kAlto);
  lcd.Paint();
  int v = 0;
  const long antes = reservas.load();
  for (auto _ : state) {
    v = v == 100 ? 0 : v + 1;  // every value differs from the last: always a redraw
    lcd.setNumber(v);
    benchmark::DoNotOptimize(lcd.imagen().constBits());
  }
  state.counters["reservas_por_cambio"] = double(reservas.load() - antes) / double(state.iterations());
}
BENCHMARK(BM_CambioDeNumber);

void BM_CopiaPlanaLienzo(benchmark::State& state) {
  QImage origen(kAncho, kAlto, QImage::Format_RGB32);
  origen.fill(Qt::green);
  QImage destino(kAncho, kAlto, QImage::Format_RGB32);
  Lienzo lienzo(destino);
  for (auto _ : state) {
    lienzo.dibuja(0, 0, origen);
    benchmark::DoNotOptimize(destino.constBits());
  }
}
BENCHMARK(BM_CopiaPlanaLienzo);

void BM_CopiaPlanaMemcpy(benchmark::State& state) {
  QImage origen(kAncho, kAlto, QImage::Format_RGB32);
  origen.fill(Qt::green);
  QImage destino(kAncho, kAlto, QImage::Format_RGB32);
  for (auto _ : state) {
    std::memcpy(destino.bits(), origen.constBits(), std::size_t(origen.sizeInBytes()));
    benchmark::DoNotOptimize(destino.constBits());
  }
}
BENCHMARK(BM_CopiaPlanaMemcpy);

}  // namespace

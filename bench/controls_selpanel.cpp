// The word panel's hover repaint: the pointer moves into another row, which
// repaints the whole panel (background, icons, 14 texts, inverted band, icon)
// without erasing. Measured against a plain copy of a picture of the panel's
// whole size, in the same run. Target: the repaint costs at most 3 times the copy.
#include "JLSelPanel.h"
#include "Lienzo.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int kAncho = 249, kAlto = 448;

// SelPanel1 as the main window sets it up, with fourteen words.
struct PanelDePalabras {
  QWidget ventana;
  TSelPanel* panel;

  PanelDePalabras() {
    ventana.resize(400, 500);
    panel = new TSelPanel(&ventana);
    panel->setGeometry(48, 17, kAncho, kAlto);
    panel->setFont(fuenteDeAltura("Comic Sans MS", -16));
    panel->setXP(true);
    panel->setBitmap(fondoPanelPalabras());
    panel->setIcoBMP(iconosPanelPalabras());
    panel->setStringListValues({"casa", "perros", "deshacer", "panadero", "niñas", "cantábamos", "libros",
                                "flores", "increíble", "gatito", "árboles", "rehacer", "lápices", "mesita"});
    ventana.show();
    panel->show();
    QApplication::processEvents();
  }

  void mueveA(int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(120, y), panel->mapToGlobal(QPointF(120, y)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &e);
  }
};

void BM_PanelHoverOtraFila(benchmark::State& state) {
  PanelDePalabras p;
  int fila = 0;
  for (auto _ : state) {
    fila = (fila + 5) % 14;  // always another row: every move repaints
    p.mueveA(fila * 32 + 16);
    benchmark::DoNotOptimize(p.panel->imagen().constBits());
  }
  if (p.panel->HoverTop() != fila * 32) state.SkipWithError("the pointer did not reach the row");
}
BENCHMARK(BM_PanelHoverOtraFila);

// A move inside the same row does no drawing at all.
void BM_PanelHoverMismaFila(benchmark::State& state) {
  PanelDePalabras p;
  int y = 0;
  for (auto _ : state) {
    y = (y + 1) % 32;
    p.mueveA(5 * 32 + y);
    benchmark::DoNotOptimize(p.panel->imagen().constBits());
  }
}
BENCHMARK(BM_PanelHoverMismaFila);

// For comparison: the whole paint the panel makes when it is shown or left.
void BM_PanelPintaTodo(benchmark::State& state) {
  PanelDePalabras p;
  for (auto _ : state) {
    p.panel->Invalidate();
    benchmark::DoNotOptimize(p.panel->imagen().constBits());
  }
}
BENCHMARK(BM_PanelPintaTodo);

void BM_PanelCopiaPlana(benchmark::State& state) {
  const QImage origen = fondoPanelPalabras().copy(0, 0, kAncho, kAlto);
  QImage destino(kAncho, kAlto, QImage::Format_RGB32);
  Lienzo lienzo(destino);
  for (auto _ : state) {
    lienzo.dibuja(0, 0, origen);
    benchmark::DoNotOptimize(destino.constBits());
  }
}
BENCHMARK(BM_PanelCopiaPlana);

}  // namespace

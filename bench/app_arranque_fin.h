#pragma once
// How each start-up program ends: once its window is on screen it prints its
// resident memory ("rss_kb N") for app_arranque and ends at once.

#include <QEvent>
#include <QObject>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline long rssKb() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}

[[noreturn]] inline void terminaConMemoria() {
  std::printf("rss_kb %ld\n", rssKb());
  std::fflush(stdout);
  std::_Exit(0);
}

// Installed on a window's QWindow: ends the program at its first expose.
class AlExponerse : public QObject {
 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Expose && static_cast<QWindow*>(objeto)->isExposed()) terminaConMemoria();
    return false;
  }
};

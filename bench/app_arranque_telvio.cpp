// Telvio started as the pupil starts it, with the word file given on the
// command line answering the first file dialog: once the main window is on
// screen the program prints its resident memory ("rss_kb N") and ends at once.
// app_arranque.cpp times it against app_arranque_vacio.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "PrTelvio.h"

long rssKb() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: app_arranque_telvio FICHERO-DE-PALABRAS\n");
    return 2;
  }
  const QString fichero = QString::fromLocal8Bit(argv[1]);
  telvio::Arranque a;
  a.opciones.pideFichero = [fichero](const QString&, const QString&) {
    return std::optional<QString>(fichero);
  };
  auto falla = [](const QString& texto) {
    std::fprintf(stderr, "app_arranque_telvio: %s\n", qPrintable(texto));
    std::_Exit(3);
  };
  a.opciones.mensaje = [falla](const QString& t, const QString&) { falla(t); };
  a.opciones.error = falla;
  a.alMostrarse = [](TPagesDlg& v) {
    if (v.paginaActiva() != telvio::Control::TabSheet2) std::_Exit(4);  // the file was not loaded
    std::printf("rss_kb %ld\n", rssKb());
    std::fflush(stdout);
    std::_Exit(0);
  };
  int argcQt = 1;
  return telvio::PrTelvio(argcQt, argv, std::move(a));
}

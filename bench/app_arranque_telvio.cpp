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
#include "app_arranque_fin.h"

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
    terminaConMemoria();
  };
  int argcQt = 1;
  return telvio::PrTelvio(argcQt, argv, std::move(a));
}

// PrTelvio: the Telvio exercise program.
#include "Ordenes.h"
#include "Pantalla.h"
#include "PrTelvio.h"

int main(int argc, char** argv) {
  // --help is answered without a display.
  if (!telvio::pideUso(argc, argv) && !telvio::compruebaPantalla("telvio", argc, argv))
    return telvio::kSinPantalla;
  return telvio::PrTelvio(argc, argv);
}

#include "Ejercicio.h"

namespace telvio {

void Ejercicio::borraDatos() {
  for (int k = 1; k <= kNumCategorias; ++k) {
    for (int w = 1; w <= MaxPalabras; ++w) {
      Soluciones[k][w].clear();
      Respuestas[k][w].clear();
    }
  }
  Resuelta.fill(false);
}

int Ejercicio::TotResueltas() {
  NumResueltas = 0;
  for (int w = 1; w <= NumPalabras; ++w)
    if (Resuelta[w]) ++NumResueltas;
  return NumResueltas;
}

bool Ejercicio::todasResueltas() const {
  for (int w = 1; w <= NumPalabras; ++w)
    if (!Resuelta[w]) return false;
  return true;
}

void Ejercicio::reiniciaContadores() {
  ArchivoCargado = false;
  TotalAciertos = 0;
  TotalFallos = 0;
  AciertosCategoria.fill(0);
  FallosCategoria.fill(0);
}

}  // namespace telvio

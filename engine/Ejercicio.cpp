/*
 * Judges single answers and keeps the solved flags and counters of an exercise, whose tables are
 * used from index 1.
 */
#include "Ejercicio.h"

namespace telvio {

Corregida corrigeRespuesta(std::string_view solucion, std::string_view respuesta) {
  // Starts as a failure, so only equal texts change it: nothing expected and nothing answered
  // gives Ninguno, not a hit.
  Corregida c{normaliza(respuesta), Veredicto::Fallo};
  if (mismaRespuesta(solucion, respuesta))
    c.veredicto = solucion.empty() ? Veredicto::Ninguno : Veredicto::Acierto;
  return c;
}

void Ejercicio::borraDatos() {
  // The words, NumPalabras and the hit and failure counters are left as they were.
  for (int k = 1; k <= kNumCategorias; ++k) {
    for (int w = 1; w <= MaxPalabras; ++w) {
      Soluciones[k][w].clear();
      Respuestas[k][w].clear();
      Corregidas[k][w] = {};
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

#pragma once
// The exercise state of one run: the words of the current file with their
// expected answers, the pupil's answers, the solved flags, the hit and failure
// counters, the two flags of the run and the pupil's data. Index 0 of the word
// and category tables is unused, so words run 1..14 and categories 1..7 as the
// window numbers them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Texto.h"

namespace telvio {

// What the correction made of one category of a word.
enum class Veredicto : std::uint8_t {
  Ninguno,  // not corrected, or nothing expected and nothing answered
  Acierto,
  Fallo,
};

// One category of a corrected word as the teacher gets it: the answer exactly
// as the comparison took it (normalised, never annotated) and the verdict.
// Written once, by the correction; nothing typed afterwards changes it.
struct Corregida {
  std::string respuesta;
  Veredicto veredicto = Veredicto::Ninguno;
  friend bool operator==(const Corregida&, const Corregida&) = default;
};

// The correction of one category: hit when the answer equals the expected one
// after normalisation and capitals and something was expected; failure when
// they differ (also when nothing was expected and something was answered).
Corregida corrigeRespuesta(std::string_view solucion, std::string_view respuesta);

struct Ejercicio {
  static constexpr int MaxPalabras = kMaxPalabras;

  int NumPalabras = 0;
  std::array<std::string, MaxPalabras + 1> Palabras{};
  std::array<std::array<std::string, MaxPalabras + 1>, kNumCategorias + 1> Soluciones{};
  std::array<std::array<std::string, MaxPalabras + 1>, kNumCategorias + 1> Respuestas{};
  std::array<bool, MaxPalabras + 1> Resuelta{};
  // The record of each category of each corrected word (the results mail's
  // rows); cleared with the answers when a file is loaded.
  std::array<std::array<Corregida, MaxPalabras + 1>, kNumCategorias + 1> Corregidas{};
  int NumResueltas = 0;

  std::array<std::int32_t, kNumCategorias + 1> AciertosCategoria{};
  std::array<std::int32_t, kNumCategorias + 1> FallosCategoria{};
  std::int32_t TotalAciertos = 0;
  std::int32_t TotalFallos = 0;

  bool ArchivoCargado = false;
  bool ResultadosEnviados = false;
  std::string NombreAlumno;
  std::string CursoAlumno;

  // Empties every expected answer, answer and correction record and clears
  // every solved flag.
  void borraDatos();
  // Counts the solved words among the loaded ones into NumResueltas and returns it.
  int TotResueltas();
  // Every loaded word solved (true when none is loaded).
  bool todasResueltas() const;
  // The reset at program start: counters and totals 0, no file loaded.
  void reiniciaContadores();
};

}  // namespace telvio

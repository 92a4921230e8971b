#pragma once
// The pupil's answers as the CSV attachment of the results mail, built from
// the correction records of the exercise state alone: one row per category
// the correction counted as a hit or a failure (an answer where nothing was
// expected is a failure, with the expected answer empty), in the results
// format's columns and dialect (FormatoResultados.h). A pure function, no I/O,
// so that it can be tested and fuzzed with the composer.

#include <string>
#include <string_view>

#include "Ejercicio.h"
#include "FormatoResultados.h"

namespace telvio {

// The whole attachment. `fichero` is the word file's name without folder
// (Windows-1252, as the engine keeps it); `fecha` the moment of sending, UTF-8.
std::string csvResultados(const Ejercicio& e, std::string_view fichero, std::string_view fecha);

}  // namespace telvio

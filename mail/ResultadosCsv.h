#pragma once
// The pupil's answers as a CSV attachment of the results mail, built from the
// correction records of the exercise state alone: one row per category the
// correction counted as a hit or a failure (an answer where nothing was
// expected is a failure, with the expected answer empty). UTF-8 with a byte-order mark, ';' between fields,
// CR LF line ends, fields quoted where a spreadsheet would misread them. Pure functions, no I/O, so they can
// be tested and fuzzed with the composer.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Ejercicio.h"

namespace telvio {

// Column titles of the attachment, in order (UTF-8).
inline constexpr std::array<std::string_view, 9> kColumnasCsv{"Alumno",
                                                              "Grupo",
                                                              "Fichero",
                                                              "Fecha",
                                                              "Palabra",
                                                              "Categoría",
                                                              "Respuesta esperada",
                                                              "Respuesta del alumno",
                                                              "Acierto"};
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
inline constexpr std::string_view kAciertoSi = "sí";
inline constexpr std::string_view kAciertoNo = "no";

// The whole attachment. `fichero` is the word file's name without folder
// (Windows-1252, as the engine keeps it); `fecha` the moment of sending, UTF-8.
std::string csvResultados(const Ejercicio& e, std::string_view fichero, std::string_view fecha);

// "resultados-<fichero>-<alumno>.csv" (nombreResultados).
std::string nombreAdjunto(std::string_view fichero, std::string_view alumno);

// One field as written in the file: quoted when it holds ';', '"', a line
// break or blanks at either end; a leading apostrophe keeps a spreadsheet
// from taking text that starts like a formula for one.
std::string campoCsv(std::string_view utf8);

// The inverse of csvResultados' framing: the rows of a CSV text (BOM
// optional), each split into its fields with quotes and the formula guard
// undone. Returns false when the text is not well formed (a quote left open,
// a stray quote inside a quoted field).
bool leeCsv(std::string_view texto, std::vector<std::vector<std::string>>& filas);

}  // namespace telvio

#pragma once
// informe.xlsx: the class table and what the class gets wrong as a workbook a
// double click opens right in LibreOffice or Excel: one sheet each, numbers as
// numbers, percentages formatted as such, the title row frozen.

#include <cstdint>
#include <string>

#include "Informe.h"

namespace telvio {

// Sheet names, as the tests read them back.
inline constexpr const char* kHojaClase = "Clase";
inline constexpr const char* kHojaPalabras = "Palabras";

// Writes the workbook at `ruta`. Throws std::runtime_error (Spanish, UTF-8)
// when it cannot be written.
void escribeHojaInforme(const InformeFichero& f, const std::string& ruta);

// A fingerprint of everything escribeHojaInforme would put in the workbook
// (sheets, columns, cells and their formats): the same fingerprint, the same
// workbook, so a report written again need not write it anew.
std::uint64_t huellaHojaInforme(const InformeFichero& f);

}  // namespace telvio

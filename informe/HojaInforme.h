#pragma once
// informe.xlsx: the class table and what the class gets wrong as a workbook a
// double click opens right in LibreOffice or Excel: one sheet each, numbers as
// numbers, percentages formatted as such, the title row frozen; each sheet
// prints landscape on A4, one page wide, its title row on every page, every
// cell whole inside its column.

#include <cstdint>
#include <string>

#include "Informe.h"

namespace telvio {

// Sheet names, as the tests read them back.
inline constexpr const char* kHojaClase = "Clase";
inline constexpr const char* kHojaPalabras = "Palabras";

// The workbook's bytes. Throws std::runtime_error with the reason when it
// cannot be made.
std::string hojaInforme(const InformeFichero& f);

// A fingerprint of everything hojaInforme would put in the workbook
// (sheets, columns, cells and their formats): the same fingerprint, the same
// workbook, so a report written again need not write it anew.
std::uint64_t huellaHojaInforme(const InformeFichero& f);

}  // namespace telvio

#pragma once
// Writes the report to a folder: <carpeta>/<fichero>/informe.html,
// informe.csv and informe.xlsx for each word file, and <carpeta>/index.html that links them
// and lists the mails left out.

#include <string>
#include <string_view>

#include "Informe.h"

namespace telvio {

// Returns the page to open: the word file's own page when there is one word
// file, index.html otherwise. Throws std::runtime_error (Spanish, UTF-8)
// when the folder or a file cannot be written. A file that would get the
// bytes it already has is not written again; with `carpetaCache`
// (carpetaCacheUsuario() for the teacher) neither is a workbook whose
// contents have not changed since this program wrote it.
// A folder name for a word file's report: the word file's part of the
// answers' attachment name (safe characters only).
std::string carpetaFichero(std::string_view fichero);

std::string escribeInforme(const Informe& informe, const std::string& carpeta,
                           const OpcionesInforme& opciones = {}, const std::string& carpetaCache = {});

}  // namespace telvio

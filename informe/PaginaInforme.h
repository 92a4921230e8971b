#pragma once
// The report's pages: one self-contained page in Spanish per word file
// (informe.html) and the index that links them (index.html). Their style
// sheet and script are pagina.css and pagina.js, built into the program.
// Pure code, no I/O.

#include <string>
#include <utility>
#include <vector>

#include "Informe.h"

namespace telvio {

// informe.html: a section per group, the charts as HTML bars, a small inline
// script for sorting and filtering that the page does without; nothing loaded
// from anywhere. With `lectura` (what was read, for a report of one word file
// that opens on its own page) the page says it and links the index.
std::string paginaInforme(const InformeFichero& f, const std::string& lectura = {});

// index.html: what was read, the word files with links to their pages
// (`enlaces`: each word file and the path of its page), and the mails left out.
std::string indiceInforme(const Informe& informe,
                          const std::vector<std::pair<std::string, std::string>>& enlaces);

}  // namespace telvio

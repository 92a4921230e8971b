#pragma once
// informe.csv: the class table of one word file, in the results format's CSV
// dialect (UTF-8 with a byte-order mark, ';'). Pure code, no I/O.

#include <string>

#include "Informe.h"

namespace telvio {

std::string tablaInforme(const InformeFichero& f);

}  // namespace telvio

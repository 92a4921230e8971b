#pragma once
// The teacher's choices for the report, section [informe] of her own settings
// file ($XDG_CONFIG_HOME/telvio/telvio.ini):
//   Nota=ultima|mejor|primera|media   the figure of the class table (ultima)
//   Umbral=0..100                     pupils under it are marked (50)
//   Orden=apellido|nombre             the order of the pupils (apellido)

#include "Informe.h"

namespace telvio {

// Missing keys keep their defaults. Throws std::runtime_error (Spanish,
// UTF-8) naming the key and the file when a value is not valid.
OpcionesInforme leeAjustesInforme();

// The same check for one value, as the command line gives it; `origen` says
// where it came from in the error ("la opción --nota").
void aplicaAjusteInforme(OpcionesInforme& o, std::string_view clave, std::string_view valor,
                         const std::string& origen);

}  // namespace telvio

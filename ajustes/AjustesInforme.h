#pragma once
// The teacher's choices for the report, section [informe] of her own settings
// file ($XDG_CONFIG_HOME/telvio/telvio.ini):
//   Nota=ultima|mejor|primera|media   the figure of the class table (ultima)
//   Umbral=0..100                     pupils under it are marked (50)
//   Orden=apellido|nombre             the order of the pupils (apellido)

#include <string>
#include <string_view>

namespace telvio {

// Which of a pupil's sends for a word file gives the figure of the class table.
enum class NotaElegida { Ultima, Mejor, Primera, Media };
enum class OrdenAlumnos { Apellido, Nombre };

struct OpcionesInforme {
  NotaElegida nota = NotaElegida::Ultima;
  int umbral = 50;  // pupils under this hit percentage are marked
  OrdenAlumnos orden = OrdenAlumnos::Apellido;
};

// "ultima", "mejor", "primera", "media" (UTF-8; accents, capitals and blanks
// around as typed: "Última").
bool leeNotaElegida(std::string_view texto, NotaElegida& nota);
// "apellido", "nombre".
bool leeOrdenAlumnos(std::string_view texto, OrdenAlumnos& orden);

// Missing keys keep their defaults. Throws std::runtime_error (Spanish,
// UTF-8) naming the key and the file when a value is not valid.
OpcionesInforme leeAjustesInforme();

// The same check for one value, as the command line gives it; `origen` says
// where it came from in the error ("la opción --nota").
void aplicaAjusteInforme(OpcionesInforme& o, std::string_view clave, std::string_view valor,
                         const std::string& origen);

}  // namespace telvio

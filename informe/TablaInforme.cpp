/*
 * Builds the CSV text of one class report in memory: a header row, then one row for each pupil in
 * the order of f.alumnos.
 */
#include "TablaInforme.h"

#include "FormatoResultados.h"

namespace telvio {

std::string tablaInforme(const InformeFichero& f) {
  std::string s(kBom);
  anadeFilaCsv(s, {"Alumno", "Grupo", "Aciertos %", "Fallos %", "Fecha", "Envíos", "Categoría más débil",
                   "Aciertos de cada envío %", "Por debajo del umbral"});
  for (const auto& a : f.alumnos) {
    std::string intentos;
    for (const auto& i : a.intentos) intentos += (intentos.empty() ? "" : " → ") + textoIntento(i);
    const std::string pa = std::to_string(a.pa), pf = std::to_string(a.pf), envios = std::to_string(a.envios);
    // These nine cells must keep the order of the header row, since position alone ties a value to
    // its column.
    anadeFilaCsv(s, {a.alumno, a.grupo, pa, pf, a.fecha, envios, textoCategoriaDebil(a), intentos,
                     a.bajoUmbral ? "sí" : "no"});
  }
  return s;
}

}  // namespace telvio

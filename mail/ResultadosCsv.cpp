/*
 * Walks the words and, within each, the categories, and writes a CSV row for each verdict recorded
 * by the correction. The engine's Windows-1252 texts are converted to UTF-8 on the way; `fecha`
 * goes in unchanged.
 */
#include "ResultadosCsv.h"

#include <algorithm>

#include "Texto.h"

namespace telvio {

std::string csvResultados(const Ejercicio& e, std::string_view fichero, std::string_view fecha) {
  std::string salida(kBom);
  anadeFilaCsv(salida, {kColumnasCsv.begin(), kColumnasCsv.end()});
  const std::string alumno = cp1252AUtf8(e.NombreAlumno);
  const std::string grupo = cp1252AUtf8(e.CursoAlumno);
  const std::string nombreFichero = cp1252AUtf8(fichero);
  // Keeps the index inside the word arrays: a count of -3 gives the header row alone, and one
  // above MaxPalabras stops there. Words are numbered from 1.
  const int palabras = std::clamp(e.NumPalabras, 0, Ejercicio::MaxPalabras);
  for (int w = 1; w <= palabras; ++w) {
    const std::string palabra = cp1252AUtf8(e.Palabras[w]);
    for (int k = 1; k <= kNumCategorias; ++k) {
      // What the correction counted, as it counted it: a later edit of the
      // field changes neither the answer nor the verdict sent.
      const Corregida& registro = e.Corregidas[k][w];
      if (registro.veredicto == Veredicto::Ninguno) continue;
      const std::string esperada = cp1252AUtf8(e.Soluciones[k][w]);
      const std::string respuesta = cp1252AUtf8(registro.respuesta);
      const bool acierto = registro.veredicto == Veredicto::Acierto;
      anadeFilaCsv(salida, {alumno, grupo, nombreFichero, fecha, palabra, categoriaCsv(k), esperada,
                            respuesta, acierto ? kAciertoSi : kAciertoNo});
    }
  }
  return salida;
}

}  // namespace telvio

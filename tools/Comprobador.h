#pragma once
// The teacher's word-file checker: reads a word file with the program's own
// reader and tells, line by line, what the program will make of it.
//
// Every text this header hands out (messages, reports) is UTF-8; the words and
// answers inside `Comprobacion::lectura` stay Windows-1252, as the program holds them.

#include <string>
#include <vector>

#include "LectorPalabras.h"
#include "ReglasPalabras.h"
#include "SucesosPalabras.h"

namespace telvio {

struct Hallazgo {
  long long linea = 1;  // 1-based
  Nivel nivel = Nivel::Aviso;
  std::string mensaje;  // UTF-8
};

// What the checker finds in one word file.
struct Comprobacion {
  // What the program reads: the words it would hold (or, when it refuses the
  // file, the words read before the first bad key), the encoding and that key.
  ResultadoLectura lectura;
  // Every finding, ordered by line.
  std::vector<Hallazgo> hallazgos;

  bool cargaria() const { return !lectura.error; }
};

// Reads the whole source (from its start) and collects the findings. Throws
// ErrorFuente when the source cannot be read.
Comprobacion compruebaPalabras(FuenteBytes& fuente);

// The report for a person: the findings as "NOMBRE:LINEA: error|aviso: texto",
// then the verdict and the words with their expected answers. `nombre` is the
// file name as given on the command line.
std::string informeTexto(const std::string& nombre, const Comprobacion& comprobacion);

// The report for scripts, one JSON object (always valid JSON, UTF-8):
// {"encoding", "words": [{"line", "word", "LEXEMA" … "NÚMERO"}], "error", "findings"}.
std::string informeJson(const Comprobacion& comprobacion);
// Reads `fuente` and returns its JSON report; throws ErrorFuente like compruebaPalabras.
std::string informeJson(FuenteBytes& fuente);

}  // namespace telvio

#pragma once
// The word file as the editor holds it: rows of a word, its seven answers and
// the comment lines kept inside it, read with the program's own reader and
// written in the exact form the program reads on every system. No Qt.
//
// Every text here is UTF-8, as typed; the file is Windows-1252.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Comprobador.h"
#include "LectorPalabras.h"
#include "ReglasPalabras.h"
#include "Texto.h"

namespace telvio {

struct FilaPalabra {
  std::string palabra;
  std::array<std::string, kNumCategorias> respuestas;  // category k at k - 1
  std::vector<std::string> notas;                      // comment lines, in order

  // Nothing written in the row: it is not saved.
  bool vacia() const;
  friend bool operator==(const FilaPalabra&, const FilaPalabra&) = default;
};

struct Documento {
  std::vector<FilaPalabra> filas;  // at most kMaxPalabras
  friend bool operator==(const Documento&, const Documento&) = default;
};

// A file opened in the editor and what the teacher must be told about it.
struct Apertura {
  Documento documento;
  Codificacion codificacion = Codificacion::Windows1252;
  // What the checker says of the file as it is on disk.
  std::vector<Hallazgo> hallazgos;
  // Reading stopped before the end (a bad key, a 15th word): the line it stopped
  // at, why, and every line from there on, which the editor did not load.
  std::optional<long long> noLeidoDesde;
  std::string motivo;
  std::vector<std::string> lineasNoLeidas;
};

// Reads the bytes of a word file. Throws ErrorFuente like the reader.
Apertura abreDocumento(const std::string& bytes);

// The file's bytes: Windows-1252, CR LF, the category names as keys, "*" after
// each word, "FLN" at the end. Blanks at both ends of every text are left out,
// as the program would drop them; empty rows are not written.
std::string escribeDocumento(const Documento& documento);

// Columns of a row as the rules see them.
inline constexpr int kColumnaPalabra = 0;  // 1..7: the categories
inline constexpr int kColumnaNotas = kNumCategorias + 1;

struct ProblemaCelda {
  int fila;     // 0-based
  int columna;  // kColumnaPalabra, a category 1..7 or kColumnaNotas
  Problema problema;
};

// Every problem of every cell, row by row, in column order.
std::vector<ProblemaCelda> compruebaDocumento(const Documento& documento);

// The word divided as its answers give it (niñ-a-s): each term placed where it
// occurs, in the order of the word; letters that no answer covers in brackets
// (niñ-[a]-s) so that a missing part shows at once.
std::string division(const FilaPalabra& fila);

}  // namespace telvio

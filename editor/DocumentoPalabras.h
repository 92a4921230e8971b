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
#include "SucesosPalabras.h"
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

// Columns of a row as the rules see them.
inline constexpr int kColumnaPalabra = 0;  // 1..7: the categories
inline constexpr int kColumnaNotas = kNumCategorias + 1;

// Something of an opened file that the editor holds otherwise than the
// program reads it, or the program reads otherwise than it is written: a key
// the program refuses taken as the category it plainly means, a line placed
// among the notes, a value the program drops. The teacher confirms it.
struct Marca {
  int fila = 0;                   // 0-based
  int columna = kColumnaPalabra;  // as in ProblemaCelda
  long long linea = 0;            // of the file, 1-based
  std::string mensaje;            // UTF-8
  friend bool operator==(const Marca&, const Marca&) = default;
};

// A file opened in the editor and what the teacher must be told about it.
struct Apertura {
  Documento documento;
  Codificacion codificacion = Codificacion::Windows1252;
  // What the checker says of the file as it is on disk.
  std::vector<Hallazgo> hallazgos;
  // Every place where the table differs from the program's reading of the file.
  std::vector<Marca> marcas;
  // A Ctrl-Z ends the file for the program while text follows it: the line of
  // the Ctrl-Z, why, and the lines after it, which the editor did not load.
  std::optional<long long> noLeidoDesde;
  std::string motivo;
  std::vector<std::string> lineasNoLeidas;
};

// Reads the bytes of a word file: every word in it, also those after a key
// the program refuses and after the 14th. Throws ErrorFuente like the reader.
Apertura abreDocumento(const std::string& bytes);

// The file's bytes: Windows-1252, CR LF, the category names as keys, "*" after
// each word, "FLN" at the end. Blanks at both ends of every text are left out,
// as the program would drop them; empty rows are not written.
std::string escribeDocumento(const Documento& documento);

struct ProblemaCelda {
  int fila;     // 0-based
  int columna;  // kColumnaPalabra, a category 1..7 or kColumnaNotas
  Problema problema;
};

// What a cell (word or category) or one line of notes can hold as typed: the
// text without what the file cannot carry ('*' and ':' in an answer or a note,
// "FLN" in a word, control characters, characters Windows-1252 lacks, what
// goes past the length the program reads), and why, for the teacher (empty
// when nothing was taken out). Line breaks and tabs pasted into a cell become blanks.
struct Admitido {
  std::string texto;
  std::string motivo;
};
Admitido admiteEnCelda(int columnaRegla, std::string_view utf8);
Admitido admiteEnNota(std::string_view utf8);

// Every problem of every cell, row by row, in column order: also a row left
// empty, a word with no answer and a word past the 14th.
std::vector<ProblemaCelda> compruebaDocumento(const Documento& documento);

// The word divided as its answers give it (niñ-a-s): each term placed where it
// occurs, in the order of the word; letters that no answer covers in brackets
// (niñ-[a]-s) so that a missing part shows at once.
std::string division(const FilaPalabra& fila);

}  // namespace telvio

#pragma once
// What the program's reader meets in a word file (LectorPalabras.h), in the
// teacher's words: telvio-check tells it at its line, the word editor marks
// the cell it concerns when it opens the file, and both say it the same way.
// Every text is UTF-8; the reader's are Windows-1252.

#include <optional>
#include <string>

#include "LectorPalabras.h"
#include "ReglasPalabras.h"

namespace telvio {

// Follows one reading of a file from its start: some events are told by what
// came before them (the first refused key says that the program refuses the
// file; a word after a skipped one-letter line names that line).
class SucesosLectura {
 public:
  // A reading of the lines after the first `lineasAntes` of a file, where
  // `palabrasAntes` words have been read already (the editor reads on past the
  // 15th word as the program would read the rest): the lines and words it
  // names are the file's.
  explicit SucesosLectura(long long lineasAntes = 0, int palabrasAntes = 0)
      : lineasAntes_(lineasAntes), palabrasAntes_(palabrasAntes) {}

  // What the program makes of `aviso`, for the teacher; nothing when it reads
  // the line as it is written (a word, an answer, a note, the end marker) or
  // when the line is as good as empty.
  std::optional<Problema> operator()(const Aviso& aviso);

 private:
  std::string palabra(const Aviso& aviso) const;

  long long lineasAntes_;
  int palabrasAntes_;
  bool vistoError_ = false;
  std::optional<long long> lineaCorta_;  // of the file
};

}  // namespace telvio

#pragma once
// The word-file reader: turns the bytes of a word file into the words and the
// expected answers the program loads, and reports everything it meets on the
// way (skipped lines, cut texts, bad keys), so that the program and the
// teacher's checker decide from one and the same reading.
//
// File format, line by line (Windows-1252; a valid UTF-8 file is transcoded):
//   a word line (two characters or more), then body lines:
//     KEY: value     KEY is LEXEMA, PREFIJO, INFIJO, SUFIJO, DESINENCIA,
//                    GÉNERO, NÚMERO or the category's digit 1..7
//     *              ends the word
//   a word line containing FLN ends the file.

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Texto.h"

namespace telvio {

// Ends the input of a word file wherever it stands.
inline constexpr unsigned char kCtrlZ = 26;

// Raw bytes of a word file. `lee` fills up to n bytes and returns how many (0 at
// the end); it throws ErrorFuente when the system fails to read. `rebobina`
// returns to an absolute offset.
class FuenteBytes {
 public:
  virtual ~FuenteBytes() = default;
  virtual std::size_t lee(char* destino, std::size_t n) = 0;
  virtual void rebobina(unsigned long long desplazamiento) = 0;
};

// A failed read or seek; `codigo` is the system's errno, what() its motivoError.
class ErrorFuente : public std::runtime_error {
 public:
  explicit ErrorFuente(int codigo);
  int codigo() const { return codigo_; }

 private:
  int codigo_;
};

class FuenteMemoria final : public FuenteBytes {
 public:
  explicit FuenteMemoria(std::string_view datos) : datos_(datos) {}
  std::size_t lee(char* destino, std::size_t n) override;
  void rebobina(unsigned long long desplazamiento) override;

 private:
  std::string_view datos_;
  std::size_t pos_ = 0;
};

// Opens a word file for reading: only a regular file, since a pipe or a device
// could block the program or never end. Null on failure, with errno telling why
// (EISDIR for a folder, ENODEV for a pipe or a device).
std::FILE* abreFicheroDePalabras(const std::string& ruta);

// The system's reason for a failed open or read (an errno), in Spanish, UTF-8.
std::string motivoError(int codigoErrno);

enum class FalloFichero { Abrir, Leer };
// How the text of a failed open or read is put, for where it is shown:
enum class RedaccionFallo {
  Orden,        // "no se puede abrir «nombre»: motivo", after a command's name
  Caja,         // "No se puede abrir «nombre»: motivo.", a message box
  CajaFichero,  // "No se puede abrir el fichero «nombre»: motivo.", the pupil's error box
};
// What to tell when a word file cannot be opened or read, UTF-8: `nombre` as
// it is to be shown, the reason from motivoError.
std::string textoFalloFichero(FalloFichero fallo, std::string_view nombre, int codigoErrno,
                              RedaccionFallo redaccion);

// An open file; the caller keeps ownership of the FILE*.
class FuenteFichero final : public FuenteBytes {
 public:
  explicit FuenteFichero(std::FILE* f) : f_(f) {}
  std::size_t lee(char* destino, std::size_t n) override;
  void rebobina(unsigned long long desplazamiento) override;

 private:
  std::FILE* f_;
};

enum class Codificacion { Windows1252, Utf8 };

// What the reader meets, in reading order. `linea` is 1-based; `texto` is the
// line (or the piece of it) concerned, Windows-1252.
enum class Suceso {
  ClaveErronea,           // key neither a category name nor a whole number: the program refuses the file
  ClaveFueraDeRango,      // whole number outside 1..7: nothing stored; `categoria` holds no category
  LineaCortaSaltada,      // a one-character line where a word is expected
  PalabraTrasLineaCorta,  // the line taken as the word after one-character lines were skipped
  PalabraSobrante,        // a word line met when 14 words are loaded: reading ends
  LineaCortada,           // a line longer than 80 characters: the rest is skipped
  ValorCortado,           // a value longer than 66 characters: stored cut
  ValorPerdido,           // a key line holding '*': the word ends, the value is not stored
  ValorRepetido,          // a second value for the same category of a word replaces the first
  LineaIgnorada,          // a body line with neither ':' nor '*'
  FlnMinusculas,          // "fln" in another case where a word is expected: taken as a word
  FinSinFln,              // the input ends where a word is expected
  FinSinAsterisco,        // the input ends inside a word's body
  ValorEsCategoria,       // a value that is exactly a category name, stored as its digit
  ValorLeido,             // a key line's value as written (before any cut), for `palabra` and `categoria`
  PalabraLeida,           // a word line taken as word `palabra` (1-based)
  Fin,                    // the FLN line
};

struct Aviso {
  Suceso suceso;
  long long linea = 0;
  std::string texto;
  int palabra = 0;    // word number the event belongs to, 0 when none
  int categoria = 0;  // category concerned, 0 when none
};

struct PalabraCargada {
  long long linea = 0;
  std::string palabra;                                 // at most 80 characters
  std::array<std::string, kNumCategorias> soluciones;  // at most 66 characters each
};

struct ResultadoLectura {
  Codificacion codificacion = Codificacion::Windows1252;
  std::vector<PalabraCargada> palabras;  // at most 14
  // The first bad key: the program refuses the file.
  std::optional<Aviso> error;
};

struct OpcionesLectura {
  // Reading goes on after a bad key (the checker wants every bad key).
  bool seguirTrasError = false;
  // Called for every event, in order.
  std::function<void(const Aviso&)> alSuceso;
};

// Reads a whole word file. Memory stays flat whatever the size of the file or of
// its lines. Throws ErrorFuente when the source fails.
ResultadoLectura leePalabras(FuenteBytes& fuente, const OpcionesLectura& opciones = {});

// Whether a whole byte sequence would be read as UTF-8: valid UTF-8 holding at
// least one multi-byte sequence, or starting with the UTF-8 byte-order mark.
Codificacion detectaCodificacion(FuenteBytes& fuente);

}  // namespace telvio

#pragma once
// The rules of a word file as a teacher meets them, with their texts: what the
// program refuses, cuts or reads otherwise than it is written, and the faults
// teachers make in the answers (terms the pupil cannot type as given).
// telvio-check applies them to the lines of a file and the word editor to the
// cells of its table, so both say the same thing in the same words; what the
// program's reader meets as it reads a file is told in SucesosPalabras.h.
//
// Every text here is UTF-8: the editor's cells may hold characters that
// Windows-1252 lacks, and that is one of the rules.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Texto.h"

namespace telvio {

enum class Nivel { Error, Aviso };

enum class Regla {
  PalabraVacia,           // a row with answers or notes but no word
  PalabraDeUnaLetra,      // skipped: the next line is taken as the word
  LineaLarga,             // over 80 characters: the rest of the line is not read
  PalabraConFln,          // a word holding "FLN" is the end marker
  RespuestaLarga,         // over 66 characters: stored cut
  RespuestaConAsterisco,  // '*' ends the word: the value is lost
  RespuestaConDosPuntos,  // only the text before ':' is stored
  RespuestaEsCategoria,   // "SUFIJO:LEXEMA": a category name right after the colon is stored as its digit
  NotaConClave,           // a note with ':' or '*' would be read as a key or an end
  PalabraSobrante,        // a 15th word: reading ends there
  SinWindows1252,         // a character the program shows as '?'
  GuionEnBorde,           // a term that begins or ends with a hyphen
  GuionesSeguidos,        // two hyphens together: an empty term
  Coma,                   // terms separated by a comma
  BlancoQueQueda,         // a blank that normaliza keeps ("des en")
  NoEstaEnPalabra,        // a term that does not occur in the word as written
  LetrasCompartidas,      // a term found only on letters another answer already holds
  FilaVacia,              // an editor row with nothing written in it
  SinRespuestas,          // a word with no answer at all
  // What the program's reader meets in a file (SucesosPalabras.h):
  ClaveNoValida,          // neither a category name nor a number: the program refuses the file
  ClaveFueraDeRango,      // a number outside 1..7: the line stores nothing
  PalabraTrasLineaCorta,  // the line taken as the word after a skipped one-letter line
  ClaveComoPalabra,       // a key line taken as a word: the "*" before it came too early
  ValorPerdido,           // a key line holding '*': the word ends there
  ValorRepetido,          // a second answer for a category replaces the first
  FlnEnMinusculas,        // "fln" is no end marker: taken as a word
  FinSinFln,              // the file ends where a word is expected
  FinSinAsterisco,        // the file ends inside a word
};

struct Problema {
  Regla regla;
  Nivel nivel;
  std::string mensaje;  // UTF-8
};

// The category's key as written in a file (UTF-8), 1..7.
std::string nombreCategoria(int categoria);

// A text for a person to read: control characters shown as their pictures
// (U+2400…), a byte Windows-1252 has no character for as U+FFFD.
std::string visibleUtf8(std::string_view utf8);
// The same, quoted: «texto».
std::string citaUtf8(std::string_view utf8);

// The category a key the program refuses plainly means (Windows-1252): a
// category name or digit written with blanks around it, in other capitals or
// without its accent ("Lexema", "SUFIJO ", "GENERO"); 0 when it means none.
int categoriaProbable(std::string_view clave);

// --- The rules, one cell at a time ---

// The word of a row (`hayContenido`: the row has answers or notes).
std::vector<Problema> compruebaPalabra(std::string_view palabra, bool hayContenido = true);
// The answer of category 1..7 for `palabra`: limits, characters and the terms.
std::vector<Problema> compruebaRespuesta(int categoria, std::string_view valor, std::string_view palabra);
// Only the checks of the terms (hyphens, commas, blanks, the word), for an answer
// that has already been read as the program stores it.
std::vector<Problema> compruebaTerminos(std::string_view valor, std::string_view palabra);
// The terms of an answer (Windows-1252) as the pupil types them apart:
// normalised, then split at hyphens, commas and blanks.
std::vector<std::string> terminos(std::string_view respuesta);
// The answers of one word together (UTF-8, category k at k - 1): a term that
// occurs in the word only inside letters another answer already holds
// (GÉNERO «a» inside SUFIJO «ía» of «panaderías»). Each problem with its category.
struct ProblemaCategoria {
  int categoria;
  Problema problema;
};
std::vector<ProblemaCategoria> compruebaSolapes(std::string_view palabra,
                                                const std::array<std::string, 7>& respuestas);
// A comment line kept inside a word.
std::vector<Problema> compruebaNota(std::string_view nota);

// --- The texts of the rules a file shows only as a whole ---

Problema problemaUnaLetra(std::string_view linea);
Problema problemaLineaLarga(std::string_view leido);
Problema problemaRespuestaLarga(int categoria, std::string_view valor);
// `numero`: the word's place in the file (the 15th is where the program stops).
Problema problemaPalabraSobrante(std::string_view palabra, int numero = kMaxPalabras + 1);
Problema problemaSinWindows1252(std::string_view caracter);
// Why `caracter` (UTF-8) cannot be kept in a word file, which is Windows-1252,
// in the words of a teacher who has never heard of code pages.
std::string noCabeEnFichero(std::string_view caracter);
Problema problemaRespuestaEsCategoria(int categoria, std::string_view escrito, std::string_view guardado);
Problema problemaFilaVacia();
Problema problemaSinRespuestas(std::string_view palabra);

// --- Where the terms of the answers lie in the word ---

// One term placed in the word (Windows-1252 positions).
struct Pieza {
  std::size_t inicio = 0, largo = 0;
  int categoria = 0;
  std::string termino;  // as found in the word
};
struct Colocacion {
  std::vector<Pieza> piezas;
  std::vector<int> duena;  // per byte of the word: the index of its piece, -1 for none
  // Terms that occur in the word, but only on letters already placed.
  struct Solape {
    int categoria;
    std::string termino;
    std::size_t pieza;  // the piece holding its first occurrence
  };
  std::vector<Solape> solapes;
};
// Places every term of the seven answers (Windows-1252) in the word, in the
// order morphemes take (prefix, lexeme, infix, suffix, inflection), each where
// it occurs after the previous one, else anywhere still free; capitals do not count.
Colocacion colocaTerminos(std::string_view palabra, const std::array<std::string, 7>& respuestas);

}  // namespace telvio

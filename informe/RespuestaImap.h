#pragma once
// The IMAP server's responses, read from its bytes as they come, in chunks of
// any size: a response may end in the middle of a chunk, and a chunk may end
// in the middle of a literal, of its "{n}" or of a CR LF.
//
// A response is one line, or several when it carries literals: a line that
// ends in "{n}" is followed by exactly n bytes of any kind (a whole mail, with
// lines of its own that look like responses), and then the line goes on. The
// framing follows the grammar of RFC 3501/9051 rather than the look of the
// text: "{n}" counts only outside a quoted string, and never in a status
// response (OK, NO, BAD, BYE, PREAUTH, "+"), whose text is free.
//
// Pure C++, no Qt: the same reader serves any transport and the fuzzer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvio::imap {

// An IMAP number (at most 2^32 - 1) written in `s`, all of it; nullopt when
// it is not one.
std::optional<unsigned long> numeroImap(std::string_view s);

// A value in a response's data: an atom (numbers and flags too), a string
// (quoted or literal: the same to IMAP), NIL, or a parenthesised list.
struct Valor {
  enum class Clase { Atomo, Cadena, Nil, Lista };
  Clase clase = Clase::Nil;
  std::string texto;  // the atom, or the string's bytes (escapes undone)
  std::vector<Valor> lista;
  bool literal = false;  // a string that came as a literal

  // The atom as a number (a UID, a count); nullopt when it is not one.
  std::optional<unsigned long> numero() const;
};

struct Respuesta {
  enum class Tipo { Etiquetada, SinEtiqueta, Continuacion };
  Tipo tipo = Tipo::SinEtiqueta;
  std::string etiqueta;                 // of a tagged response
  std::optional<unsigned long> numero;  // "* 5 FETCH", "* 12 EXISTS": the 5, the 12
  // Upper case: "OK", "NO", "BAD", "BYE", "PREAUTH", "FETCH", "EXISTS",
  // "EXPUNGE", "SEARCH", "FLAGS", ...
  std::string nombre;
  std::string codigo;  // a status's response code, without its brackets: "UIDVALIDITY 3"
  // A status's text after its code; of any other response but FETCH and
  // SEARCH, everything after its name.
  std::string texto;
  std::vector<unsigned long> numeros;  // SEARCH
  // FETCH: the items in the server's order, names upper case ("UID", "FLAGS",
  // "BODY[]", "BODY[HEADER.FIELDS (SUBJECT)]", "X-GM-MSGID").
  std::vector<std::pair<std::string, Valor>> datos;
  // False when the response is not IMAP as the grammar has it; its bytes are
  // taken all the same, so the next response starts where it should.
  bool entendida = true;

  bool esEstado() const;  // OK, NO, BAD, BYE or PREAUTH
  // A FETCH item by name; null when the response has none.
  const Valor* dato(std::string_view nombre) const;
  Valor* dato(std::string_view nombre);
};

// Where a reader's bytes come from: a connection, or a recorded exchange.
class FuenteBytes {
 public:
  virtual ~FuenteBytes() = default;
  // Waits for at least one byte and puts what has come (up to `n`) at `b`;
  // returns how many. Throws when the bytes end (a closed connection, a time
  // limit): a reader never sees an end of its own.
  virtual std::size_t recibe(char* b, std::size_t n) = 0;
};

// Where a literal of a response lies, from the response's first byte: its
// announcement ("{n}" or "~{n}"), and its n bytes.
struct TramoLiteral {
  std::size_t marca, datos, largo;
};

class LectorImap {
 public:
  // Bytes as they come, in any chunks.
  void anade(std::string_view bytes);
  // The next whole response, taken; false until the bytes given end one.
  bool siguiente(Respuesta& r);
  // The next whole response, receiving from `fuente` until it is whole.
  Respuesta lee(FuenteBytes& fuente);
  // Bytes received and not yet part of a response taken.
  std::size_t pendientes() const { return entrada_.size() - inicio_; }

 private:
  // Looks on from where it stopped; true once a whole response lies at
  // `inicio_`, ending at `fin_` (its CR LF not counted).
  bool delimita();

  std::string entrada_;
  std::size_t inicio_ = 0;     // where the response being framed begins
  std::size_t explorado_ = 0;  // how far it has been looked at
  std::size_t fin_ = 0;
  // The response being framed: whether its first line has been seen and
  // allows literals, and the state of the line being looked at.
  bool primeraLinea_ = true;
  bool conLiterales_ = false;
  bool enComillas_ = false;
  bool escape_ = false;
  std::size_t faltanLiteral_ = 0;        // bytes of a literal still to come
  std::size_t inicioLinea_ = 0;          // where the current line (after the last literal) begins
  std::vector<TramoLiteral> literales_;  // of the response being framed
};

}  // namespace telvio::imap

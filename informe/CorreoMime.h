#pragma once
// Reading a mail back: an RFC 5322 message with MIME parts, as any server or
// mail client stores it (CR LF or bare LF line ends). Pure functions, no I/O.

#include <string>
#include <string_view>
#include <vector>

namespace telvio {

// One leaf part of a message, its content decoded from its transfer encoding.
struct ParteMime {
  std::string tipo;     // media type in lower case, "text/plain" when not given
  std::string charset;  // lower case, empty when not given
  std::string nombre;   // the file name of an attachment, empty otherwise
  std::string datos;    // decoded bytes; text keeps CR LF line ends
};

struct CorreoMime {
  std::string asunto;  // decoded to UTF-8
  std::string fecha;   // the Date header as written
  std::string idMensaje;  // the Message-ID header, blanks trimmed
  std::vector<ParteMime> partes;  // the leaves in order; a one-part mail has one
};

// Parses a whole message. Returns false with a reason in `error` (Spanish,
// UTF-8) when it has no header block or a multipart body without its
// boundary; every other oddity is read the lenient way mail readers do.
bool leeCorreoMime(std::string_view crudo, CorreoMime& correo, std::string& error);

// The value of a header (name compared without case), unfolded; empty when absent.
std::string valorCabeceraMime(std::string_view cabeceras, std::string_view nombre);

// RFC 2047 encoded-words ("=?UTF-8?B?...?=", "=?ISO-8859-1?Q?...?=") to UTF-8.
std::string decodificaPalabras(std::string_view valor);

// Transfer encodings, lenient: bytes that do not belong are skipped.
std::string decodificaBase64(std::string_view texto);
std::string decodificaQuotedPrintable(std::string_view texto);

// Seconds since 1970 (UTC) of an RFC 5322 date ("Tue, 15 Dec 2026 09:05:00
// +0100") and, when asked, its zone's offset east of UTC in minutes; false
// when it cannot be read.
bool leeFechaCorreo(std::string_view fecha, long long& segundos, int* desfaseMinutos = nullptr);

}  // namespace telvio

#pragma once
// Reading a mail back with GMime 3, the library mail programs use: an RFC 5322
// message with MIME parts, as any server or mail client stores it (CR LF or
// bare LF line ends), RFC 2047 and 2231 names, charsets through iconv, nested
// and forwarded parts. No I/O.

#include <string>
#include <string_view>
#include <vector>

namespace telvio {

// One leaf part of a message, its content decoded from its transfer encoding.
struct ParteMime {
  std::string tipo;     // media type in lower case, "text/plain" when not given
  std::string charset;  // lower case, empty when not given; "utf-8" once converted
  std::string nombre;   // the file name of an attachment (UTF-8), empty otherwise
  std::string datos;    // decoded bytes: a text part with a charset converted to
                        // UTF-8; a forwarded message (message/rfc822) as written
};

struct CorreoMime {
  std::string asunto;             // decoded to UTF-8
  std::string fecha;              // the Date header as written
  std::string remitente;          // the From header, decoded to UTF-8 ("Ana Pérez <ana@…>")
  std::string idMensaje;          // the Message-ID, without its angle brackets
  std::vector<ParteMime> partes;  // the leaves in order; a one-part mail has one
};

// Parses a whole message. Returns false with a reason in `error` (Spanish,
// UTF-8, said of the mail: "no tiene cabeceras de correo") when it has no
// header block or a multipart body without a usable boundary; every other
// oddity is read the lenient way mail readers do.
bool leeCorreoMime(std::string_view crudo, CorreoMime& correo, std::string& error);

// Seconds since 1970 (UTC) of an RFC 5322 date ("Tue, 15 Dec 2026 09:05:00
// +0100") and, when asked, its zone's offset east of UTC in minutes; false
// when it cannot be read.
bool leeFechaCorreo(std::string_view fecha, long long& segundos, int* desfaseMinutos = nullptr);

}  // namespace telvio

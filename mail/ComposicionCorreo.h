#pragma once
// The results mail as text: an RFC 5322 / MIME plain-text message in UTF-8,
// quoted-printable, with CR LF line ends and no line over 998 bytes; with
// attachments, a multipart/mixed message whose first part is that same text
// and whose further parts are the attachments in base64. Pure functions, no
// I/O, so they can be tested and fuzzed on their own.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace telvio {

struct Adjunto {
  std::string nombre;  // file name: letters, digits, '.', '-', '_' only
  std::string tipo;    // media type with its parameters, e.g. "text/csv; charset=UTF-8"
  std::string datos;   // any bytes
};

// The boundary between the parts of a multipart message. No quoted-printable
// or base64 text can hold "=_", so no part can ever contain it.
inline constexpr const char* kFrontera = "=_telvio_resultados";

struct DatosMensaje {
  std::string remitente;                   // a plain address (esDireccionSimple)
  std::vector<std::string> destinatarios;  // plain addresses, at least one
  std::string asunto;                      // UTF-8, whole subject
  std::string cuerpo;                      // UTF-8, any bytes; CR LF pairs are its line breaks
  std::string fecha;                       // the Date header's value (fechaCorreo)
  std::string idMensaje;                   // the Message-ID header's value, with <>
  std::vector<Adjunto> adjuntos;           // none: the plain one-part message
};

// The whole message, headers and body, ready for the DATA command. Throws
// std::invalid_argument when an address is not plain or the date or id is not
// printable ASCII: those come from checked settings and from this file, or
// when an attachment's name or type is not plain ASCII (letters, digits and
// ".-_" for the name; no quotes or line breaks in the type).
std::string componeMensaje(const DatosMensaje& datos);

// Quoted-printable (RFC 2045) with lines of at most 76 characters. Only CR LF
// pairs become line breaks; a lone CR or LF is encoded, and a text that does
// not end in CR LF ends in a soft break, so decoding gives back every byte.
std::string codificaQP(std::string_view texto);

// A header value: as is when it is printable ASCII, otherwise RFC 2047
// encoded-words ("=?UTF-8?B?...?=") folded onto continuation lines.
// `largoNombre` is the length of "Subject: " before it on the first line.
std::string codificaCabecera(std::string_view utf8, std::size_t largoNombre);

// "Tue, 15 Dec 2026 03:31:00 +0100" for the given moment in the local zone.
std::string fechaCorreo(std::time_t momento);

// The moment of sending at the end of the subject, in the local zone and in
// the Spanish short form whatever the desktop's language: "05/12/26 14:03"
// (day/month/year, 24-hour clock).
std::string fechaAsunto(std::time_t momento);

// "2026-12-05 14:03:00" (ISO 8601 day and 24-hour clock, no zone) for the
// given moment in the local zone: the moment of sending in the results file
// (its Fecha column).
std::string fechaHoraLocal(std::time_t momento);

// "<hex.hex@dominio>" with 128 random bits; `dominio` is the sender's domain.
std::string nuevoIdMensaje(std::string_view dominio);

// Standard base64 (RFC 4648) with padding, on one line.
std::string base64(std::string_view datos);
// The same in lines of 76 characters, each ending in CR LF (RFC 2045).
std::string base64EnLineas(std::string_view datos);

}  // namespace telvio

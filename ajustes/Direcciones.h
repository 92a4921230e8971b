#pragma once
// What a mail address or a header value may hold: checked where the settings
// are read, before any connection is made, and again where a message is
// composed.

#include <string_view>

namespace telvio {

// An address of the form local@dominio (RFC 5321 dot-atom on both sides, ASCII,
// at most 254 characters): no blanks, line breaks, angle brackets or quotes.
bool esDireccionSimple(std::string_view direccion);

// A host name of dot-separated labels (letters, digits, inner hyphens), at
// most 253 characters.
bool esDominio(std::string_view nombre);

// True when the text holds a CR or LF anywhere.
bool tieneSaltoLinea(std::string_view texto);

}  // namespace telvio

#pragma once
// Texts as Qt strings and back, each conversion named after the encoding it
// reads or writes: the engine's texts are Windows-1252 (one byte a character),
// the word-file rules' and the editor's are UTF-8. Every window that shows
// or reads one of them converts here, so a text is never decoded as the other.

#include <QString>
#include <string>
#include <string_view>

#include "Texto.h"

namespace telvio {

inline QString desdeCp1252(std::string_view cp1252) { return QString::fromStdString(cp1252AUtf8(cp1252)); }
// A character Windows-1252 lacks becomes '?'.
inline std::string aCp1252(const QString& texto) { return utf8ACp1252(texto.toStdString()); }

// Back to UTF-8 is Qt's own QString::toStdString.
inline QString desdeUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace telvio

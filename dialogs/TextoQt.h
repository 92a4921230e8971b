#pragma once
// The engine's texts (Windows-1252, one byte a character) as Qt strings and
// back: the one place where a window shows or reads one of them.

#include <QString>
#include <string>
#include <string_view>

#include "Texto.h"

namespace telvio {

inline QString aQt(std::string_view cp1252) { return QString::fromStdString(cp1252AUtf8(cp1252)); }
inline std::string deQt(const QString& texto) { return utf8ACp1252(texto.toStdString()); }

}  // namespace telvio

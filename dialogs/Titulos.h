#pragma once
// The program's own texts that both dialogs show (the school's: Centro.h).

#include <QString>

namespace telvio::titulos {

// The long title, until the information dialog is first opened from the
// main window (which then calls it just "Telvio").
inline QString tituloLargo() { return QStringLiteral("Telvio: análisis de lexemas y morfemas"); }
inline QString tituloCorto() { return QStringLiteral("Telvio"); }

}  // namespace telvio::titulos

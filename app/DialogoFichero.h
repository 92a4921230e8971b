#pragma once
// The window's file dialogs: Qt's own, the same on every desktop, in the
// program's language, opened wide enough for their columns to read whole.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace telvio {

// A filter as the exercise writes it, "Description (*.A)|*.A": the
// description is what the dialog shows, the patterns after the bar what it
// matches, in any letter case.
struct Filtro {
  QString descripcion;
  QStringList patrones;
};
Filtro leeFiltro(const QString& filtro);

// The word-file dialog: opens in `carpeta`, shows the filter `descripcion` and
// lists the files matching `patrones` whatever their letter case, with the
// prepared lessons among its places. Nothing when cancelled.
std::optional<QString> dialogoFichero(QWidget* padre, const QString& carpeta, const QString& descripcion,
                                      const QStringList& patrones);

// The names the dialog's places read, one per folder of `rutas`: each folder's
// own name, and where two share it (two "lecciones": the installed lessons and
// a copy), as many of their parent folders as tell them apart,
// "lecciones (ejemplos)" and "lecciones (telvio)".
QStringList nombresLugares(const QStringList& rutas);

// The dialog that saves the results: opens in the pupil's documents folder
// with `nombre` proposed; nothing when cancelled.
std::optional<QString> dialogoGuardarResultados(QWidget* padre, const QString& nombre);

}  // namespace telvio

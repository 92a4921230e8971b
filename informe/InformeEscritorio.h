#pragma once
// The report as a teacher starts it from the desktop entry "Informe de la
// clase": a first question, where the results mails are (the [buzon] mailbox,
// or mails saved in files: a folder of .eml files, an mbox file, a Maildir
// folder), then the mails read on a worker thread behind a small progress
// window ("Leyendo el buzón… 120 de 600 correos", Cancelar), the report
// written under the Documents folder and opened in the browser. Without
// usable [buzon] settings the first question says what is missing, where the
// example file and the guide are, and still offers the saved mails.

#include <QIcon>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "FuenteCorreos.h"

class QApplication;
class QUrl;
class QWidget;

namespace telvio {

struct ResultadoEscritorio {
  bool hecho = false;      // the report was written (and handed to the browser)
  bool cancelado = false;  // the teacher pressed Cancelar
  QString error;           // why it could not be done, for the teacher
  QString indice;          // index.html of the report written
};

// ~/Documents/Informe de la clase (the user's Documents folder as the desktop names it).
QString carpetaInformeEscritorio();

// The report's own icon, the one of its menu entry, on each of its windows.
QIcon iconoInforme();

// The teacher's example settings as installed (telvio-profesor.ini.example).
QString ejemploAjustesProfesor();

// Opens the mailbox; by default the [buzon] settings over IMAPS. Runs on the
// worker thread; `cancelado` turns true when the teacher cancels.
using AbreBuzon = std::function<std::unique_ptr<FuenteCorreos>(const std::atomic<bool>& cancelado)>;
std::unique_ptr<FuenteCorreos> abreBuzonAjustes(const std::atomic<bool>& cancelado);

// Needs a QApplication. Shows no message box: the caller tells the teacher.
ResultadoEscritorio informeDelBuzon(const QString& carpeta = carpetaInformeEscritorio(),
                                    const AbreBuzon& abre = abreBuzonAjustes);

// The same from mails saved in files: `ruta` is anything abreFuenteLocal reads
// (a folder of .eml files, one .eml file, an mbox file, a Maildir folder).
ResultadoEscritorio informeDeCorreosGuardados(const QString& ruta,
                                              const QString& carpeta = carpetaInformeEscritorio());

// The file dialog of the saved mails, opened in `carpeta`: a folder of .eml
// files or a Maildir is taken when it is selected and "Abrir" pressed, or,
// once the teacher is inside it, with "Leer esta carpeta"; any other folder is
// entered, as usual; a file is taken as it is. Empty when cancelled.
QString eligeCorreosGuardados(QWidget* padre, const QString& carpeta);

// The questions of the desktop start; each one left empty is the real one.
struct PreguntasEscritorio {
  // The saved mails to read, asked in `carpeta`; empty when cancelled.
  std::function<QString(const QString& carpeta)> pideCorreos;
  // Opens a page (the guide's settings) in the desktop's browser.
  std::function<bool(const QUrl& direccion)> abreDireccion;
  // Opens the mailbox (abreBuzonAjustes when empty).
  AbreBuzon abreBuzon;
  // The pupils' settings file whose sending account is to be authorized;
  // empty when cancelled (eligeAjustesAlumnos when not set).
  std::function<QString()> pideAjustesAlumnos;
};

// The whole start from the desktop entry: the toolkit's own texts in Spanish,
// the first question, the report, and a failure told in a message box that
// offers the saved mails again. The exit status: 0 when the report was
// written, 1 otherwise.
int informeEscritorio(QApplication& aplicacion, const QString& carpeta = carpetaInformeEscritorio(),
                      const PreguntasEscritorio& preguntas = {});

}  // namespace telvio

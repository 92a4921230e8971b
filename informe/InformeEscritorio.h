#pragma once
// The report as a teacher starts it from the desktop entry "Informe de la
// clase": the [buzon] mailbox is read on a worker thread behind a small
// progress window ("Leyendo el buzón… 120 de 600 correos", Cancelar), the
// report is written under the Documents folder and opened in the browser.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "FuenteCorreos.h"

class QApplication;

namespace telvio {

struct ResultadoEscritorio {
  bool hecho = false;      // the report was written (and handed to the browser)
  bool cancelado = false;  // the teacher pressed Cancelar
  QString error;           // why it could not be done, for the teacher
  QString indice;          // index.html of the report written
};

// ~/Documents/Informe de la clase (the user's Documents folder as the desktop names it).
QString carpetaInformeEscritorio();

// Opens the mailbox; by default the [buzon] settings over IMAPS. Runs on the
// worker thread; `cancelado` turns true when the teacher cancels.
using AbreBuzon = std::function<std::unique_ptr<FuenteCorreos>(const std::atomic<bool>& cancelado)>;
std::unique_ptr<FuenteCorreos> abreBuzonAjustes(const std::atomic<bool>& cancelado);

// Needs a QApplication. Shows no message box: the caller tells the teacher.
ResultadoEscritorio informeDelBuzon(const QString& carpeta = carpetaInformeEscritorio(),
                                    const AbreBuzon& abre = abreBuzonAjustes);

// The whole start from the desktop entry: the toolkit's own texts in Spanish,
// informeDelBuzon, and a failure told in a message box. The exit status: 0
// when the report was written, 1 otherwise.
int informeEscritorio(QApplication& aplicacion, const QString& carpeta = carpetaInformeEscritorio(),
                      const AbreBuzon& abre = abreBuzonAjustes);

}  // namespace telvio

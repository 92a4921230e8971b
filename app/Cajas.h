#pragma once
// The window's message boxes, built by one function: the engine's messages,
// the error box, the error box of a failed send and the question asked when
// closing with results not sent. The last two carry the button that saves the
// results in a file.

#include <QMessageBox>
#include <QString>
#include <memory>

class QAbstractButton;
class QWidget;

namespace telvio {

enum class TipoCaja {
  Mensaje,         // `texto` under `titulo`, an OK button and no icon
  Error,           // the standard error box
  ErrorEnvio,      // the error box of a failed send, with the saving button
  ConfirmaSalida,  // "Sí", "No" and the saving button; `texto` and `titulo` are its own
};

// The box, not shown yet. The engine's CR line breaks in `texto` are kept.
std::unique_ptr<QMessageBox> caja(TipoCaja tipo, QWidget* padre, const QString& texto = {},
                                  const QString& titulo = {});

// The button of a box that saves the results; null when it has none.
QAbstractButton* botonGuardar(const QMessageBox& caja);

}  // namespace telvio

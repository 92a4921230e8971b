#pragma once
// The small window over the report's progress window while the teacher signs
// in to her mailbox's provider: why, then either "the browser opens" or the
// device code and the address to type it at (Flujo=dispositivo), and
// Cancelar, which cancels the reading as the progress window's does.

#include <QDialog>
#include <string>

#include "AccesoBuzon.h"

class QLabel;

namespace telvio {

class DialogoInicioSesion : public QDialog {
  Q_OBJECT

 public:
  // `aviso`: avisoInicio's text. Cancelar rejects `padre` (the progress
  // window), whose cancel the sign-in watches.
  DialogoInicioSesion(const QString& aviso, QWidget* padre);

  // The device code and its address, large enough to be read across a desk.
  void muestraCodigo(const CodigoDispositivo& codigo);

  // What the dialog shows now: the address with the code when the provider
  // gives one (verification_uri_complete), else the address.
  QString direccion() const { return direccion_; }
  QString codigo() const;

 private:
  QLabel* codigo_;
  QLabel* direccionEtiqueta_;
  QString direccion_;
};

// The desktop's sign-in for AccesoOAuth, called on the reading's worker
// thread: the dialog on the GUI thread, over the modal progress window,
// closed once the sign-in ends; the browser through xdg-open, offered the
// mailbox's address `usuario`.
AccesoOAuth::Inicio inicioEscritorio(const std::string& usuario);

}  // namespace telvio

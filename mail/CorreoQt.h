#pragma once
// The mail client the main window hands to the engine. The calls stay
// synchronous for the engine, but envia runs the transfer on a worker thread
// while a modal progress dialog "Enviando los resultados…" with a "Cancelar"
// button stands over the window: the window keeps painting and the pupil cannot
// act on it meanwhile. Cancelling (the button, Escape or the close box) ends
// the attempt with an ErrorCorreo "Envío cancelado...", unless the whole
// message has already gone: then the dialog says so and the server's answer
// decides. While a busy server is waited for before the next attempt, the
// dialog counts the seconds down ("El servidor está ocupado; se vuelve a
// intentar en N s…"). Status lines reach the observer on the GUI thread.
// The settings are read again at every conecta(), so a corrected settings file
// takes effect without restarting the program.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ClienteSmtps.h"

class QProgressDialog;

namespace telvio {

class CorreoQt : public QObject, public ClienteCorreo {
  Q_OBJECT

 public:
  explicit CorreoQt(QWidget* padre);
  // For tests: settings from `fuente` instead of the INI files.
  CorreoQt(QWidget* padre, ClienteSmtps::FuenteAjustes fuente);
  ~CorreoQt() override;

  void conecta() override;
  void envia(const MensajeCorreo& mensaje) override;
  void desconecta() override;
  void ponObservador(ObservadorCorreo* observador) override;
  void guarda(const MensajeCorreo& mensaje, const std::string& ruta) override;

  // The last message sent, as composed.
  const std::string& ultimoMensaje() const { return cliente_->ultimoMensaje(); }

  // The dialog shown while envia runs, null otherwise.
  QProgressDialog* dialogo() const { return dialogo_; }

 signals:
  // Emitted on the GUI thread once the dialog is up (tests use it to press "Cancelar").
  void envioEmpezado();

 private:
  class Puente;

  QPointer<QWidget> padre_;
  ObservadorCorreo* observador_ = nullptr;
  std::unique_ptr<Puente> puente_;
  std::unique_ptr<ClienteSmtps> cliente_;
  QProgressDialog* dialogo_ = nullptr;
  bool enviando_ = false;  // envia is running
};

}  // namespace telvio

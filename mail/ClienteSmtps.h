#pragma once
// The results mail over SMTP with TLS, on libcurl and OpenSSL: TLS from the
// first byte (SMTPS) or, where the settings say starttls, a plain greeting and
// EHLO, then STARTTLS, required, and the rest inside TLS. libcurl carries out
// the whole SMTP dialogue in one transfer, so the three steps the exercise
// calls are split like this:
//
//  conecta()     reads the settings (or takes them from `fuente`), checks them
//                and the addresses, and prepares the transfer. No network yet:
//                a missing or wrong setting fails here, before any connection.
//  envia(m)      composes the message and runs the dialogue: TCP and TLS
//                (TLS 1.2 or later, chain and host name verified; with
//                STARTTLS, after EHLO and STARTTLS: a server that does not
//                offer it, or whose certificate fails, gets nothing more), EHLO,
//                AUTH LOGIN, MAIL FROM, RCPT TO for each recipient, DATA, QUIT,
//                and closes the connection, failed or not (libcurl leaves out
//                the QUIT only where the dialogue broke off: a refused login, a
//                dropped or timed-out connection). A server that does not offer
//                AUTH LOGIN gets no MAIL FROM at all: nothing leaves without the
//                sign-in, and the credentials go by no other mechanism. With
//                Autenticacion=ninguna no AUTH is ever sent, TLS and its checks
//                all the same; a server that then refuses the message for want
//                of a sign-in is told so (Causa::AutenticacionPedida). With
//                Autenticacion=oauth2 the refresh token (the pupil's cached
//                one, else the settings' TokenRenovacion) is first exchanged
//                at the provider for an access token, which signs in the
//                sending account (Username, else From) with SASL XOAUTH2,
//                inside TLS and nowhere else; a rotated refresh token goes to
//                the pupil's private cache ($XDG_CACHE_HOME/telvio/). Blocks;
//                may run on a worker thread.
//                A temporary refusal (4xx at the greeting, the sign-in, MAIL,
//                RCPT or after the message, as a server at its limit of
//                connections answers) is tried again by itself after a wait
//                that grows, within the settings' bound (msReintentos).
//  desconecta()  releases the transfer; it never throws. Calling it is needed
//                even after a failure; it is harmless twice.
//
// Status lines: every reply line of the server goes to IdSMTP1Status and every
// status message of the TLS layer to IdSSLIOHandlerSocket1StatusInfo, on the
// thread that runs envia. Neither they nor any error text ever carry the
// password, a token or the client's side of the AUTH exchange.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AjustesCorreo.h"
#include "ClienteCorreo.h"

namespace telvio {

struct DestinoFallo;
class SesionOAuth;

// How a failed send of the server at `host`:`puerto` is told to the pupil
// (explicaFallo): "tú", and the teacher mends the settings.
DestinoFallo destinoAlumno(const std::string& host, int puerto);

class ClienteSmtps : public ClienteCorreo {
 public:
  using FuenteAjustes = std::function<AjustesCorreo()>;
  // `fuente` is asked for the settings at each conecta(); by default the INI files.
  explicit ClienteSmtps(FuenteAjustes fuente = leeAjustesCorreo);
  ~ClienteSmtps() override;
  ClienteSmtps(const ClienteSmtps&) = delete;
  ClienteSmtps& operator=(const ClienteSmtps&) = delete;

  void conecta() override;
  void envia(const MensajeCorreo& mensaje) override;
  void desconecta() override;
  void ponObservador(ObservadorCorreo* observador) override;
  // The addresses come from the settings when they can be read; otherwise
  // (often the reason a send failed) the file still carries the results.
  void guarda(const MensajeCorreo& mensaje, const std::string& ruta) override;

  // From any thread: the running (or next) envia ends at once with an
  // ErrorCorreo "Envío cancelado...", unless the whole message has already
  // gone to the server: then the server's answer decides, so a message the
  // teacher receives always counts as sent. conecta() clears the request.
  void cancela();

  // From any thread: the whole message of the running send has been handed
  // to the server, so a cancel now comes too late.
  bool mensajeFuera();

  // From the worker thread, before every attempt made again: the seconds
  // left of the wait for a busy server, once each second down to 1, then 0
  // as the new attempt starts. Set it before envia.
  using AvisoEspera = std::function<void(int segundos)>;
  void ponAvisoEspera(AvisoEspera aviso) { avisoEspera_ = std::move(aviso); }

  // The last message sent, as composed (for tests and the benchmark).
  const std::string& ultimoMensaje() const { return mensaje_; }

 private:
  class Transferencia;

  // Waits before trying a busy server again; throws the cancel's ErrorCorreo
  // as soon as cancela() is called.
  void esperaReintento(std::chrono::milliseconds espera);

  // Autenticacion=oauth2: the sending account's session, kept from one send
  // to the next while the settings name the same account.
  void preparaPermiso(const AjustesCorreo& ajustes);
  // An access token for the next attempt; throws ErrorCorreo in the pupil's words.
  std::string tokenEnvio();

  FuenteAjustes fuente_;
  std::unique_ptr<SesionOAuth> permiso_;
  std::string renovacionAjustes_;  // the settings' TokenRenovacion
  std::atomic<ObservadorCorreo*> observador_{nullptr};
  std::atomic<bool> cancelado_{false};
  std::mutex mutexEspera_;  // with despertador_, wakes a wait on cancela()
  std::condition_variable despertador_;
  AvisoEspera avisoEspera_;
  std::atomic<bool> esperando_{false};  // between attempts, waiting for a busy server
  std::mutex mutex_;                    // guards transferencia_ against cancela()
  // Owns the libcurl handles and the sink of the TLS status callback, which
  // must outlive them (OpenSSL calls it during the close too).
  std::unique_ptr<Transferencia> transferencia_;
  std::string mensaje_;
};

}  // namespace telvio

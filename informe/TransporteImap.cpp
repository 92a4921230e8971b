/*
 * Opens an IMAP connection through libcurl in connect-only mode and then moves raw bytes over it.
 * The constructor connects and asks the curl handle for its socket. After that, envia and recibe
 * call libcurl first and, when it answers CURLE_AGAIN, let espera poll the socket before they try
 * again. Failures, timeouts and cancellation leave as exceptions.
 */
#include "TransporteImap.h"

#include <curl/curl.h>
#include <poll.h>

#include <cerrno>
#include <stdexcept>

#include "BuzonImap.h"
#include "TransferenciaCurl.h"

namespace telvio {

namespace {

constexpr const char* kCancelado = "Lectura cancelada.";
constexpr int kMsSondeo = 200;  // how often a wait looks at the cancel flag

// Where the connection and sign-in are shared with the results mail.
ConexionCurl conexionImap(const AjustesBuzon& a) {
  ConexionCurl c;
  c.esquema = "imaps";
  c.host = a.host;
  c.puerto = a.puerto;
  // With a token the report signs in itself (SesionImap::autenticaConToken):
  // libcurl only connects.
  if (a.autenticacion != Autenticacion::OAuth2) {
    c.usuario = a.usuario;
    c.password = a.password;
  }
  c.ficheroCa = a.ficheroCa;
  c.msConexion = a.msConexion;
  // The sign-in must not wait longer than any later step.
  c.msTotal = a.msConexion + a.msEspera;
  c.soloConexion = true;
  return c;
}

}  // namespace

// The object keeps a reference to the settings and the bare pointer to the flag, so both must
// outlive it.
TransporteImap::TransporteImap(const AjustesBuzon& ajustes, const std::atomic<bool>* cancelado)
    : ajustes_(ajustes), cancelado_(cancelado) {
  // The transfer needs a flag to refer to even when the caller passes null; the member that stays
  // false stands in for it.
  transferencia_ =
      std::make_unique<TransferenciaCurl>(conexionImap(ajustes_), cancelado ? *cancelado : nuncaCancelado_);
  if (!transferencia_->prepara()) throw imap::FalloImap("esta versión de libcurl no admite IMAPS");
  const CURLcode r = transferencia_->ejecuta();
  // Looked at before the curl code, so that a cancelled connection is reported as cancelled and
  // not as a server failure.
  if (transferencia_->cancelada()) throw std::runtime_error(kCancelado);
  if (r != CURLE_OK)
    throw std::runtime_error(explicaFallo(transferencia_->fallo(r), destinoProfesor(ajustes_)));
  curl_socket_t s = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(transferencia_->easy(), CURLINFO_ACTIVESOCKET, &s) != CURLE_OK ||
      s == CURL_SOCKET_BAD)
    throw imap::FalloImap("la conexión se cerró nada más entrar");
  socket_ = s;
}

// Defined here because the unique_ptr needs the full TransferenciaCurl type to delete it, and the
// header only declares it.
TransporteImap::~TransporteImap() = default;

void TransporteImap::compruebaCancelado() const {
  if (cancelado_ && cancelado_->load()) throw std::runtime_error(kCancelado);
}

// Waits in steps of kMsSondeo so that cancelling takes effect soon: with msEspera at 1000, five
// silent steps of 200 ms end in the exception. The count starts anew on each call, so it limits
// one silence and not a whole message. A socket error also makes poll return above 0; the caller's
// next curl call then reports it.
void TransporteImap::espera(short eventos) {
  int esperado = 0;
  while (true) {
    compruebaCancelado();
    pollfd p{socket_, eventos, 0};
    const int n = poll(&p, 1, kMsSondeo);
    if (n > 0) return;
    if (n < 0 && errno != EINTR) throw imap::FalloImap("se perdió la conexión con el servidor");
    esperado += kMsSondeo;
    if (esperado >= ajustes_.msEspera)
      throw imap::FalloImap("el servidor " + ajustes_.host + " no ha respondido a tiempo");
  }
}

void TransporteImap::envia(std::string_view bytes) {
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    std::size_t n = 0;
    const CURLcode r = curl_easy_send(transferencia_->easy(), bytes.data() + hecho, bytes.size() - hecho, &n);
    if (r == CURLE_AGAIN) {
      espera(POLLOUT);
      continue;
    }
    if (r != CURLE_OK) throw imap::FalloImap("se perdió la conexión con el servidor");
    hecho += n;
  }
}

std::size_t TransporteImap::recibe(char* b, std::size_t n) {
  while (true) {
    std::size_t leido = 0;
    // Asked before any poll, because TLS may already hold decrypted bytes that the socket no
    // longer shows as readable.
    const CURLcode r = curl_easy_recv(transferencia_->easy(), b, n, &leido);
    if (r == CURLE_AGAIN) {
      espera(POLLIN);
      continue;
    }
    if (r != CURLE_OK || leido == 0) throw imap::FalloImap("el servidor cerró la conexión");
    return leido;
  }
}

}  // namespace telvio

#pragma once
// The connection to the teacher's mailbox: IMAP with TLS from the first byte
// (IMAPS). The connection and the sign-in are the shared mail transfer's, in
// its connect-only form (TLS 1.2 or later, the server's chain and name
// verified against the system's store or the CaFile, time limits, failures
// explained to the teacher). The IMAP commands after the sign-in go over that
// same connection with curl_easy_send / curl_easy_recv, because libcurl hands
// a custom command's untagged lines to the application but not the literals
// that carry the messages themselves.

#include <atomic>
#include <memory>

#include "AjustesCorreo.h"
#include "SesionImap.h"

namespace telvio {

class TransferenciaCurl;

class TransporteImap : public imap::CanalImap {
 public:
  // Connects and signs in. Throws std::runtime_error with the failure
  // explained to the teacher (destinoProfesor), "Lectura cancelada." once
  // `cancelado` turns true, or imap::FalloImap.
  TransporteImap(const AjustesBuzon& ajustes, const std::atomic<bool>* cancelado);
  ~TransporteImap() override;

  // Both wait for the socket, looking at the cancel flag now and then; the
  // server's silence beyond the time limit, or a lost or closed connection,
  // is an imap::FalloImap.
  void envia(std::string_view bytes) override;
  std::size_t recibe(char* b, std::size_t n) override;

 private:
  void espera(short eventos);
  void compruebaCancelado() const;

  const AjustesBuzon& ajustes_;
  const std::atomic<bool>* cancelado_;
  std::atomic<bool> nuncaCancelado_{false};
  std::unique_ptr<TransferenciaCurl> transferencia_;
  int socket_ = -1;
};

}  // namespace telvio

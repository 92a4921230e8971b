#pragma once
// The teacher's mailbox over IMAP with TLS from the first byte (IMAPS), read
// only: the folder is opened with EXAMINE, the results mails are found with
// UID SEARCH and fetched with BODY.PEEK[], so no flag of any mail changes.
//
// Made of: the connection (TransporteImap.h), the server's responses read
// from its bytes (RespuestaImap.h), the commands and their pipelining
// (SesionImap.h), and the mails handed out with the cache (RepartoBuzon.h).

#include <atomic>
#include <memory>
#include <string>

#include "AjustesCorreo.h"
#include "ExplicaFallo.h"
#include "FuenteCorreos.h"

namespace telvio {

class AccesoOAuth;

// The teacher's words ("usted") when the connection or the sign-in fails.
extern const FrasesLector kFrasesProfesor;
// How such a failure is told to the teacher (explicaFallo), who mends the
// settings in her own file.
DestinoFallo destinoProfesor(const AjustesBuzon& a);

class BuzonImap : public FuenteCorreos {
 public:
  // Connects, logs in, opens the folder and finds the results mails. Throws
  // std::runtime_error (Spanish, UTF-8, "No se pudo leer el buzón: ...") with
  // the reason and the [buzon] settings to mend: unknown host, refused
  // connection, untrusted certificate, wrong user or password, missing
  // folder, silence beyond the time limits; or
  // "Lectura cancelada." once `cancelado` turns true.
  //
  // With Autenticacion=oauth2, `acceso` gives the access token (and takes the
  // teacher through the sign-in when none serves; AccesoBuzon.h) before the
  // connection is made; it must outlive the constructor. The server's refusal
  // of a token is tried once more with a renewed one (an access token that
  // expired before its time); a renewed one refused too is explained.
  //
  // With `carpetaCache` (carpetaCacheUsuario() for the teacher), what the
  // report needs of each mail is kept there, and a later run fetches only the
  // mails it has not seen (CacheBuzon.h); siguienteLeido() then hands out
  // both, and siguiente() only serves a reading without a cache.
  explicit BuzonImap(AjustesBuzon ajustes, const std::atomic<bool>* cancelado = nullptr,
                     const std::string& carpetaCache = {}, AccesoOAuth* acceso = nullptr);
  ~BuzonImap() override;

  std::size_t total() const override;
  std::size_t saltados() const override;
  bool siguiente(std::string& crudo) override;
  bool siguienteLeido(CorreoInterpretado& correo) override;
  // Mails fetched from the server so far (those the cache had are not).
  std::size_t descargados() const;

 private:
  struct Conexion;
  std::unique_ptr<Conexion> c_;
};

}  // namespace telvio

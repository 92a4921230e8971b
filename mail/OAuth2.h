#pragma once
// Sign-in with OAuth 2.0 tokens, one piece for the pupils' sending and the
// teacher's report alike: where the provider is (CuentaOAuth, read from a
// settings section), the refresh grant, the access token held in memory with
// its expiry (SesionOAuth), and the SASL initial responses of XOAUTH2 and
// OAUTHBEARER. The sign-ins where a person takes part are in FlujoNavegador.h
// (authorization code with PKCE over a loopback redirect) and
// FlujoDispositivo.h (device authorization grant); the refresh token's private
// file in AlmacenToken.h.
//
// Secrets (refresh and access tokens, authorization codes, code verifiers)
// never appear in an error text, a log or a trace. Error texts are UTF-8,
// addressed to the teacher ("usted"), and begin in lower case so the caller
// can put its own prefix before them ("No se pudo leer el buzón: ").
//
// Every request may block (the network, the person at the browser): call them
// on a worker thread, after libcurl's global start (curl_global_init, once per
// process, before any thread exists).

#include <QString>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "AlmacenToken.h"

class QSettings;

namespace telvio {

enum class ProveedorOAuth { Microsoft, Google, Otro };

// What the token is for: it chooses the scope of Microsoft's and Google's.
enum class ServicioOAuth { Imap, Smtp };

// How a person signs in: in the browser of this computer (the default), or
// with a code typed on another device (Flujo=dispositivo).
enum class FlujoOAuth { Navegador, Dispositivo };

// A provider and the application the school registered with it, with every
// endpoint and the scope already resolved (the known ones for Microsoft and
// Google, the settings' own for another provider).
struct CuentaOAuth {
  ProveedorOAuth proveedor = ProveedorOAuth::Microsoft;
  std::string clientId;
  std::string tenant;        // Microsoft only
  std::string autorizacion;  // authorization endpoint, https
  std::string token;         // token endpoint, https
  std::string dispositivo;   // device authorization endpoint, https; empty: none
  std::string ambito;        // scopes, separated by blanks
  FlujoOAuth flujo = FlujoOAuth::Navegador;
  std::string ficheroCa;  // CaFile: trusted for the endpoints too; empty: the system's store
  int msConexion = 20000;
  int msTotal = 60000;
};

// Reads the provider from the current group of `ajustes` (the caller has
// called beginGroup("buzon") or beginGroup("correo")):
//   Proveedor=microsoft|google|otro   ClientId   Tenant (microsoft; organizations)
//   Autorizacion, Token, Dispositivo (optional), Ambito   for otro, https only
//   Flujo=navegador|dispositivo (navegador)
//   CaFile (optional, as for the mail server)
// `servicio` chooses the scope of the known providers; for otro, Ambito is used
// as written. Throws ErrorOAuth (FalloOAuth::Ajustes) naming every key that is
// missing or wrong, the section and the file.
CuentaOAuth leeCuentaOAuth(const QSettings& ajustes, ServicioOAuth servicio);

// The scopes Telvio asks Microsoft and Google for.
inline constexpr const char* kAmbitoMicrosoftImap =
    "https://outlook.office.com/IMAP.AccessAsUser.All offline_access";
inline constexpr const char* kAmbitoMicrosoftSmtp = "https://outlook.office.com/SMTP.Send offline_access";
inline constexpr const char* kAmbitoGoogle = "https://mail.google.com/";

enum class FalloOAuth {
  Ajustes,         // the settings are missing or wrong
  Conexion,        // the provider could not be reached (name, TLS, time limit...)
  Rechazo,         // the provider refused the request for another reason
  SesionCaducada,  // invalid_grant, or no refresh token stored: sign in again
  Denegado,        // access_denied: the person refused at the provider's page
  CodigoCaducado,  // expired_token: the device code ran out before it was confirmed
  SinRespuesta,    // the browser never came back within the time limit
  RespuestaAjena,  // a redirect whose state is not ours: refused
  Navegador,       // no browser could be opened
  Almacen,         // the refresh token's file cannot be read or written safely
  Cancelado,       // the caller's cancel flag
};

class ErrorOAuth : public std::runtime_error {
 public:
  ErrorOAuth(FalloOAuth fallo, const std::string& texto) : std::runtime_error(texto), fallo_(fallo) {}
  FalloOAuth fallo() const { return fallo_; }

 private:
  FalloOAuth fallo_;
};

struct TokensOAuth {
  std::string acceso;
  std::chrono::system_clock::time_point caduca;  // of the access token
  std::string renovacion;  // the refresh token; empty when the provider gave none (keep the old one)
};

// The refresh grant. A rotated refresh token comes back in `renovacion`, for
// the caller to store in place of the old one. Throws ErrorOAuth; a refresh
// token the provider no longer accepts is FalloOAuth::SesionCaducada.
TokensOAuth renuevaTokens(const CuentaOAuth& cuenta, const std::string& renovacion,
                          const std::atomic<bool>& cancelado);

// The access token of one account, held in memory with its expiry, renewed
// from the refresh token of `almacen` when it is missing or about to expire.
class SesionOAuth {
 public:
  SesionOAuth(CuentaOAuth cuenta, AlmacenToken almacen);

  // An access token with at least a minute left. Renews it when needed and
  // stores a rotated refresh token. Throws ErrorOAuth: SesionCaducada when no
  // refresh token is stored or the provider no longer accepts it (the person
  // must sign in again, FlujoNavegador.h or FlujoDispositivo.h, then
  // guardaInicio).
  std::string tokenAcceso(const std::atomic<bool>& cancelado);

  // The tokens of a sign-in: the refresh token stored, the access token kept.
  void guardaInicio(const TokensOAuth& tokens);

  // The server refused the access token (expired in mid-run, revoked): the
  // next tokenAcceso renews it.
  void olvidaAcceso() { acceso_ = {}; }

  const CuentaOAuth& cuenta() const { return cuenta_; }
  const AlmacenToken& almacen() const { return almacen_; }

 private:
  CuentaOAuth cuenta_;
  AlmacenToken almacen_;
  TokensOAuth acceso_;
};

// SASL initial responses (base64), for a client that speaks the protocol
// itself; libcurl builds the same from CURLOPT_XOAUTH2_BEARER.
// XOAUTH2: base64("user=" usuario "\x01auth=Bearer " token "\x01\x01").
std::string respuestaXoauth2(const std::string& usuario, const std::string& token);
// OAUTHBEARER (RFC 7628): base64("n,a=" usuario ",\x01host=" host "\x01port=" puerto
// "\x01auth=Bearer " token "\x01\x01"), with ',' and '=' of the address escaped.
std::string respuestaOauthbearer(const std::string& usuario, const std::string& host, int puerto,
                                 const std::string& token);

}  // namespace telvio

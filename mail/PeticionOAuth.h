#pragma once
// The requests of the token flows to the provider's endpoints: a form POSTed
// over HTTPS with libcurl, and the provider's JSON answer read back. Used by
// OAuth2.cpp, FlujoNavegador.cpp and FlujoDispositivo.cpp.
//
// Only https, TLS 1.2 or later, the chain and host name always verified
// (against CaFile when the settings name one), no redirects followed, and no
// trace: libcurl's verbose output is never turned on, so neither the form
// (codes, verifiers, refresh tokens) nor the answer (tokens) reaches a log.

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "OAuth2.h"

namespace telvio::oauth {

using Campos = std::vector<std::pair<std::string, std::string>>;

struct RespuestaHttps {
  long estado = 0;  // HTTP status
  std::string cuerpo;
};

// POSTs `campos` as application/x-www-form-urlencoded to `url`. Throws
// ErrorOAuth (Conexion, Cancelado) when no answer comes; any HTTP status is an
// answer.
RespuestaHttps enviaFormulario(const CuentaOAuth& cuenta, const std::string& url, const Campos& campos,
                               const std::atomic<bool>& cancelado);

// An OAuth error answer (RFC 6749, 5.2): `error` and `error_description`;
// both empty when the body is not one.
struct ErrorProveedor {
  std::string codigo;
  std::string descripcion;
};
ErrorProveedor errorDe(const RespuestaHttps& respuesta);

// The tokens of a sound token-endpoint answer; otherwise throws ErrorOAuth
// with the kind the provider's error code means. `secretos` (the code, the
// verifier, the refresh token sent) are taken out of every text the provider
// wrote, in case it repeats them.
TokensOAuth tokensDe(const RespuestaHttps& respuesta, const std::vector<std::string>& secretos);

// " (words)" when the provider gave some, with the secrets taken out.
std::string palabrasDelProveedor(const ErrorProveedor& error, const std::vector<std::string>& secretos);

// Every secret, and its URL-encoded form, replaced by "********".
std::string quitaSecretos(std::string texto, const std::vector<std::string>& secretos);

// Random characters of the unreserved set of RFC 3986, for state and the
// code verifier (43 to 128 characters).
std::string aleatorio(int caracteres);

// The S256 code challenge of a verifier (RFC 7636, 4.2).
std::string retoS256(const std::string& verificador);

// Percent-encoding for a query or form value.
std::string codificaUrl(const std::string& valor);

}  // namespace telvio::oauth

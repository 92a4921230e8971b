#pragma once
// Sign-in on a desktop without a browser: the device authorization grant
// (RFC 8628). The person reads a code and an address (muestra, a dialog), opens
// the address on any device and types the code there, while Telvio polls the
// token endpoint at the provider's interval: authorization_pending goes on,
// slow_down adds five seconds to the interval for good, expired_token and
// access_denied end it.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "OAuth2.h"

namespace telvio {

struct CodigoDispositivo {
  std::string codigo;                // user_code, to be typed by the person
  std::string direccion;             // verification_uri
  std::string direccionCompleta;     // verification_uri_complete (with the code); may be empty
  std::chrono::seconds vigencia{0};  // how long the code lasts
};

// Signs in and returns the tokens. `muestra` is called once, on the caller's
// thread, before polling starts. Throws ErrorOAuth: Ajustes (the provider
// offers no device flow), CodigoCaducado, Denegado, Rechazo, Conexion,
// Cancelado.
TokensOAuth iniciaEnDispositivo(const CuentaOAuth& cuenta,
                                const std::function<void(const CodigoDispositivo&)>& muestra,
                                const std::atomic<bool>& cancelado);

}  // namespace telvio

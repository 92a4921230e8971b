#pragma once
// The first sign-in in the person's own browser: authorization code with PKCE
// (S256) and a loopback redirect to 127.0.0.1 on a port of the moment
// (RFC 8252). The listener takes one answer on its path and closes, or gives up
// at its time limit (the person closed the browser); the answer's state must be
// the one sent; the browser then shows a page in Spanish that sends the person
// back to the program.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "OAuth2.h"

namespace telvio {

// Opens `url` in the desktop's browser by running `xdg-open URL` (which
// honours $BROWSER where no desktop is detected); Qt's QDesktopServices opens
// nothing on the offscreen platform. False when it could not be started.
bool abreConXdgOpen(const std::string& url);

struct OpcionesNavegador {
  // How long the listener waits for the browser to come back.
  std::chrono::milliseconds limite = std::chrono::minutes(5);
  // The seam the tests point at their own launcher.
  std::function<bool(const std::string& url)> abre = abreConXdgOpen;
  // The mailbox address, offered to the provider's page (login_hint); empty: none.
  std::string usuario;
  // Where the browser's last page sends the person back to, after "volver".
  std::string vuelta = "al informe de la clase";
};

// Signs in and returns the tokens (the refresh token to be stored by the
// caller, or given to SesionOAuth::guardaInicio). Blocks until the browser
// comes back, the time limit, or `cancelado`. Throws ErrorOAuth: SinRespuesta,
// RespuestaAjena (a redirect with another state), Denegado, Navegador,
// Rechazo, Conexion, Cancelado.
TokensOAuth iniciaEnNavegador(const CuentaOAuth& cuenta, const OpcionesNavegador& opciones,
                              const std::atomic<bool>& cancelado);

}  // namespace telvio

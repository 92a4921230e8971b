#pragma once
// The sign-in the settings choose (Flujo), for the moment SesionOAuth says no
// refresh token serves (FalloOAuth::SesionCaducada): the browser or the device
// code, then the new refresh token stored and the access token kept.

#include <atomic>
#include <functional>

#include "FlujoDispositivo.h"
#include "FlujoNavegador.h"
#include "OAuth2.h"

namespace telvio {

// Blocks until the person has signed in (or the flow's own end); then
// sesion.tokenAcceso() answers without asking the provider. `muestraCodigo`
// is called only for Flujo=dispositivo. Throws ErrorOAuth as the flows do.
void iniciaSesionOAuth(SesionOAuth& sesion, const OpcionesNavegador& navegador,
                       const std::function<void(const CodigoDispositivo&)>& muestraCodigo,
                       const std::atomic<bool>& cancelado);

}  // namespace telvio

/*
 * Runs the sign-in flow chosen by the account's flujo and hands the resulting tokens to
 * guardaInicio; if the flow throws, nothing is handed over and the exception reaches the caller.
 */
#include "InicioOAuth.h"

namespace telvio {

void iniciaSesionOAuth(SesionOAuth& sesion, const OpcionesNavegador& navegador,
                       const std::function<void(const CodigoDispositivo&)>& muestraCodigo,
                       const std::atomic<bool>& cancelado) {
  const CuentaOAuth& cuenta = sesion.cuenta();
  sesion.guardaInicio(cuenta.flujo == FlujoOAuth::Dispositivo
                          ? iniciaEnDispositivo(cuenta, muestraCodigo, cancelado)
                          : iniciaEnNavegador(cuenta, navegador, cancelado));
}

}  // namespace telvio

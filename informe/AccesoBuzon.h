#pragma once
// The teacher's mailbox signed in to with OAuth 2.0 (Autenticacion=oauth2):
// the provider read from the same [buzon] section of her own file, the refresh
// token in her own private file (buzon.token, 0600), the access token held in
// memory for every reading of one run, and the sign-in she is taken through
// when no stored token serves (the first time; invalid_grant).
//
// The same pieces serve another account: a sign-in entry for the pupils'
// sending account builds its own AccesoOAuth over its section and token file.

#include <atomic>
#include <functional>
#include <string>

#include "AjustesCorreo.h"
#include "InicioOAuth.h"

namespace telvio {

// The refresh token's file of the teacher's mailbox, in ~/.config/telvio/.
inline constexpr const char* kFicheroTokenBuzon = "buzon.token";

// The [buzon] settings as the report reads them, from the command line and
// the desktop alike: leeAjustesBuzon's errors (Windows-1252, as the pupils'
// mail settings share their wording) come out as std::runtime_error in UTF-8,
// like every other error of the report.
AjustesBuzon leeAjustesBuzonInforme();

// The provider's settings of the teacher's [buzon] (Proveedor, ClientId,
// Tenant, Autorizacion, Token, Dispositivo, Ambito, Flujo, CaFile), read from
// her own file only, with the time limits of `a`. Throws std::runtime_error
// "No se pudo leer el buzón: ..." naming every key to mend and the file.
CuentaOAuth leeCuentaBuzon(const AjustesBuzon& a);

class AccesoOAuth {
 public:
  // Takes the teacher through the sign-in: `motivo` says why, in Spanish
  // (UTF-8, "usted"); returns once she has signed in (iniciaSesionOAuth), or
  // throws ErrorOAuth.
  using Inicio =
      std::function<void(SesionOAuth& sesion, const std::string& motivo, const std::atomic<bool>& cancelado)>;

  AccesoOAuth(CuentaOAuth cuenta, AlmacenToken almacen, Inicio inicio);

  // An access token, the sign-in first when no stored token serves. Throws
  // std::runtime_error ("No se pudo leer el buzón: ..." or "Lectura cancelada.").
  std::string token(const std::atomic<bool>& cancelado);
  // The server refused the token just given: the next token() renews it.
  void rechazado() { sesion_.olvidaAcceso(); }
  // The server refused even a renewed token (another account's, or the
  // application not allowed to read the mailbox): the stored one is of no
  // use, and the next reading signs in again.
  void descarta();

  SesionOAuth& sesion() { return sesion_; }
  const CuentaOAuth& cuenta() const { return sesion_.cuenta(); }

 private:
  SesionOAuth sesion_;
  Inicio inicio_;
};

// The teacher's sign-in as the report takes her through it: `avisa` tells
// her why and what comes (the browser opens, or a code is shown), then the
// browser (through `navegador`, xdg-open by default) or the device code shown
// by `muestraCodigo`, as her Flujo setting says.
AccesoOAuth::Inicio inicioProfesor(std::function<void(const std::string& aviso)> avisa,
                                   std::function<void(const CodigoDispositivo&)> muestraCodigo,
                                   OpcionesNavegador navegador = {});

// What the teacher reads as the sign-in starts: why (`motivo`), then what
// comes, the browser or a code, as the account's Flujo says.
std::string avisoInicio(const CuentaOAuth& cuenta, const std::string& motivo);

// What the teacher reads of a device code: the address and the code to type
// there, and how long it lasts.
std::string textoCodigo(const CodigoDispositivo& c);

// The teacher's own mailbox access: leeCuentaBuzon, the token file
// kFicheroTokenBuzon, and `inicio`.
AccesoOAuth accesoProfesor(const AjustesBuzon& a, AccesoOAuth::Inicio inicio);

}  // namespace telvio

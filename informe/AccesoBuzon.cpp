/*
 * Gets access tokens for the teacher's mailbox and rewords what goes wrong on the way as
 * std::runtime_error in UTF-8 Spanish. accesoProfesor reads the account from her settings and
 * joins it to the stored token and a sign-in callback. token() then asks the session for a token
 * and runs that callback only when the session has expired. A refused token is dropped from
 * memory, and with descarta() from the disk too.
 */
#include "AccesoBuzon.h"

#include <QSettings>
#include <stdexcept>

#include "ClienteCorreo.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kPrefijo = "No se pudo leer el buzón: ";
constexpr const char* kCancelado = "Lectura cancelada.";

// Only an ASCII first letter changes, so a text that opens with an accented letter in UTF-8 keeps
// its bytes. avisoInicio puts the result at the head of a sentence.
std::string conMayuscula(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// [[noreturn]] lets the callers end in a catch block without returning a value. A cancellation
// gets its own text with no prefix, since it is no failure of the mailbox.
[[noreturn]] void fallaOAuth(const ErrorOAuth& e) {
  if (e.fallo() == FalloOAuth::Cancelado) throw std::runtime_error(kCancelado);
  throw std::runtime_error(kPrefijo + std::string(e.what()));
}

}  // namespace

AjustesBuzon leeAjustesBuzonInforme() {
  try {
    return leeAjustesBuzon();
  } catch (const ErrorCorreo& e) {
    throw std::runtime_error(cp1252AUtf8(e.what()));
  }
}

CuentaOAuth leeCuentaBuzon(const AjustesBuzon& a) {
  QSettings ajustes(ficheroAjustesPropio(), QSettings::IniFormat);
  ajustes.beginGroup("buzon");
  try {
    CuentaOAuth c = leeCuentaOAuth(ajustes, ServicioOAuth::Imap);
    c.msConexion = a.msConexion;
    // The whole operation may last as long as connecting plus waiting: limits of 10000 and 20000
    // ms give 30000.
    c.msTotal = a.msConexion + a.msEspera;
    return c;
  } catch (const ErrorOAuth& e) {
    fallaOAuth(e);
  }
}

AccesoOAuth::AccesoOAuth(CuentaOAuth cuenta, AlmacenToken almacen, Inicio inicio)
    : sesion_(std::move(cuenta), std::move(almacen)), inicio_(std::move(inicio)) {}

std::string AccesoOAuth::token(const std::atomic<bool>& cancelado) {
  try {
    // Two levels of try, because a handler does not catch what it throws itself: the outer one
    // also rewords errors from the sign-in and from the second request.
    try {
      return sesion_.tokenAcceso(cancelado);
    } catch (const ErrorOAuth& e) {
      if (e.fallo() != FalloOAuth::SesionCaducada || !inicio_) throw;
      // Nothing of the report has been read yet: signing in costs the teacher nothing.
      inicio_(sesion_, conMayuscula(e.what()), cancelado);
      // Asked just once more: if the session is still refused after signing in, the error goes out
      // instead of starting another sign-in.
      return sesion_.tokenAcceso(cancelado);
    }
  } catch (const ErrorOAuth& e) {
    fallaOAuth(e);
  }
}

void AccesoOAuth::descarta() {
  // Memory first, so the access token is gone even when the file cannot be deleted.
  sesion_.olvidaAcceso();
  try {
    sesion_.almacen().borra();
  } catch (const ErrorOAuth&) {
    // The refusal is what the teacher must read; the next reading finds the file again.
  }
}

AccesoOAuth::Inicio inicioProfesor(std::function<void(const std::string&)> avisa,
                                   std::function<void(const CodigoDispositivo&)> muestraCodigo,
                                   OpcionesNavegador navegador) {
  return
      [avisa = std::move(avisa), muestraCodigo = std::move(muestraCodigo), navegador = std::move(navegador)](
          SesionOAuth& sesion, const std::string& motivo, const std::atomic<bool>& cancelado) {
        if (avisa) avisa(avisoInicio(sesion.cuenta(), motivo));
        iniciaSesionOAuth(sesion, navegador, muestraCodigo, cancelado);
      };
}

std::string avisoInicio(const CuentaOAuth& cuenta, const std::string& motivo) {
  // Both endings begin with a blank, so the reason must come as a finished sentence.
  return motivo + (cuenta.flujo == FlujoOAuth::Dispositivo
                       ? " Para iniciar sesión, abra en cualquier dispositivo la dirección que se le muestra "
                         "y escriba allí el código."
                       : " Se abre el navegador para que inicie sesión; cuando termine, vuelva al informe de "
                         "la clase.");
}

std::string textoCodigo(const CodigoDispositivo& c) {
  std::string t = "Abra " + c.direccion +
                  " en el navegador de cualquier dispositivo y escriba este código: " + c.codigo + ".";
  // The cast drops the seconds: 899 s reads as 14 minutes. Under two minutes the sentence is left
  // out, which also avoids a plural after 1.
  const auto minutos = std::chrono::duration_cast<std::chrono::minutes>(c.vigencia).count();
  if (minutos > 1) t += " El código vale " + std::to_string(minutos) + " minutos.";
  return t;
}

AccesoOAuth accesoProfesor(const AjustesBuzon& a, AccesoOAuth::Inicio inicio) {
  return AccesoOAuth(leeCuentaBuzon(a), AlmacenToken::propio(kFicheroTokenBuzon), std::move(inicio));
}

}  // namespace telvio

/*
 * Obtains OAuth tokens through a code that the person confirms on another device. One form post to
 * the device endpoint yields the secret device code, kept here, and the user code and address,
 * handed to muestra. A loop then waits, posts the device code to the token endpoint and repeats
 * while the answer is pending. Both waits and requests receive the same cancel flag, and failures
 * leave as ErrorOAuth.
 */
#include "FlujoDispositivo.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <thread>

#include "PeticionOAuth.h"

namespace telvio {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr auto kIntervaloPorOmision = std::chrono::seconds(5);  // RFC 8628, 3.2
constexpr auto kAumentoRalentiza = std::chrono::seconds(5);     // RFC 8628, 3.5
constexpr auto kSondeoCancelacion = std::chrono::milliseconds(100);
constexpr const char* kGrantDispositivo = "urn:ietf:params:oauth:grant-type:device_code";

// Sleeps in naps of at most 100 ms, so a cancel during a 5 s wait is noticed within about one nap.
// The last nap is cut to the time left.
void espera(Reloj::duration cuanto, const std::atomic<bool>& cancelado) {
  const auto hasta = Reloj::now() + cuanto;
  while (Reloj::now() < hasta) {
    if (cancelado.load()) throw ErrorOAuth(FalloOAuth::Cancelado, "se canceló el inicio de sesión.");
    std::this_thread::sleep_for(std::min<Reloj::duration>(kSondeoCancelacion, hasta - Reloj::now()));
  }
  // Catches a cancel that came during the last nap, before the caller sends another request.
  if (cancelado.load()) throw ErrorOAuth(FalloOAuth::Cancelado, "se canceló el inicio de sesión.");
}

}  // namespace

TokensOAuth iniciaEnDispositivo(const CuentaOAuth& cuenta,
                                const std::function<void(const CodigoDispositivo&)>& muestra,
                                const std::atomic<bool>& cancelado) {
  if (cuenta.dispositivo.empty()) {
    throw ErrorOAuth(
        FalloOAuth::Ajustes,
        cuenta.proveedor == ProveedorOAuth::Google
            ? "Google no admite el inicio de sesión con un código para el correo: quite el ajuste "
              "Flujo=dispositivo e inicie sesión en el navegador."
            : "el proveedor no ofrece el inicio de sesión con un código (falta el ajuste "
              "Dispositivo): escríbalo o inicie sesión en el navegador.");
  }
  oauth::Campos pide{{"client_id", cuenta.clientId}};
  if (!cuenta.ambito.empty()) pide.push_back({"scope", cuenta.ambito});
  const oauth::RespuestaHttps r = oauth::enviaFormulario(cuenta, cuenta.dispositivo, pide, cancelado);
  // A body that is not JSON gives an empty object, so the fields below come out empty and the
  // check on them rejects the answer.
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.cuerpo)).object();
  const std::string codigoEquipo = o.value("device_code").toString().toStdString();
  CodigoDispositivo c;
  c.codigo = o.value("user_code").toString().toStdString();
  // Google writes verification_url, as the drafts of RFC 8628 did.
  c.direccion = o.value(o.contains("verification_uri") ? "verification_uri" : "verification_url")
                    .toString()
                    .toStdString();
  c.direccionCompleta = o.value("verification_uri_complete").toString().toStdString();
  c.vigencia = std::chrono::seconds(o.value("expires_in").toInteger(600));
  if (r.estado != 200 || codigoEquipo.empty() || c.codigo.empty() || c.direccion.empty()) {
    const oauth::ErrorProveedor e = oauth::errorDe(r);
    throw ErrorOAuth(FalloOAuth::Rechazo,
                     "el proveedor no dio un código de inicio de sesión; revise los ajustes "
                     "ClientId y Proveedor" +
                         oauth::palabrasDelProveedor(e, {}) + ".");
  }
  // A missing, zero or negative interval falls back to 5 s; without this the loop would poll with
  // no pause.
  Reloj::duration intervalo = std::chrono::seconds(o.value("interval").toInteger(0));
  if (intervalo <= Reloj::duration::zero()) intervalo = kIntervaloPorOmision;
  // Taken before muestra runs, because the time spent showing the code counts against its life.
  const auto caduca = Reloj::now() + c.vigencia;
  muestra(c);

  const oauth::Campos sondeo{
      {"grant_type", kGrantDispositivo}, {"device_code", codigoEquipo}, {"client_id", cuenta.clientId}};
  while (true) {
    espera(intervalo, cancelado);
    const oauth::RespuestaHttps t = oauth::enviaFormulario(cuenta, cuenta.token, sondeo, cancelado);
    if (t.estado != 200) {
      const std::string error = oauth::errorDe(t).codigo;
      if (error == "authorization_pending" || error == "slow_down") {
        // The increase stays for later rounds: 5 s becomes 10 s, and a second slow_down makes it
        // 15 s.
        if (error == "slow_down") intervalo += kAumentoRalentiza;
        // A provider that keeps answering "pending" after the code's end.
        if (Reloj::now() > caduca + intervalo) {
          throw ErrorOAuth(FalloOAuth::CodigoCaducado,
                           "el código de inicio de sesión caducó antes de que usted lo confirmara; vuelva a "
                           "intentarlo y escriba el código nuevo.");
        }
        continue;
      }
    }
    // Reached with a 200 and with any error other than the two above, so tokensDe receives the
    // final answer, good or bad.
    return oauth::tokensDe(t, {codigoEquipo});
  }
}

}  // namespace telvio

#include "OAuth2.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include "AlmacenToken.h"
#include "PeticionOAuth.h"

namespace telvio {

namespace {

constexpr const char* kTenantPorOmision = "organizations";
// An access token with less left than this is renewed first: a mail dialogue
// that starts with it must not see it expire halfway.
constexpr auto kMargenCaducidad = std::chrono::minutes(1);

QString enumera(const QStringList& nombres) {
  if (nombres.size() < 2) return nombres.join("");
  return QStringList(nombres.begin(), nombres.end() - 1).join(", ") + " y " + nombres.back();
}

QString conMayuscula(QString frase) {
  if (!frase.isEmpty()) frase[0] = frase[0].toUpper();
  return frase;
}

// The settings of one section, every problem gathered so one message names them all.
class LectorCuenta {
 public:
  explicit LectorCuenta(const QSettings& s) : s_(s) {}

  QString valor(const char* clave) const {
    const QVariant v = s_.value(clave);
    // A value with commas comes back as a list; none of these keys has commas,
    // but the check below then shows the value as written.
    const QString texto = v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString();
    return texto.trimmed();
  }

  QString obligatorio(const char* clave) {
    const QString v = valor(clave);
    if (v.isEmpty()) faltan_ << clave;
    return v;
  }

  void erroneo(const char* clave, const QString& motivo) {
    erroneos_ << QString("el ajuste %1 %2").arg(clave, motivo);
  }

  // An https:// address with a host and no blanks.
  std::string direccion(const char* clave, bool exigida) {
    const QString v = exigida ? obligatorio(clave) : valor(clave);
    if (v.isEmpty()) return {};
    const QUrl url(v, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() ||
        v.contains(QRegularExpression("\\s"))) {
      erroneo(clave,
              QString("no admite «%1»: escriba la dirección completa, que empieza por https://").arg(v));
      return {};
    }
    return v.toStdString();
  }

  void termina() const {
    QStringList frases;
    const QString seccion = s_.group();
    const QString donde = QString("en la sección [%1] del archivo %2").arg(seccion, s_.fileName());
    if (!faltan_.isEmpty()) {
      frases << (faltan_.size() == 1
                     ? QString("falta el ajuste %1. Escríbalo %2.").arg(faltan_.front(), donde)
                     : QString("faltan los ajustes %1. Escríbalos %2.").arg(enumera(faltan_), donde));
    }
    if (!erroneos_.isEmpty()) {
      frases << QString("%1. %2 %3.")
                    .arg(erroneos_.join("; "), erroneos_.size() == 1 ? "Corríjalo" : "Corríjalos", donde);
    }
    if (frases.isEmpty()) return;
    for (qsizetype i = 1; i < frases.size(); ++i) frases[i] = conMayuscula(frases[i]);
    throw ErrorOAuth(FalloOAuth::Ajustes, frases.join(' ').toStdString());
  }

 private:
  const QSettings& s_;
  QStringList faltan_;
  QStringList erroneos_;
};

// Letters, digits and the few signs client ids and tenant names use: nothing
// that could change the shape of an address or a form.
bool esNombreLlano(const QString& v) {
  static const QRegularExpression llano("^[A-Za-z0-9._~-]+$");
  return llano.match(v).hasMatch();
}

}  // namespace

CuentaOAuth leeCuentaOAuth(const QSettings& ajustes, ServicioOAuth servicio) {
  LectorCuenta l(ajustes);
  CuentaOAuth c;
  const QString proveedor = l.obligatorio("Proveedor").toLower();
  if (proveedor == "microsoft") {
    c.proveedor = ProveedorOAuth::Microsoft;
  } else if (proveedor == "google") {
    c.proveedor = ProveedorOAuth::Google;
  } else if (proveedor == "otro") {
    c.proveedor = ProveedorOAuth::Otro;
  } else if (!proveedor.isEmpty()) {
    l.erroneo("Proveedor",
              QString("no admite «%1»: escriba microsoft, google u otro").arg(l.valor("Proveedor")));
  }
  const QString clientId = l.obligatorio("ClientId");
  if (!clientId.isEmpty() && !esNombreLlano(clientId)) {
    l.erroneo("ClientId",
              QString("no admite «%1»: escriba el identificador de la aplicación tal como lo da el "
                      "proveedor, sin espacios")
                  .arg(clientId));
  }
  c.clientId = clientId.toStdString();
  c.ficheroCa = l.valor("CaFile").toStdString();

  switch (c.proveedor) {
    case ProveedorOAuth::Microsoft: {
      QString tenant = l.valor("Tenant");
      if (tenant.isEmpty()) tenant = kTenantPorOmision;
      if (!esNombreLlano(tenant)) {
        l.erroneo("Tenant",
                  QString("no admite «%1»: escriba el dominio del centro (centro.onmicrosoft.com), el "
                          "identificador del inquilino u organizations")
                      .arg(tenant));
      }
      c.tenant = tenant.toStdString();
      const std::string base = "https://login.microsoftonline.com/" + c.tenant + "/oauth2/v2.0/";
      c.autorizacion = base + "authorize";
      c.token = base + "token";
      c.dispositivo = base + "devicecode";
      c.ambito = servicio == ServicioOAuth::Imap ? kAmbitoMicrosoftImap : kAmbitoMicrosoftSmtp;
      break;
    }
    case ProveedorOAuth::Google:
      c.autorizacion = "https://accounts.google.com/o/oauth2/v2/auth";
      c.token = "https://oauth2.googleapis.com/token";
      // Google's device flow refuses the mail scope (invalid_scope): none here.
      c.ambito = kAmbitoGoogle;
      break;
    case ProveedorOAuth::Otro:
      c.autorizacion = l.direccion("Autorizacion", true);
      c.token = l.direccion("Token", true);
      c.dispositivo = l.direccion("Dispositivo", false);
      c.ambito = l.valor("Ambito").simplified().toStdString();
      break;
  }
  const QString flujo = l.valor("Flujo").toLower();
  if (flujo == "dispositivo") {
    c.flujo = FlujoOAuth::Dispositivo;
    // Google's device flow refuses the mail scope (invalid_scope).
    if (c.proveedor == ProveedorOAuth::Google) {
      l.erroneo("Flujo",
                "no admite «dispositivo» con Proveedor=google: Google no permite iniciar sesión en "
                "el correo con un código; quite el ajuste para iniciar sesión en el navegador");
    } else if (c.proveedor == ProveedorOAuth::Otro && c.dispositivo.empty() && !c.token.empty()) {
      l.erroneo("Flujo",
                "es «dispositivo», pero falta el ajuste Dispositivo con la dirección del proveedor "
                "para ese inicio de sesión");
    }
  } else if (!flujo.isEmpty() && flujo != "navegador") {
    l.erroneo("Flujo", QString("no admite «%1»: escriba navegador o dispositivo").arg(l.valor("Flujo")));
  }
  l.termina();
  return c;
}

TokensOAuth renuevaTokens(const CuentaOAuth& cuenta, const std::string& renovacion,
                          const std::atomic<bool>& cancelado) {
  oauth::Campos campos{
      {"grant_type", "refresh_token"}, {"refresh_token", renovacion}, {"client_id", cuenta.clientId}};
  // Microsoft wants the scope again at each refresh. Elsewhere it is left out,
  // which means the scope granted (RFC 6749, 6): a provider may have granted
  // less than was asked for (no offline_access among the scopes), and asking
  // again for all of it is then refused as invalid_scope.
  if (cuenta.proveedor == ProveedorOAuth::Microsoft) campos.push_back({"scope", cuenta.ambito});
  const auto respuesta = oauth::enviaFormulario(cuenta, cuenta.token, campos, cancelado);
  return oauth::tokensDe(respuesta, {renovacion});
}

SesionOAuth::SesionOAuth(CuentaOAuth cuenta, AlmacenToken almacen)
    : cuenta_(std::move(cuenta)), almacen_(std::move(almacen)) {}

std::string SesionOAuth::tokenAcceso(const std::atomic<bool>& cancelado) {
  if (!acceso_.acceso.empty() && acceso_.caduca - std::chrono::system_clock::now() > kMargenCaducidad) {
    return acceso_.acceso;
  }
  const std::optional<std::string> guardado = almacen_.lee();
  if (!guardado) {
    throw ErrorOAuth(FalloOAuth::SesionCaducada,
                     "Telvio aún no tiene permiso para usar esta cuenta: inicie sesión con el proveedor.");
  }
  TokensOAuth nuevos = renuevaTokens(cuenta_, *guardado, cancelado);
  if (!nuevos.renovacion.empty() && nuevos.renovacion != *guardado) almacen_.guarda(nuevos.renovacion);
  nuevos.renovacion.clear();
  acceso_ = std::move(nuevos);
  return acceso_.acceso;
}

void SesionOAuth::guardaInicio(const TokensOAuth& tokens) {
  if (!tokens.renovacion.empty()) almacen_.guarda(tokens.renovacion);
  acceso_ = tokens;
  acceso_.renovacion.clear();
}

std::string respuestaXoauth2(const std::string& usuario, const std::string& token) {
  const std::string texto = "user=" + usuario + "\x01" + "auth=Bearer " + token + "\x01\x01";
  return QByteArray::fromStdString(texto).toBase64().toStdString();
}

std::string respuestaOauthbearer(const std::string& usuario, const std::string& host, int puerto,
                                 const std::string& token) {
  // RFC 5801's saslname: ',' and '=' of the authorization identity escaped.
  std::string identidad;
  for (char c : usuario) {
    if (c == ',')
      identidad += "=2C";
    else if (c == '=')
      identidad += "=3D";
    else
      identidad += c;
  }
  const std::string texto = "n,a=" + identidad + ",\x01" + "host=" + host + "\x01" +
                            "port=" + std::to_string(puerto) + "\x01" + "auth=Bearer " + token + "\x01\x01";
  return QByteArray::fromStdString(texto).toBase64().toStdString();
}

}  // namespace telvio

/*
 * Encodes form fields, posts them to the OAuth provider and turns the answer into tokens or into
 * an ErrorOAuth worded for the teacher. enviaFormulario blocks on one libcurl transfer whose two
 * callbacks share a Recepcion, and returns a RespuestaHttps that tokensDe can take: it reads the
 * tokens, or sorts the provider's error code into a FalloOAuth. Provider words pass through
 * quitaSecretos before they join a message. aleatorio and retoS256 make the values a sign-in
 * needs, and no state is kept between calls.
 */
#include "PeticionOAuth.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <cstring>
#include <memory>

namespace telvio::oauth {

namespace {

constexpr const char* kOculto = "********";
constexpr long kMaxCuerpo = 1 << 20;  // a token answer is a few kilobytes

// As unique_ptr deleters, these free the handle and the header list on every way out of
// enviaFormulario, the throws included.
struct BorraEasy {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct BorraLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Lives on the stack of enviaFormulario for the length of the transfer. `cancelado` must be set
// before the transfer starts, because alProgresar reads through it without a null check.
struct Recepcion {
  std::string cuerpo;
  const std::atomic<bool>* cancelado = nullptr;
  bool demasiado = false;
};

std::size_t alRecibir(char* datos, std::size_t, std::size_t largo, void* yo) {
  auto* r = static_cast<Recepcion*>(yo);
  // Checked before appending, so the body held in memory never passes 1 MiB (1 << 20 bytes),
  // whatever the server sends.
  if (r->cuerpo.size() + largo > kMaxCuerpo) {
    r->demasiado = true;
    // Taking fewer bytes than were handed over makes libcurl abort with a write error; `demasiado`
    // lets enviaFormulario give the real reason.
    return 0;
  }
  r->cuerpo.append(datos, largo);
  return largo;
}

// A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which enviaFormulario turns
// into Cancelado.
int alProgresar(void* yo, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Recepcion*>(yo)->cancelado->load() ? 1 : 0;
}

std::string hostDe(const std::string& url) { return QUrl(QString::fromStdString(url)).host().toStdString(); }

// The cause of a failed request in the teacher's words.
std::string explicaConexion(CURLcode codigo, const std::string& host) {
  switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no se encuentra el servidor " + host +
             " del proveedor de inicio de sesión; compruebe la conexión a Internet";
    case CURLE_COULDNT_CONNECT:
      return "el servidor " + host + " del proveedor de inicio de sesión no acepta la conexión";
    case CURLE_OPERATION_TIMEDOUT:
      return "el servidor " + host +
             " del proveedor de inicio de sesión no respondió a tiempo; compruebe la conexión a Internet e "
             "inténtelo de nuevo";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "el certificado del servidor " + host +
             " del proveedor de inicio de sesión no es de confianza o no es de ese nombre; si el centro usa "
             "una autoridad propia, escriba su certificado en el ajuste CaFile";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "la dirección del proveedor de inicio de sesión no empieza por https://";
    // The other codes share a general sentence; enviaFormulario adds libcurl's own words in
    // parentheses and the final full stop.
    default:
      return "no se pudo hablar con el servidor " + host + " del proveedor de inicio de sesión";
  }
}

}  // namespace

// An empty secret is skipped because find would match it at every position. The search resumes
// after the mask just written, so the loop ends even if a secret occurs within the mask itself.
std::string quitaSecretos(std::string texto, const std::vector<std::string>& secretos) {
  for (const std::string& s : secretos) {
    if (s.empty()) continue;
    for (const std::string& forma : {s, codificaUrl(s)}) {
      for (std::size_t p = texto.find(forma); p != std::string::npos;
           p = texto.find(forma, p + std::strlen(kOculto))) {
        texto.replace(p, forma.size(), kOculto);
      }
    }
  }
  return texto;
}

// Encodes the UTF-8 bytes and leaves only the unreserved characters as they are: "a b&c" becomes
// "a%20b%26c", with %20 and not '+' for a blank.
std::string codificaUrl(const std::string& valor) {
  return QUrl::toPercentEncoding(QString::fromStdString(valor)).toStdString();
}

std::string aleatorio(int caracteres) {
  // 26 + 26 + 10 + 4 = 66 characters, the bound given to the generator below, which yields 0 to
  // 65. Change both together, or some characters are never drawn or the index runs past the set.
  static constexpr char kNoReservados[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  std::string r;
  r.reserve(caracteres);
  // QRandomGenerator::system() draws from the operating system's generator.
  for (int i = 0; i < caracteres; ++i) r += kNoReservados[QRandomGenerator::system()->bounded(66)];
  return r;
}

// The 32 bytes of the SHA-256 digest give 44 base64 characters, the last a '='; without that
// padding the challenge has 43, all usable in a URL.
std::string retoS256(const std::string& verificador) {
  const QByteArray resumen =
      QCryptographicHash::hash(QByteArray::fromStdString(verificador), QCryptographicHash::Sha256);
  return resumen.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

RespuestaHttps enviaFormulario(const CuentaOAuth& cuenta, const std::string& url, const Campos& campos,
                               const std::atomic<bool>& cancelado) {
  std::unique_ptr<CURL, BorraEasy> easy(curl_easy_init());
  if (!easy)
    throw ErrorOAuth(FalloOAuth::Conexion, "no hay memoria para hablar con el proveedor de inicio de sesión");
  std::string cuerpo;
  for (const auto& [clave, valor] : campos) {
    // The separator goes before every pair but the first: "a=1&b=2". Names are encoded as well as
    // values, so an '&' or '=' inside either cannot split a field.
    if (!cuerpo.empty()) cuerpo += '&';
    cuerpo += codificaUrl(clave) + "=" + codificaUrl(valor);
  }
  std::unique_ptr<curl_slist, BorraLista> cabeceras(curl_slist_append(nullptr, "Accept: application/json"));
  Recepcion recepcion;
  recepcion.cancelado = &cancelado;
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  bool ok = true;
  // Keeps the first refusal: once an option fails, `ok` stays false and the request is not sent. A
  // libcurl lacking one of these options therefore cannot go ahead without it.
  auto pon = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
  pon(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
  pon(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
  pon(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
  pon(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  pon(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!cuenta.ficheroCa.empty()) {
    // The school's own bundle replaces the system's store, as for its mail server.
    pon(curl_easy_setopt(h, CURLOPT_CAINFO, cuenta.ficheroCa.c_str()));
    // Clears the default certificate directory too; otherwise its authorities could still be
    // accepted beside those of the bundle.
    pon(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
  }
  pon(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(cuerpo.size())));
  // libcurl keeps this pointer and does not copy the form, so `cuerpo` must stay alive and
  // unchanged until the transfer ends.
  pon(curl_easy_setopt(h, CURLOPT_POSTFIELDS, cuerpo.c_str()));
  pon(curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabeceras.get()));
  pon(curl_easy_setopt(h, CURLOPT_USERAGENT, "Telvio"));
  pon(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, alRecibir));
  pon(curl_easy_setopt(h, CURLOPT_WRITEDATA, &recepcion));
  // Progress is off by default, and alProgresar would then never be called and a cancel would go
  // unnoticed.
  pon(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  pon(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, alProgresar));
  pon(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &recepcion));
  pon(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(cuenta.msConexion)));
  pon(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(cuenta.msTotal)));
  // Keeps libcurl from using signals for its time limits, which is unsuitable in a process with
  // several threads.
  pon(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  if (!ok)
    throw ErrorOAuth(FalloOAuth::Conexion,
                     "esta versión de libcurl no admite lo que Telvio necesita para hablar con el proveedor "
                     "de inicio de sesión");

  const CURLcode codigo = curl_easy_perform(h);
  // Tested before the general failure, so that a cancel is not reported to the teacher as a
  // connection problem.
  if (codigo == CURLE_ABORTED_BY_CALLBACK && cancelado.load()) {
    throw ErrorOAuth(FalloOAuth::Cancelado, "se canceló el inicio de sesión.");
  }
  if (codigo != CURLE_OK) {
    // libcurl does not fill its buffer for every failure; the generic text of the code stands in
    // when it is empty.
    std::string palabras = error[0] ? error : curl_easy_strerror(codigo);
    if (recepcion.demasiado) palabras = "respuesta demasiado larga";
    throw ErrorOAuth(FalloOAuth::Conexion, explicaConexion(codigo, hostDe(url)) + " (" + palabras + ").");
  }
  RespuestaHttps r;
  // A 4xx or 5xx status also arrives here, since libcurl counts it as a completed transfer; its
  // body may hold the error code that tokensDe looks for.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.estado);
  r.cuerpo = std::move(recepcion.cuerpo);
  return r;
}

// A body that is not a JSON object parses to an empty one, and a missing or non-string member
// reads as "", so nothing throws here.
ErrorProveedor errorDe(const RespuestaHttps& respuesta) {
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(respuesta.cuerpo)).object();
  return {o.value("error").toString().toStdString(), o.value("error_description").toString().toStdString()};
}

// With both parts the result is like " (invalid_grant: text)"; with neither it is empty, so the
// caller's sentence simply closes with its full stop.
std::string palabrasDelProveedor(const ErrorProveedor& error, const std::vector<std::string>& secretos) {
  std::string palabras = error.codigo;
  if (!error.descripcion.empty()) palabras += (palabras.empty() ? "" : ": ") + error.descripcion;
  if (palabras.empty()) return {};
  return " (" + quitaSecretos(palabras, secretos) + ")";
}

TokensOAuth tokensDe(const RespuestaHttps& respuesta, const std::vector<std::string>& secretos) {
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(respuesta.cuerpo)).object();
  // A 200 without a string access_token is not taken as success; it falls through to the error
  // branches below.
  if (respuesta.estado == 200 && o.value("access_token").isString()) {
    TokensOAuth t;
    t.acceso = o.value("access_token").toString().toStdString();
    t.renovacion = o.value("refresh_token").toString().toStdString();
    // Without expires_in, an hour, as Microsoft's and Google's tokens last.
    const qint64 segundos = o.value("expires_in").toInteger(3600);
    // Counted from the moment the answer is read: an expires_in of 3600 gives an expiry one hour
    // from now.
    t.caduca = std::chrono::system_clock::now() + std::chrono::seconds(segundos);
    return t;
  }
  const ErrorProveedor e = errorDe(respuesta);
  const std::string palabras = palabrasDelProveedor(e, secretos);
  if (e.codigo == "invalid_grant") {
    throw ErrorOAuth(
        FalloOAuth::SesionCaducada,
        "el proveedor ya no acepta el permiso que usted dio a Telvio (caducó, se retiró o cambió "
        "la contraseña de la cuenta): inicie sesión de nuevo" +
            palabras + ".");
  }
  if (e.codigo == "access_denied") {
    throw ErrorOAuth(FalloOAuth::Denegado,
                     "no se dio permiso a Telvio en la página del proveedor; sin él Telvio no puede usar la "
                     "cuenta" +
                         palabras + ".");
  }
  if (e.codigo == "expired_token") {
    throw ErrorOAuth(FalloOAuth::CodigoCaducado,
                     "el código de inicio de sesión caducó antes de que usted lo confirmara; vuelva a "
                     "intentarlo y escriba el código nuevo" +
                         palabras + ".");
  }
  // Without an error code the provider's words are left out and only the HTTP status is shown, for
  // instance when a proxy answers with an HTML page.
  if (e.codigo.empty()) {
    throw ErrorOAuth(FalloOAuth::Rechazo,
                     "el proveedor de inicio de sesión respondió de un modo que Telvio no "
                     "entiende (estado HTTP " +
                         std::to_string(respuesta.estado) + ").");
  }
  // Every other code ends here, authorization_pending and slow_down of the device flow included; a
  // caller that polls must look at errorDe first if it means to go on waiting.
  throw ErrorOAuth(FalloOAuth::Rechazo,
                   "el proveedor de inicio de sesión rechazó la petición de Telvio; "
                   "revise los ajustes ClientId y Proveedor" +
                       palabras + ".");
}

}  // namespace telvio::oauth

#include "TransferenciaCurl.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstring>

#include "ComposicionCorreo.h"

namespace telvio {

namespace {

constexpr const char* kOculto = "********";
constexpr int kMsEsperaSondeo = 1000;    // wait of one poll; despierta() cuts it short
constexpr int kAlertaVersionTls = 70;    // TLS alert protocol_version (RFC 8446, 6.2)
constexpr int kUltimoTipoRegistro = 24;  // heartbeat, the highest TLS record content type

int indiceExTls() {
  static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return indice;
}

bool esVerbo(std::string_view palabra) {
  if (palabra.empty() || palabra.size() > 12) return false;
  for (char c : palabra) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace

std::string ocultaSecreto(std::string texto, const std::string& password) {
  if (password.empty()) return texto;
  for (const std::string& secreto : {password, base64(password)}) {
    for (std::size_t p = texto.find(secreto); p != std::string::npos;
         p = texto.find(secreto, p + std::strlen(kOculto))) {
      texto.replace(p, secreto.size(), kOculto);
    }
  }
  return texto;
}

Causa causaDe(const Fallo& f) {
  const int clase = f.codigoRespuesta / 100;
  if (f.autenticacionPedida) return Causa::AutenticacionPedida;
  // Whatever the request, a 4xx reply is the server's "not now": nothing it
  // answered so was taken, the message after its final dot included.
  if (clase == 4) return Causa::ServidorOcupado;
  switch (f.codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return Causa::ServidorDesconocido;
    case CURLE_COULDNT_CONNECT:
      return Causa::ConexionRechazada;
    case CURLE_OPERATION_TIMEDOUT:
      return Causa::SinRespuesta;
    case CURLE_LOGIN_DENIED:
      if (f.sinMecanismo) return Causa::SinMecanismo;
      return Causa::AccesoDenegado;
    case CURLE_ABORTED_BY_CALLBACK:
      return f.sinMecanismo ? Causa::SinMecanismo : Causa::Otra;
    case CURLE_PEER_FAILED_VERIFICATION:
      return f.verificacionTls != X509_V_OK ? Causa::CertificadoNoFiable : Causa::CertificadoOtroNombre;
    case CURLE_SSL_CONNECT_ERROR:
      if (f.respuestaSinTls) return Causa::PuertoSinTls;
      // No alert either way: the server (or something on the way) hung up
      // before the handshake was done.
      if (f.alertaTls == -1) return Causa::CortadaAlCifrar;
      return f.alertaTls == kAlertaVersionTls ? Causa::TlsAntiguo : Causa::Otra;
    case CURLE_USE_SSL_FAILED:
      return Causa::SinStarttls;
    case CURLE_SEND_ERROR:
      if (f.codigoRespuesta == 0) return Causa::ConexionCortada;
      return (f.peticion == Peticion::Destinatario && clase == 5) ? Causa::DestinatarioRechazado
                                                                  : Causa::Otra;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return Causa::ConexionCortada;
    default:
      return Causa::Otra;
  }
}

bool TransferenciaCurl::iniciaLibcurl() {
  static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return iniciado;
}

TransferenciaCurl::TransferenciaCurl(ConexionCurl conexion, const std::atomic<bool>& cancelado)
    : conexion_(std::move(conexion)), cancelado_(cancelado) {}

TransferenciaCurl::~TransferenciaCurl() {
  if (multi_ && easy_) curl_multi_remove_handle(multi_.get(), easy_.get());
  easy_.reset();
  multi_.reset();
}

std::string TransferenciaCurl::sinSecretos(std::string texto) const {
  return ocultaSecreto(ocultaSecreto(std::move(texto), conexion_.password), conexion_.token);
}

bool TransferenciaCurl::ponToken(std::string token) {
  conexion_.token = std::move(token);
  return easy_ && curl_easy_setopt(easy_.get(), CURLOPT_XOAUTH2_BEARER, conexion_.token.c_str()) == CURLE_OK;
}

void TransferenciaCurl::lineaServidor(std::string_view linea) {
  std::string texto = sinSecretos(std::string(linea));
  alLineaServidor(texto);
  if (avisoServidor) avisoServidor(texto);
}

void TransferenciaCurl::lineaTls(const std::string& texto) {
  if (avisoTls) avisoTls(sinSecretos(texto));
}

int TransferenciaCurl::alDepurar(CURL*, curl_infotype tipo, char* datos, std::size_t largo, void* yo) {
  auto* t = static_cast<TransferenciaCurl*>(yo);
  std::string_view resto(datos, largo);
  if (tipo == CURLINFO_HEADER_OUT) {
    // The client's lines hold the encoded user name and password of the
    // sign-in: only their command word is looked at, nothing is kept.
    const std::string_view verbo = resto.substr(0, resto.find_first_of(" \r\n"));
    if (esVerbo(verbo)) t->alOrdenCliente(verbo);
    return 0;
  }
  if (tipo != CURLINFO_HEADER_IN) return 0;
  while (!resto.empty()) {
    const std::size_t fin = std::min(resto.find('\n'), resto.size());
    std::string_view linea = resto.substr(0, fin);
    while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\n')) linea.remove_suffix(1);
    if (!linea.empty()) t->lineaServidor(linea);
    resto.remove_prefix(std::min(fin + 1, resto.size()));
  }
  return 0;
}

int TransferenciaCurl::alProgresar(void* yo, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TransferenciaCurl*>(yo);
  if (!t->cancelacionVigente()) return 0;
  t->cancelada_ = true;
  return 1;
}

int TransferenciaCurl::alPedir(void* yo, char*, char*, int, int) {
  auto* t = static_cast<TransferenciaCurl*>(yo);
  if (t->puedePedir()) return CURL_PREREQFUNC_OK;
  t->detenidaAntesDePedir_ = true;
  return CURL_PREREQFUNC_ABORT;
}

void TransferenciaCurl::alInformarTls(const ::ssl_st* ssl, int donde, int valor) {
  auto* t = static_cast<TransferenciaCurl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), indiceExTls()));
  if (!t) return;
  // OpenSSL's verdict on the chain, as it stands at each step; libcurl checks
  // the host name only after a handshake whose chain passed, and
  // CURLINFO_SSL_VERIFYRESULT does not tell the two apart.
  if (donde & (SSL_CB_EXIT | SSL_CB_HANDSHAKE_DONE)) t->verificacionTls_ = SSL_get_verify_result(ssl);
  if (donde & SSL_CB_ALERT) {
    t->alertaTls_ = valor & 0xFF;
    t->lineaTls(std::string("SSL alert ") + ((donde & SSL_CB_READ) ? "read" : "write") + ": " +
                SSL_alert_type_string_long(valor) + ": " + SSL_alert_desc_string_long(valor));
  } else if (donde & SSL_CB_HANDSHAKE_DONE) {
    t->lineaTls(std::string("SSL handshake done: ") + SSL_get_version(ssl) + ", " + SSL_get_cipher_name(ssl));
  } else if (donde & SSL_CB_LOOP) {
    t->lineaTls(std::string("SSL_connect: ") + SSL_state_string_long(ssl));
  } else if ((donde & SSL_CB_EXIT) && valor == 0) {
    t->lineaTls(std::string("SSL_connect: failed in ") + SSL_state_string_long(ssl));
  }
}

void TransferenciaCurl::alMensajeTls(int escrito, int, int tipo, const void* datos, std::size_t largo,
                                     ::ssl_st*, void* yo) {
  auto* t = static_cast<TransferenciaCurl*>(yo);
  if (escrito || tipo != SSL3_RT_HEADER || largo < 3 || t->registroVisto_) return;
  t->registroVisto_ = true;
  // A TLS record begins with its content type (20 to 24) and major version 3.
  // A port that speaks plain text first answers with its greeting ("220 ..."),
  // which OpenSSL then calls a "wrong version number".
  const auto* b = static_cast<const unsigned char*>(datos);
  t->respuestaSinTls_ = b[0] < SSL3_RT_CHANGE_CIPHER_SPEC || b[0] > kUltimoTipoRegistro || b[1] != 3;
}

CURLcode TransferenciaCurl::alCrearContexto(CURL*, void* contexto, void* yo) {
  auto* ctx = static_cast<SSL_CTX*>(contexto);
  // The context lives as long as the connection; the callback finds this
  // object through it, and this object outlives both.
  SSL_CTX_set_ex_data(ctx, indiceExTls(), yo);
  SSL_CTX_set_info_callback(ctx, alInformarTls);
  // In place of libcurl's trace of the TLS records, which we do not show.
  SSL_CTX_set_msg_callback(ctx, alMensajeTls);
  SSL_CTX_set_msg_callback_arg(ctx, yo);
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  return CURLE_OK;
}

bool TransferenciaCurl::prepara() {
  multi_.reset(curl_multi_init());
  easy_.reset(curl_easy_init());
  if (!multi_ || !easy_) return false;

  const std::string url = conexion_.esquema + "://" + conexion_.host + ":" +
                          std::to_string(conexion_.puerto) + "/" + conexion_.ruta;
  CURL* h = easy_.get();
  bool ok = true;
  auto pon = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
  pon(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_));
  pon(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
  pon(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, conexion_.esquema.c_str()));
  pon(curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)));
  pon(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!conexion_.ficheroCa.empty()) {
    // The school's own bundle replaces the system's store.
    pon(curl_easy_setopt(h, CURLOPT_CAINFO, conexion_.ficheroCa.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
  }
  pon(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, alCrearContexto));
  pon(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, this));
  // Without a user name there is no sign-in: libcurl takes even an empty one
  // as an account and signs in with it wherever the server offers AUTH.
  if (!conexion_.usuario.empty()) {
    pon(curl_easy_setopt(h, CURLOPT_USERNAME, conexion_.usuario.c_str()));
    // A token goes by CURLOPT_XOAUTH2_BEARER alone: CURLOPT_HTTPAUTH with
    // CURLAUTH_BEARER would make this libcurl send OAUTHBEARER whatever
    // CURLOPT_LOGIN_OPTIONS asks for.
    if (conexion_.token.empty()) {
      pon(curl_easy_setopt(h, CURLOPT_PASSWORD, conexion_.password.c_str()));
    } else {
      pon(curl_easy_setopt(h, CURLOPT_XOAUTH2_BEARER, conexion_.token.c_str()));
    }
  }
  if (!conexion_.opcionesLogin.empty()) {
    pon(curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, conexion_.opcionesLogin.c_str()));
  }
  pon(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L));
  pon(curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, alDepurar));
  pon(curl_easy_setopt(h, CURLOPT_DEBUGDATA, this));
  pon(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  pon(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, alProgresar));
  pon(curl_easy_setopt(h, CURLOPT_XFERINFODATA, this));
  pon(curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, alPedir));
  pon(curl_easy_setopt(h, CURLOPT_PREREQDATA, this));
  pon(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(conexion_.msConexion)));
  pon(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(conexion_.msTotal)));
  // Also bounds the wait for the goodbye, which the overall limit does not cover.
  pon(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                       static_cast<long>((conexion_.msTotal + 999) / 1000)));
  if (conexion_.soloConexion) {
    pon(curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L));
  } else {
    // Close at the end of every attempt; nothing is kept for later.
    pon(curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L));
  }
  pon(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  return ok;
}

CURLcode TransferenciaCurl::ejecuta() {
  error_[0] = '\0';
  ultimoRechazo_.clear();
  cancelada_ = false;
  detenidaAntesDePedir_ = false;
  sinVueltaAtras_ = false;
  alertaTls_ = -1;
  verificacionTls_ = X509_V_OK;
  registroVisto_ = false;
  respuestaSinTls_ = false;
  empieza();
  if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode resultado = CURLE_ABORTED_BY_CALLBACK;
  while (true) {
    if (cancelacionVigente()) {
      cancelada_ = true;
      break;
    }
    int activas = 1;
    if (curl_multi_perform(multi_.get(), &activas) != CURLM_OK) {
      resultado = CURLE_FAILED_INIT;
      break;
    }
    if (activas == 0) {
      int quedan = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_.get(), &quedan)) {
        if (m->msg == CURLMSG_DONE) resultado = m->data.result;
      }
      break;
    }
    curl_multi_poll(multi_.get(), nullptr, 0, kMsEsperaSondeo, nullptr);
  }
  // The cancel of a transfer that ended anyway does not count.
  if (resultado != CURLE_ABORTED_BY_CALLBACK || detenidaAntesDePedir_) cancelada_ = false;
  // A connect-only connection lives as long as the handle stays in the multi
  // handle: removing it closes the connection.
  if (conexion_.soloConexion && resultado == CURLE_OK) return resultado;
  // Ends the dialogue (the protocol's goodbye after a sound one) and closes.
  curl_multi_remove_handle(multi_.get(), easy_.get());
  return resultado;
}

void TransferenciaCurl::despierta() {
  if (multi_) curl_multi_wakeup(multi_.get());
}

Fallo TransferenciaCurl::fallo(CURLcode codigo) const {
  Fallo f;
  f.codigo = codigo;
  f.alertaTls = alertaTls_;
  f.respuestaSinTls = respuestaSinTls_;
  f.datosEntregados = sinVueltaAtras_;
  f.verificacionTls = verificacionTls_;
  // The server's refusal says more in its own words ("RCPT failed: 550"
  // alone does not tell why); libcurl leaves its buffer empty on some.
  std::string detalle = error_;
  if (detalle.empty()) {
    detalle = ultimoRechazo_;
  } else if (!ultimoRechazo_.empty() && detalle.find(ultimoRechazo_) == std::string::npos) {
    detalle += "; " + ultimoRechazo_;
  }
  if (detalle.empty() && !detenidaAntesDePedir_) detalle = curl_easy_strerror(codigo);
  f.original = sinSecretos(detalle);
  f.conToken = !conexion_.token.empty();
  completaFallo(f);
  return f;
}

}  // namespace telvio

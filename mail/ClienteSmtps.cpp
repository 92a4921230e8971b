#include "ClienteSmtps.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <cstring>
#include <ctime>
#include <string_view>

#include "ComposicionCorreo.h"
#include "ResultadosCsv.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kNoEnviado = "No se pudo enviar el correo: ";
constexpr const char* kCancelado = "Envío cancelado: los resultados no se han enviado.";
constexpr const char* kOculto = "********";
constexpr int kMsEsperaSondeo = 1000;  // wait of one poll; cancela() wakes it up early

struct BorraEasy {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct BorraMulti {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct BorraLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

[[noreturn]] void fallaUtf8(const std::string& texto) { throw ErrorCorreo(utf8ACp1252(texto)); }

void iniciaCurl() {
  // Once, from the first client made, before any worker thread exists.
  static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!iniciado) fallaUtf8(std::string(kNoEnviado) + "no se pudo iniciar libcurl.");
}

// The name we greet the server with: this machine's, when it is a plain host name.
std::string nombreEquipo() {
  char nombre[256] = {};
  if (gethostname(nombre, sizeof nombre - 1) != 0) return "localhost";
  const std::string_view n(nombre);
  if (n.empty()) return "localhost";
  for (char c : n) {
    const bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!valido) return "localhost";
  }
  return std::string(n);
}

// Settings from another source than the INI files get the same checks.
void compruebaAjustes(const AjustesCorreo& a) {
  auto mal = [](const char* clave) {
    fallaUtf8(std::string(kNoEnviado) + "el ajuste " + clave + " no es válido.");
  };
  if (a.host.empty() || a.host.find_first_of("/@:?#[] \r\n") != std::string::npos) mal("Host");
  if (a.puerto < 1 || a.puerto > 65535) mal("Port");
  if (a.usuario.empty() || tieneSaltoLinea(a.usuario)) mal("Username");
  if (a.password.empty() || tieneSaltoLinea(a.password)) mal("Password");
  if (!esDireccionSimple(a.remitente)) mal("From");
  if (a.destinatarios.empty()) mal("Recipients");
  for (const auto& d : a.destinatarios) {
    if (!esDireccionSimple(d)) mal("Recipients");
  }
  if (a.msConexion <= 0) mal("ConnectTimeout");
  if (a.msTotal <= 0) mal("Timeout");
}

int indiceExTls() {
  static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return indice;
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

// One attempt's libcurl handles and everything their callbacks write to. The
// handles are released first, in the destructor, while the rest still stands:
// OpenSSL reports the close of the connection through the TLS status callback.
struct ClienteSmtps::Transferencia {
  AjustesCorreo ajustes;
  ObservadorCorreo* observador = nullptr;
  std::atomic<bool>* cancelado = nullptr;
  std::string ultimaRespuesta;
  std::string ultimoRechazo;  // the last 4xx or 5xx reply line
  std::string datos;
  std::size_t enviados = 0;
  char error[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, BorraLista> destinatarios;
  std::unique_ptr<CURLM, BorraMulti> multi;
  std::unique_ptr<CURL, BorraEasy> easy;

  ~Transferencia() {
    if (multi && easy) curl_multi_remove_handle(multi.get(), easy.get());
    easy.reset();
    multi.reset();
  }

  void estadoSmtp(std::string_view linea) {
    std::string texto = ocultaSecreto(std::string(linea), ajustes.password);
    ultimaRespuesta = texto;
    if (texto.front() == '4' || texto.front() == '5') ultimoRechazo = texto;
    if (observador) observador->IdSMTP1Status(utf8ACp1252(texto));
  }

  void estadoTls(const std::string& texto) {
    if (observador) observador->IdSSLIOHandlerSocket1StatusInfo(
        utf8ACp1252(ocultaSecreto(texto, ajustes.password)));
  }

  static int alDepurar(CURL*, curl_infotype tipo, char* datos, std::size_t largo, void* usuario) {
    // Only the server's lines: CURLINFO_HEADER_OUT holds the client's, and with
    // them the encoded user name and password of AUTH LOGIN.
    if (tipo != CURLINFO_HEADER_IN) return 0;
    auto* t = static_cast<Transferencia*>(usuario);
    std::string_view resto(datos, largo);
    while (!resto.empty()) {
      const std::size_t fin = std::min(resto.find('\n'), resto.size());
      std::string_view linea = resto.substr(0, fin);
      while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\n')) linea.remove_suffix(1);
      if (!linea.empty()) t->estadoSmtp(linea);
      resto.remove_prefix(std::min(fin + 1, resto.size()));
    }
    return 0;
  }

  static std::size_t alLeer(char* destino, std::size_t tam, std::size_t n, void* usuario) {
    auto* t = static_cast<Transferencia*>(usuario);
    const std::size_t cuantos = std::min(tam * n, t->datos.size() - t->enviados);
    std::memcpy(destino, t->datos.data() + t->enviados, cuantos);
    t->enviados += cuantos;
    return cuantos;
  }

  static int alProgresar(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transferencia*>(usuario)->cancelado->load() ? 1 : 0;
  }

  static void alInformarTls(const SSL* ssl, int donde, int valor) {
    auto* t = static_cast<Transferencia*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), indiceExTls()));
    if (!t) return;
    if (donde & SSL_CB_ALERT) {
      t->estadoTls(std::string("SSL alert ") + ((donde & SSL_CB_READ) ? "read" : "write") + ": " +
                   SSL_alert_type_string_long(valor) + ": " + SSL_alert_desc_string_long(valor));
    } else if (donde & SSL_CB_HANDSHAKE_DONE) {
      t->estadoTls(std::string("SSL handshake done: ") + SSL_get_version(ssl) + ", " +
                   SSL_get_cipher_name(ssl));
    } else if (donde & SSL_CB_LOOP) {
      t->estadoTls(std::string("SSL_connect: ") + SSL_state_string_long(ssl));
    } else if ((donde & SSL_CB_EXIT) && valor == 0) {
      t->estadoTls(std::string("SSL_connect: failed in ") + SSL_state_string_long(ssl));
    }
  }

  static CURLcode alCrearContexto(CURL*, void* contexto, void* usuario) {
    auto* ctx = static_cast<SSL_CTX*>(contexto);
    // The context lives as long as the connection; the callback finds this
    // object through it, and this object outlives both.
    SSL_CTX_set_ex_data(ctx, indiceExTls(), usuario);
    SSL_CTX_set_info_callback(ctx, alInformarTls);
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    return CURLE_OK;
  }

  void prepara() {
    multi.reset(curl_multi_init());
    easy.reset(curl_easy_init());
    if (!multi || !easy) fallaUtf8(std::string(kNoEnviado) + "no hay memoria para la conexión.");

    for (const std::string& d : ajustes.destinatarios) {
      curl_slist* l = curl_slist_append(destinatarios.get(), ("<" + d + ">").c_str());
      if (!l) fallaUtf8(std::string(kNoEnviado) + "no hay memoria para la conexión.");
      destinatarios.release();
      destinatarios.reset(l);
    }

    const std::string url = "smtps://" + ajustes.host + ":" + std::to_string(ajustes.puerto) +
                            "/" + nombreEquipo();
    const std::string remitente = "<" + ajustes.remitente + ">";
    CURL* h = easy.get();
    bool ok = true;
    auto pon = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    pon(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
    pon(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtps"));
    pon(curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)));
    pon(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    pon(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!ajustes.ficheroCa.empty()) {
      // The school's own bundle replaces the system's store.
      pon(curl_easy_setopt(h, CURLOPT_CAINFO, ajustes.ficheroCa.c_str()));
      pon(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
    }
    pon(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, alCrearContexto));
    pon(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, this));
    pon(curl_easy_setopt(h, CURLOPT_USERNAME, ajustes.usuario.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_PASSWORD, ajustes.password.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN"));
    pon(curl_easy_setopt(h, CURLOPT_MAIL_FROM, remitente.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinatarios.get()));
    pon(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L));
    pon(curl_easy_setopt(h, CURLOPT_READFUNCTION, alLeer));
    pon(curl_easy_setopt(h, CURLOPT_READDATA, this));
    pon(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L));
    pon(curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, alDepurar));
    pon(curl_easy_setopt(h, CURLOPT_DEBUGDATA, this));
    pon(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    pon(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, alProgresar));
    pon(curl_easy_setopt(h, CURLOPT_XFERINFODATA, this));
    pon(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ajustes.msConexion)));
    pon(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(ajustes.msTotal)));
    // Also bounds the wait for the reply to QUIT, which the overall limit does not cover.
    pon(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>((ajustes.msTotal + 999) / 1000)));
    // QUIT and close at the end of every attempt; nothing is kept for later.
    pon(curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L));
    pon(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    if (!ok) fallaUtf8(std::string(kNoEnviado) + "esta versión de libcurl no admite SMTPS.");
  }

  // Runs the transfer to its end or to a cancellation; the result of libcurl.
  CURLcode ejecuta() {
    error[0] = '\0';
    ultimaRespuesta.clear();
    ultimoRechazo.clear();
    enviados = 0;
    curl_easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(datos.size()));
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode resultado = CURLE_ABORTED_BY_CALLBACK;
    int activas = 1;
    while (!cancelado->load()) {
      if (curl_multi_perform(multi.get(), &activas) != CURLM_OK) {
        resultado = CURLE_FAILED_INIT;
        break;
      }
      if (activas == 0) {
        int quedan = 0;
        while (CURLMsg* m = curl_multi_info_read(multi.get(), &quedan)) {
          if (m->msg == CURLMSG_DONE) resultado = m->data.result;
        }
        break;
      }
      curl_multi_poll(multi.get(), nullptr, 0, kMsEsperaSondeo, nullptr);
    }
    // Ends the dialogue: QUIT after a sound one, in any case the connection is closed.
    curl_multi_remove_handle(multi.get(), easy.get());
    return resultado;
  }

  std::string textoError(CURLcode codigo) const {
    std::string detalle = error;
    // A refusal of the server says more in its own words ("RCPT failed: 550"
    // alone does not tell why).
    if (detalle.empty()) {
      detalle = ultimoRechazo.empty() ? ultimaRespuesta : ultimoRechazo;
    } else if (!ultimoRechazo.empty() && detalle.find(ultimoRechazo) == std::string::npos) {
      detalle += " (" + ultimoRechazo + ")";
    }
    if (detalle.empty()) detalle = curl_easy_strerror(codigo);
    return ocultaSecreto(kNoEnviado + detalle, ajustes.password);
  }
};

ClienteSmtps::ClienteSmtps(FuenteAjustes fuente) : fuente_(std::move(fuente)) { iniciaCurl(); }

ClienteSmtps::~ClienteSmtps() { desconecta(); }

void ClienteSmtps::ponObservador(ObservadorCorreo* observador) {
  observador_ = observador;
  std::lock_guard<std::mutex> cerrojo(mutex_);
  if (transferencia_) transferencia_->observador = observador;
}

void ClienteSmtps::conecta() {
  desconecta();
  cancelado_ = false;
  auto t = std::make_unique<Transferencia>();
  t->ajustes = fuente_();
  compruebaAjustes(t->ajustes);
  t->observador = observador_;
  t->cancelado = &cancelado_;
  t->prepara();
  std::lock_guard<std::mutex> cerrojo(mutex_);
  transferencia_ = std::move(t);
}

void ClienteSmtps::envia(const MensajeCorreo& mensaje) {
  Transferencia* t = transferencia_.get();
  if (!t) fallaUtf8(std::string(kNoEnviado) + "no se ha preparado la conexión.");

  DatosMensaje d;
  d.remitente = t->ajustes.remitente;
  d.destinatarios = t->ajustes.destinatarios;
  const QDateTime ahora = QDateTime::currentDateTime();
  d.asunto = cp1252AUtf8(mensaje.asunto) +
             QLocale().toString(ahora, QLocale::ShortFormat).toStdString();
  d.cuerpo = cp1252AUtf8(mensaje.cuerpo);
  d.fecha = fechaCorreo(static_cast<std::time_t>(ahora.toSecsSinceEpoch()));
  d.idMensaje = nuevoIdMensaje(t->ajustes.remitente.substr(t->ajustes.remitente.rfind('@') + 1));
  if (t->ajustes.detalle && mensaje.estado) {
    const std::string fecha = ahora.toString("yyyy-MM-dd HH:mm:ss").toStdString();
    d.adjuntos.push_back({nombreAdjunto(mensaje.fichero, mensaje.estado->NombreAlumno),
                          "text/csv; charset=UTF-8",
                          csvResultados(*mensaje.estado, mensaje.fichero, fecha)});
  }
  mensaje_ = componeMensaje(d);
  t->datos = mensaje_;

  const CURLcode resultado = t->ejecuta();
  if (resultado == CURLE_OK) return;
  if (cancelado_ || resultado == CURLE_ABORTED_BY_CALLBACK) fallaUtf8(kCancelado);
  fallaUtf8(t->textoError(resultado));
}

void ClienteSmtps::desconecta() {
  std::unique_ptr<Transferencia> t;
  {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    t = std::move(transferencia_);
  }
  // Released outside the lock: the close may still report TLS status lines.
}

void ClienteSmtps::cancela() {
  cancelado_ = true;
  std::lock_guard<std::mutex> cerrojo(mutex_);
  if (transferencia_ && transferencia_->multi) curl_multi_wakeup(transferencia_->multi.get());
}

}  // namespace telvio

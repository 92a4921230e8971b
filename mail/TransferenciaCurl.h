#pragma once
// One libcurl transfer to a mail server over TLS, from the first byte or after
// STARTTLS, set up the same way for every protocol the program speaks (SMTPS or
// SMTP with STARTTLS for the results, IMAPS for the class report):
//  - TLS 1.2 or later and required: a server that does not offer STARTTLS
//    gets nothing after its greeting; the server's chain and host name are always verified,
//    against the school's CA bundle when the settings name one, otherwise
//    against the system's store;
//  - a connect time limit, an overall limit and a limit on each reply;
//  - the server's lines and the TLS steps reported as status lines, with the
//    password and its base64 form hidden, and never the client's own lines;
//  - a cancel flag that ends the transfer at once, up to the point the
//    protocol marks as past return (sinVueltaAtras);
//  - on request, only the connection and sign-in, the connection then kept
//    open for the protocol's own commands over easy() (curl_easy_send/recv);
//  - a failure turned into codes (Fallo) and from them into its cause
//    (causaDe); the words for the reader are the program's (explicaFallo).
//
// A protocol derives from it (or uses it as it is), sets its own options on
// easy() after prepara(), watches the lines through the hooks, and runs
// ejecuta() on a worker thread.

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct ssl_st;

namespace telvio {

// What every protocol needs to reach its server.
struct ConexionCurl {
  std::string esquema;  // "smtps", "imaps"; "smtp": STARTTLS, required
  std::string host;     // a plain host name or address (checked settings)
  int puerto = 0;
  std::string ruta;     // after "host:port/", already URL-escaped
  std::string usuario;  // empty: no sign-in at all
  std::string password;
  // An OAuth 2.0 access token (CURLOPT_XOAUTH2_BEARER), in place of the
  // password; a secret, hidden like it. ponToken() sets it later.
  std::string token;
  std::string opcionesLogin;  // CURLOPT_LOGIN_OPTIONS, e.g. "AUTH=LOGIN"; empty: none
  std::string ficheroCa;      // empty: the system's store
  int msConexion = 20000;
  int msTotal = 60000;
  // Connect and sign in only (CURLOPT_CONNECT_ONLY): a sound ejecuta leaves
  // the connection open, for curl_easy_send / curl_easy_recv on easy(), until
  // the transfer is destroyed.
  bool soloConexion = false;
};

// What the server refused, when the protocol can tell.
enum class Peticion { Otra, Acceso, Destinatario };

// A failed transfer as codes, so its cause never depends on the wording of
// libcurl or of the server.
struct Fallo {
  CURLcode codigo = CURLE_OK;
  int codigoRespuesta = 0;             // the server's refusal (SMTP 535, 550...); 0: none
  Peticion peticion = Peticion::Otra;  // the request that refusal answered
  bool sinMecanismo = false;           // the server does not offer the sign-in the settings need
  bool autenticacionPedida = false;    // the settings say no sign-in, and the server asks for one
  long verificacionTls = 0;            // X509 verify result; 0 (X509_V_OK): chain trusted
  int alertaTls = -1;                  // description of the last TLS alert; -1: none
  bool respuestaSinTls = false;        // the server answered the TLS handshake with no TLS record
  bool quizaTlsDirecto = false;        // STARTTLS was due and the server never said a word
  bool datosEntregados = false;        // the whole request was handed over before it failed
  bool conToken = false;               // the sign-in was with an OAuth 2.0 token, not a password
  std::string original;                // libcurl's and the server's own words (UTF-8)
};

enum class Causa {
  ServidorDesconocido,    // the host name does not resolve
  ConexionRechazada,      // nothing accepts the connection on that port
  SinRespuesta,           // a time limit ran out
  AccesoDenegado,         // user name or password refused
  SinMecanismo,           // the server does not offer the sign-in the settings need
  AutenticacionPedida,    // the settings say no sign-in, and the server asks for one
  ServidorOcupado,        // a temporary refusal (4xx): too many connections, a full queue...
  CertificadoNoFiable,    // the chain does not lead to a trusted CA (or is expired...)
  CertificadoOtroNombre,  // a trusted certificate, but for another name
  TlsAntiguo,             // the server only speaks TLS older than 1.2
  PuertoSinTls,           // the port does not speak TLS from the first byte (wants STARTTLS?)
  SinStarttls,            // STARTTLS is wanted and the server does not offer it
  CortadaAlCifrar,        // the TLS handshake ended without an alert: a hang-up
  DestinatarioRechazado,  // the server refused a recipient for good (5xx)
  ConexionCortada,        // the connection broke off during the dialogue
  Otra,
};

Causa causaDe(const Fallo& fallo);

// Removes every trace of the password from a text meant for the user or the
// trace: the password itself and its base64 form.
std::string ocultaSecreto(std::string texto, const std::string& password);

class TransferenciaCurl {
 public:
  // `cancelado` must outlive the transfer; cancelling is asking it to stop.
  TransferenciaCurl(ConexionCurl conexion, const std::atomic<bool>& cancelado);
  virtual ~TransferenciaCurl();
  // libcurl's global start, once per process; call it before any worker
  // thread exists (from the client's constructor). False when it failed.
  static bool iniciaLibcurl();
  TransferenciaCurl(const TransferenciaCurl&) = delete;
  TransferenciaCurl& operator=(const TransferenciaCurl&) = delete;

  // Creates the handles and sets the shared options. Returns false when
  // libcurl lacks memory or does not support an option.
  bool prepara();

  CURL* easy() const { return easy_.get(); }

  // The access token for the next ejecuta (after prepara): tokens expire, so
  // each attempt may bring a fresh one. False when libcurl refuses it.
  bool ponToken(std::string token);

  // Status lines, UTF-8 with the password hidden, on the thread of ejecuta
  // (TLS lines also from the destructor).
  std::function<void(const std::string&)> avisoServidor;
  std::function<void(const std::string&)> avisoTls;

  // Runs the transfer to its end, or until a cancel that comes before the
  // point past return. Ends the dialogue and closes the connection, except
  // after a sound connect-only run (ConexionCurl::soloConexion).
  CURLcode ejecuta();
  // From any thread: wakes ejecuta up to see the cancel flag.
  void despierta();
  // The last ejecuta ended because of the cancel flag.
  bool cancelada() const { return cancelada_; }
  // From any thread: the running request has passed the point of return.
  bool pasadoSinVuelta() const { return sinVueltaAtras_; }

  // The codes and original words of a failed ejecuta.
  Fallo fallo(CURLcode codigo) const;

 protected:
  // From here on the request has left the client whole: a cancel no longer
  // stops the transfer, which runs on until the server's answer.
  void sinVueltaAtras() { sinVueltaAtras_ = true; }

  // Each reply line of the server, as reported (secrets hidden).
  virtual void alLineaServidor(std::string_view /*linea*/) {}
  // The command word of each line the client sends ("EHLO", "RCPT"...): only
  // a word of capital letters, never the rest of the line.
  virtual void alOrdenCliente(std::string_view /*verbo*/) {}
  // Called once the connection and sign-in are done, before the first request;
  // false stops the transfer there (CURLE_ABORTED_BY_CALLBACK).
  virtual bool puedePedir() { return true; }
  // Fills what only the protocol knows (refusal code, request, mechanism).
  virtual void completaFallo(Fallo& /*fallo*/) const {}
  // Called at the start of every ejecuta, to clear the protocol's record.
  virtual void empieza() {}

  // The server's refusal line, kept for the original words of a failure.
  void anotaRechazo(std::string linea) { ultimoRechazo_ = std::move(linea); }

 private:
  struct BorraEasy {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
  };
  struct BorraMulti {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
  };

  bool cancelacionVigente() const { return cancelado_.load() && !sinVueltaAtras_; }
  // The text with the password and the token hidden.
  std::string sinSecretos(std::string texto) const;
  void lineaServidor(std::string_view linea);
  void lineaTls(const std::string& texto);

  static int alDepurar(CURL*, curl_infotype tipo, char* datos, std::size_t largo, void* yo);
  static int alProgresar(void* yo, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int alPedir(void* yo, char*, char*, int, int);
  static CURLcode alCrearContexto(CURL*, void* contexto, void* yo);
  static void alInformarTls(const ::ssl_st* ssl, int donde, int valor);
  static void alMensajeTls(int escrito, int version, int tipo, const void* datos, std::size_t largo,
                           ::ssl_st* ssl, void* yo);

  ConexionCurl conexion_;
  const std::atomic<bool>& cancelado_;
  std::atomic<bool> sinVueltaAtras_{false};
  bool cancelada_ = false;
  bool detenidaAntesDePedir_ = false;
  int alertaTls_ = -1;
  long verificacionTls_ = 0;
  bool registroVisto_ = false;    // the server's first TLS record header has come
  bool respuestaSinTls_ = false;  // and it was no TLS record
  std::string ultimoRechazo_;
  char error_[CURL_ERROR_SIZE] = {};
  // Released first, in the destructor, while everything the callbacks write
  // to still stands: OpenSSL reports the close through the TLS callback.
  std::unique_ptr<CURLM, BorraMulti> multi_;
  std::unique_ptr<CURL, BorraEasy> easy_;
};

}  // namespace telvio

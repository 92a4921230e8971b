#include "ClienteSmtps.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "ComposicionCorreo.h"
#include "Direcciones.h"
#include "ExplicaFallo.h"
#include "OAuth2.h"
#include "ResultadosCsv.h"
#include "Texto.h"
#include "TransferenciaCurl.h"

namespace telvio {

namespace {

constexpr const char* kNoEnviado = "No se pudo enviar el correo: ";
constexpr const char* kCancelado = "Envío cancelado: los resultados no se han enviado.";
constexpr int kRespuestaAutenticado = 235;
// The addresses of a results file saved without usable mail settings: a
// reserved domain that no mail system delivers to.
constexpr const char* kSinDireccion = "resultados@telvio.invalid";

[[noreturn]] void fallaUtf8(const std::string& texto) { throw ErrorCorreo(utf8ACp1252(texto)); }

// The name we greet the server with: this machine's, when it is a plain host name.
std::string nombreEquipo() {
  char nombre[256] = {};
  if (gethostname(nombre, sizeof nombre - 1) != 0) return "localhost";
  const std::string_view n(nombre);
  if (n.empty()) return "localhost";
  for (char c : n) {
    const bool valido =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!valido) return "localhost";
  }
  return std::string(n);
}

// Settings from another source than the INI files get the same checks.
void compruebaAjustes(const AjustesCorreo& a) {
  auto mal = [](const char* clave) {
    fallaUtf8(std::string(kNoEnviado) + "el ajuste " + clave +
              " no es válido. Pide a tu profesor que lo corrija en los ajustes del correo.");
  };
  if (a.host.empty() || a.host.find_first_of("/@:?#[] \r\n") != std::string::npos) mal("Host");
  if (a.puerto < 1 || a.puerto > 65535) mal("Port");
  if (a.autenticacion == Autenticacion::Contrasena) {
    if (a.usuario.empty() || tieneSaltoLinea(a.usuario)) mal("Username");
    if (a.password.empty() || tieneSaltoLinea(a.password)) mal("Password");
  }
  if (a.autenticacion == Autenticacion::OAuth2) {
    if (!a.usuario.empty() && !esDireccionSimple(a.usuario)) mal("Username");
    if (a.tokenRenovacion.empty() || tieneSaltoLinea(a.tokenRenovacion)) mal("TokenRenovacion");
  }
  if (!esDireccionSimple(a.remitente)) mal("From");
  if (a.destinatarios.empty()) mal("Recipients");
  for (const auto& d : a.destinatarios) {
    if (!esDireccionSimple(d)) mal("Recipients");
  }
  if (a.msConexion <= 0) mal("ConnectTimeout");
  if (a.msTotal <= 0) mal("Timeout");
  if (a.msReintentos < 0) mal("Timeout");
}

// The results message for the given settings at the given moment.
DatosMensaje datosResultados(const MensajeCorreo& mensaje, const AjustesCorreo& ajustes, std::time_t ahora) {
  DatosMensaje d;
  d.remitente = ajustes.remitente;
  d.destinatarios = ajustes.destinatarios;
  d.asunto = cp1252AUtf8(mensaje.asunto) + fechaAsunto(ahora);
  d.cuerpo = cp1252AUtf8(mensaje.cuerpo);
  d.fecha = fechaCorreo(ahora);
  d.idMensaje = nuevoIdMensaje(ajustes.remitente.substr(ajustes.remitente.rfind('@') + 1));
  if (ajustes.detalle && mensaje.estado) {
    d.adjuntos.push_back({nombreAdjunto(mensaje.fichero, mensaje.estado->NombreAlumno),
                          std::string(kTipoAdjunto),
                          csvResultados(*mensaje.estado, mensaje.fichero, fechaHoraLocal(ahora))});
  }
  return d;
}

ConexionCurl conexionSmtps(const AjustesCorreo& a) {
  ConexionCurl c;
  // "smtp" with STARTTLS required (the shared transfer sets CURLUSESSL_ALL):
  // nothing but EHLO and STARTTLS goes out before TLS stands.
  c.esquema = a.seguridad == Seguridad::Starttls ? "smtp" : "smtps";
  c.host = a.host;
  c.puerto = a.puerto;
  c.ruta = nombreEquipo();
  switch (a.autenticacion) {
    case Autenticacion::Contrasena:
      c.usuario = a.usuario;
      c.password = a.password;
      // Without it libcurl prefers PLAIN where the server offers both.
      c.opcionesLogin = "AUTH=LOGIN";
      break;
    case Autenticacion::Ninguna:
      // No user name: libcurl then sends no AUTH, whatever the server offers.
      break;
    case Autenticacion::OAuth2:
      // The sending account's address; From when Username is not written.
      // The token comes at each attempt (ponToken).
      c.usuario = a.usuario.empty() ? a.remitente : a.usuario;
      c.opcionesLogin = "AUTH=XOAUTH2";
      break;
  }
  c.ficheroCa = a.ficheroCa;
  c.msConexion = a.msConexion;
  c.msTotal = a.msTotal;
  return c;
}

// The reply code at the start of an SMTP line; 0 when it has none.
int codigoSmtp(std::string_view linea) {
  if (linea.size() < 3) return 0;
  int codigo = 0;
  for (char c : linea.substr(0, 3)) {
    if (c < '0' || c > '9') return 0;
    codigo = codigo * 10 + (c - '0');
  }
  return (linea.size() == 3 || linea[3] == ' ' || linea[3] == '-') ? codigo : 0;
}

bool igualSinMayusculas(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A busy server is tried again after a wait that doubles each time, from
// about a second up to half a minute, each wait drawn at random between half
// and all of it: a class that pressed "Enviar correo" at the same moment
// spreads out instead of knocking again all together.
constexpr int kMsPrimeraEspera = 1000;
constexpr int kMsEsperaMaxima = 30000;

// Waits before the attempt after `intento` failed ones.
std::chrono::milliseconds esperaTras(int intento) {
  static thread_local std::mt19937 azar{std::random_device{}()};
  const int techo = std::min(kMsEsperaMaxima, kMsPrimeraEspera << std::min(intento, 15));
  return std::chrono::milliseconds(std::uniform_int_distribution<int>(techo / 2, techo)(azar));
}

// The pupil's words for what to do: the settings are the teacher's to mend.
constexpr FrasesLector kFrasesAlumno{
    "Comprueba que el ordenador tiene conexión a internet", "Inténtalo de nuevo dentro de un rato",
    "Comprueba la conexión a internet e inténtalo de nuevo dentro de un rato", "Inténtalo de nuevo.",
    "Puede que el mensaje haya llegado: pregunta a tu profesor si lo ha recibido antes de "
    "enviarlo otra vez."};

// The provider's own words at the end of a token error's text, " (...)", or
// empty. The rest of that text speaks to the teacher.
std::string palabrasFinales(const std::string& texto) {
  const std::size_t cierre = texto.rfind(')');
  const std::size_t apertura = texto.rfind(" (", cierre);
  if (cierre == std::string::npos || apertura == std::string::npos) return {};
  return texto.substr(apertura, cierre + 1 - apertura);
}

// A failed token request, in the pupil's words. Nothing has been sent yet.
std::string explicaFalloToken(const ErrorOAuth& e) {
  const std::string palabras = palabrasFinales(e.what());
  switch (e.fallo()) {
    case FalloOAuth::Cancelado:
      return kCancelado;
    case FalloOAuth::SesionCaducada:
      return std::string(kNoEnviado) +
             "el permiso para enviar con la cuenta de correo del centro ya no sirve (ha caducado o se ha "
             "retirado), así que no se ha enviado nada. Pide a tu profesor que vuelva a autorizar la cuenta "
             "de envío con telvio-autoriza-envio; mientras tanto, puedes guardar los resultados en un "
             "archivo" +
             palabras + ".";
    case FalloOAuth::Conexion:
      return std::string(kNoEnviado) +
             "no se pudo pedir permiso al proveedor de la cuenta de envío, así que no se ha enviado nada. "
             "Comprueba la conexión a internet e inténtalo de nuevo dentro de un rato; si vuelve a pasar, "
             "pide a tu profesor que revise los ajustes Proveedor y CaFile" +
             palabras + ".";
    case FalloOAuth::Ajustes:
      return std::string(kNoEnviado) +
             "los ajustes de la cuenta de envío no son válidos, así que no se ha enviado nada. Pide a tu "
             "profesor que los corrija (" +
             e.what() + ")";
    case FalloOAuth::Almacen:
      return std::string(kNoEnviado) +
             "no se puede usar el archivo donde Telvio guarda en este ordenador el permiso de la cuenta de "
             "envío, así que no se ha enviado nada. Pide a tu profesor que lo revise (" +
             e.what() + ")";
    default:
      return std::string(kNoEnviado) +
             "el proveedor de la cuenta de envío ha rechazado la petición de Telvio, así que no se ha "
             "enviado nada. Pide a tu profesor que revise los ajustes Proveedor, ClientId y Tenant" +
             palabras + ".";
  }
}

// Where a rotated refresh token of the sending account is kept: the pupil
// user's own cache, one file per account, so that settings that name another
// account never meet this one's token.
QString rutaPermisoEnvio(const CuentaOAuth& cuenta, const std::string& usuario) {
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!QDir::isAbsolutePath(carpeta)) carpeta = QDir::homePath() + "/.cache";
  const QByteArray huella = QCryptographicHash::hash(
      QByteArray::fromStdString(cuenta.token + "\n" + cuenta.clientId + "\n" + usuario),
      QCryptographicHash::Sha256);
  return carpeta + "/telvio/envio-" + QString::fromLatin1(huella.toHex().left(16)) + ".token";
}

}  // namespace

DestinoFallo destinoAlumno(const std::string& host, int puerto) {
  return {kNoEnviado,
          host,
          puerto,
          [](const std::string& ajustes) { return "pide a tu profesor que revise " + ajustes + "."; },
          "no se ha enviado nada",
          "Seguridad",
          kFrasesAlumno};
}

// One attempt: the SMTP side of the transfer. It reads the server's EHLO for
// the sign-in it offers, lets the request start only once the server has
// accepted the login, and treats the message as gone once its last byte has
// been handed over.
class ClienteSmtps::Transferencia : public TransferenciaCurl {
 public:
  Transferencia(AjustesCorreo a, const std::atomic<bool>& cancelado)
      : TransferenciaCurl(conexionSmtps(a), cancelado), ajustes(std::move(a)) {}

  ~Transferencia() override = default;

  bool prepara() {
    if (!TransferenciaCurl::prepara()) return false;
    for (const std::string& d : ajustes.destinatarios) {
      curl_slist* l = curl_slist_append(destinatarios_.get(), ("<" + d + ">").c_str());
      if (!l) return false;
      destinatarios_.release();
      destinatarios_.reset(l);
    }
    remitente_ = "<" + ajustes.remitente + ">";
    CURL* h = easy();
    bool ok = true;
    auto pon = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    pon(curl_easy_setopt(h, CURLOPT_MAIL_FROM, remitente_.c_str()));
    pon(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinatarios_.get()));
    pon(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L));
    pon(curl_easy_setopt(h, CURLOPT_READFUNCTION, alLeer));
    pon(curl_easy_setopt(h, CURLOPT_READDATA, this));
    return ok;
  }

  // The message to send with the next ejecuta.
  void ponDatos(std::string datos) {
    datos_ = std::move(datos);
    curl_easy_setopt(easy(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(datos_.size()));
  }

  const AjustesCorreo ajustes;

 protected:
  void empieza() override {
    enviados_ = 0;
    lineas_ = 0;
    authOfrecida_ = false;
    loginOfrecido_ = false;
    xoauth2Ofrecido_ = false;
    autenticado_ = false;
    lineaAuth_.clear();
    verbo_.clear();
    rechazo_.clear();
    continua_ = false;
    verboRechazado_.clear();
    codigoRechazo_ = 0;
    peticionRechazada_ = Peticion::Otra;
  }

  void alLineaServidor(std::string_view linea) override {
    ++lineas_;
    const int codigo = codigoSmtp(linea);
    if (codigo == kRespuestaAutenticado) autenticado_ = true;
    if (codigo == 250 && linea.size() > 8) {
      // "250-AUTH LOGIN PLAIN", or the old "250-AUTH=LOGIN" some servers still add.
      const std::string_view extension = linea.substr(4);
      if (igualSinMayusculas(extension.substr(0, 4), "AUTH") &&
          (extension[4] == ' ' || extension[4] == '=')) {
        authOfrecida_ = true;
        if (lineaAuth_.empty()) lineaAuth_ = std::string(linea);
        std::string_view resto = extension.substr(5);
        while (!resto.empty()) {
          const std::size_t fin = std::min(resto.find(' '), resto.size());
          if (igualSinMayusculas(resto.substr(0, fin), "LOGIN")) loginOfrecido_ = true;
          if (igualSinMayusculas(resto.substr(0, fin), "XOAUTH2")) xoauth2Ofrecido_ = true;
          resto.remove_prefix(std::min(fin + 1, resto.size()));
        }
      }
    }
    if (codigo >= 400) {
      // A refusal of several lines ("534-5.7.9 Application-specific password
      // required...", "534 5.7.9 https://..."): its words are all its lines.
      if (continua_ && codigo == codigoRechazo_) {
        rechazo_ += " " + std::string(sinCodigos(linea, rechazo_));
      } else {
        rechazo_ = std::string(linea.substr(0, 3)) + " " +
                   std::string(linea.substr(std::min<std::size_t>(4, linea.size())));
      }
      continua_ = linea.size() > 3 && linea[3] == '-';
      codigoRechazo_ = codigo;
      verboRechazado_ = verbo_;
      peticionRechazada_ = verbo_ == "RCPT"   ? Peticion::Destinatario
                           : verbo_ == "AUTH" ? Peticion::Acceso
                                              : Peticion::Otra;
      anotaRechazo(rechazo_);
    }
  }

  void alOrdenCliente(std::string_view verbo) override {
    verbo_ = verbo;
    // After STARTTLS the server lists its extensions again, inside TLS: only
    // that list counts.
    if (verbo == "EHLO") {
      authOfrecida_ = false;
      loginOfrecido_ = false;
      xoauth2Ofrecido_ = false;
      lineaAuth_.clear();
    }
  }

  // libcurl goes on without signing in when the EHLO lists no AUTH at all:
  // the request (MAIL FROM) must not start then.
  // Without a sign-in in the settings there is nothing to wait for.
  bool puedePedir() override { return autenticado_ || ajustes.autenticacion == Autenticacion::Ninguna; }

  void completaFallo(Fallo& f) const override {
    f.codigoRespuesta = codigoRechazo_;
    f.peticion = peticionRechazada_;
    f.sinMecanismo = (ajustes.autenticacion == Autenticacion::Contrasena && !loginOfrecido_) ||
                     (ajustes.autenticacion == Autenticacion::OAuth2 && !xoauth2Ofrecido_);
    f.autenticacionPedida = ajustes.autenticacion == Autenticacion::Ninguna && pideAutenticacion();
    // A port with TLS from the first byte waits for the handshake in silence.
    f.quizaTlsDirecto = ajustes.seguridad == Seguridad::Starttls && lineas_ == 0;
    if (f.sinMecanismo && (f.codigo == CURLE_LOGIN_DENIED || f.codigo == CURLE_ABORTED_BY_CALLBACK)) {
      // libcurl's words here ("Login denied", "aborted by pre-request
      // callback") would mislead; the server's offer is what the teacher needs.
      f.original = lineaAuth_;
    }
  }

 private:
  static std::size_t alLeer(char* destino, std::size_t tam, std::size_t n, void* yo) {
    auto* t = static_cast<Transferencia*>(yo);
    const std::size_t cuantos = std::min(tam * n, t->datos_.size() - t->enviados_);
    std::memcpy(destino, t->datos_.data() + t->enviados_, cuantos);
    t->enviados_ += cuantos;
    // The rest is libcurl's end of the data and the server's verdict.
    if (t->enviados_ == t->datos_.size()) t->sinVueltaAtras();
    return cuantos;
  }

  // The settings say the relay needs no sign-in, and the server refuses the
  // message for want of one: "530 5.7.0 Authentication required" (RFC 4954;
  // Google and Microsoft 365 say so), or a policy refusal (5.7.x) of the
  // sender or a recipient from a server that offered AUTH in its EHLO.
  bool pideAutenticacion() const {
    if (codigoRechazo_ == 530) return true;
    const bool peticionDelMensaje =
        verboRechazado_ == "MAIL" || verboRechazado_ == "RCPT" || verboRechazado_ == "DATA";
    return authOfrecida_ && peticionDelMensaje && codigoRechazo_ / 100 == 5 &&
           std::string_view(rechazo_).substr(std::min<std::size_t>(4, rechazo_.size())).starts_with("5.7.");
  }

  // A continuation line without its reply code, and without the enhanced
  // status code when the first line already gave it.
  static std::string_view sinCodigos(std::string_view linea, const std::string& primera) {
    linea.remove_prefix(std::min<std::size_t>(4, linea.size()));
    const std::size_t fin = primera.find(' ', 4);
    const std::string_view mejorado =
        std::string_view(primera).substr(4, fin == std::string::npos ? 0 : fin - 4);
    if (!mejorado.empty() && mejorado[0] >= '2' && mejorado[0] <= '5' && linea.starts_with(mejorado)) {
      linea.remove_prefix(mejorado.size());
    }
    while (!linea.empty() && linea.front() == ' ') linea.remove_prefix(1);
    return linea;
  }

  struct BorraLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };
  std::unique_ptr<curl_slist, BorraLista> destinatarios_;
  std::string remitente_;
  std::string datos_;
  std::size_t enviados_ = 0;
  int lineas_ = 0;  // lines the server has said
  bool authOfrecida_ = false;
  bool loginOfrecido_ = false;
  bool xoauth2Ofrecido_ = false;
  bool autenticado_ = false;
  std::string lineaAuth_;
  std::string verbo_;
  std::string rechazo_;    // the refusal's lines as one text
  bool continua_ = false;  // the refusal goes on in the next line
  std::string verboRechazado_;
  int codigoRechazo_ = 0;
  Peticion peticionRechazada_ = Peticion::Otra;
};

ClienteSmtps::ClienteSmtps(FuenteAjustes fuente) : fuente_(std::move(fuente)) {
  // Here, before any worker thread exists.
  if (!TransferenciaCurl::iniciaLibcurl()) {
    fallaUtf8(std::string(kNoEnviado) + "no se pudo iniciar libcurl.");
  }
}

ClienteSmtps::~ClienteSmtps() { desconecta(); }

void ClienteSmtps::ponObservador(ObservadorCorreo* observador) { observador_ = observador; }

void ClienteSmtps::conecta() {
  desconecta();
  cancelado_ = false;
  esperando_ = false;
  AjustesCorreo ajustes = fuente_();
  compruebaAjustes(ajustes);
  if (ajustes.autenticacion == Autenticacion::OAuth2) preparaPermiso(ajustes);
  auto t = std::make_unique<Transferencia>(std::move(ajustes), cancelado_);
  t->avisoServidor = [this](const std::string& linea) {
    if (ObservadorCorreo* o = observador_) o->IdSMTP1Status(utf8ACp1252(linea));
  };
  t->avisoTls = [this](const std::string& linea) {
    if (ObservadorCorreo* o = observador_) o->IdSSLIOHandlerSocket1StatusInfo(utf8ACp1252(linea));
  };
  if (!t->prepara()) {
    fallaUtf8(std::string(kNoEnviado) + "esta versión de libcurl no admite SMTPS.");
  }
  std::lock_guard<std::mutex> cerrojo(mutex_);
  transferencia_ = std::move(t);
}

void ClienteSmtps::preparaPermiso(const AjustesCorreo& ajustes) {
  CuentaOAuth cuenta;
  try {
    QSettings ini(QFile::decodeName(QByteArray::fromStdString(ajustes.ficheroCuenta)), QSettings::IniFormat);
    ini.beginGroup("correo");
    cuenta = leeCuentaOAuth(ini, ServicioOAuth::Smtp);
  } catch (const ErrorOAuth& e) {
    fallaUtf8(explicaFalloToken(e));
  }
  // The token endpoint is trusted as the mail server is, and waited for as long.
  cuenta.ficheroCa = ajustes.ficheroCa;
  cuenta.msConexion = ajustes.msConexion;
  cuenta.msTotal = ajustes.msTotal;
  const std::string usuario = ajustes.usuario.empty() ? ajustes.remitente : ajustes.usuario;
  AlmacenToken almacen(rutaPermisoEnvio(cuenta, usuario));
  // The same account as the last send keeps its session: an access token
  // that has not expired serves again.
  if (permiso_ && permiso_->almacen().ruta() == almacen.ruta() &&
      renovacionAjustes_ == ajustes.tokenRenovacion)
    return;
  permiso_ = std::make_unique<SesionOAuth>(std::move(cuenta), std::move(almacen));
  renovacionAjustes_ = ajustes.tokenRenovacion;
}

std::string ClienteSmtps::tokenEnvio() {
  // A refresh token rotated on this computer is preferred: its use keeps it
  // alive. The settings' one is the start, and the way back when the cached
  // one no longer serves (the teacher has authorized the account again).
  const AlmacenToken& almacen = permiso_->almacen();
  try {
    std::optional<std::string> guardado = almacen.lee();
    if (!guardado) almacen.guarda(renovacionAjustes_);
    try {
      return permiso_->tokenAcceso(cancelado_);
    } catch (const ErrorOAuth& e) {
      if (e.fallo() != FalloOAuth::SesionCaducada || !guardado || *guardado == renovacionAjustes_) throw;
    }
    almacen.guarda(renovacionAjustes_);
    return permiso_->tokenAcceso(cancelado_);
  } catch (const ErrorOAuth& e) {
    fallaUtf8(explicaFalloToken(e));
  }
}

void ClienteSmtps::envia(const MensajeCorreo& mensaje) {
  Transferencia* t = transferencia_.get();
  if (!t) fallaUtf8(std::string(kNoEnviado) + "no se ha preparado la conexión.");

  try {
    mensaje_ = componeMensaje(datosResultados(mensaje, t->ajustes, std::time(nullptr)));
  } catch (const std::invalid_argument& e) {
    fallaUtf8(std::string(kNoEnviado) + e.what());
  }
  t->ponDatos(mensaje_);

  // A busy server (a 4xx reply: too many connections from this address or
  // account, a full queue) is tried again until the settings' bound. That
  // never sends a message twice: a 4xx is the server's word that it took
  // nothing, even after the message's final dot (RFC 5321, 4.2.5), and any
  // earlier refusal ends the dialogue before the data. The one unclear case is
  // a connection that drops after the final dot, before any reply: the server
  // may have taken the message, so that is never tried again (ConexionCortada
  // with the data delivered: the pupil is told it may have arrived).
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(t->ajustes.msReintentos);
  for (int intento = 0;; ++intento) {
    // Before every attempt: a token that would expire during the dialogue
    // is renewed first.
    if (permiso_ && t->ajustes.autenticacion == Autenticacion::OAuth2 && !t->ponToken(tokenEnvio())) {
      fallaUtf8(std::string(kNoEnviado) + "esta versión de libcurl no admite XOAUTH2.");
    }
    const CURLcode resultado = t->ejecuta();
    // A message the server has accepted is sent, whatever was pressed meanwhile.
    if (resultado == CURLE_OK) return;
    if (t->cancelada()) fallaUtf8(kCancelado);
    const Fallo fallo = t->fallo(resultado);
    // A refused token is not offered again: the next send asks for a new one.
    if (permiso_ && causaDe(fallo) == Causa::AccesoDenegado) permiso_->olvidaAcceso();
    if (causaDe(fallo) == Causa::ServidorOcupado) {
      const auto espera = esperaTras(intento);
      if (std::chrono::steady_clock::now() + espera <= limite) {
        esperaReintento(espera);
        continue;
      }
    }
    fallaUtf8(explicaFallo(fallo, destinoAlumno(t->ajustes.host, t->ajustes.puerto)));
  }
}

void ClienteSmtps::esperaReintento(std::chrono::milliseconds espera) {
  // The last attempt's message was refused, even if it went whole: during the
  // wait nothing is out, and after a cancel in it nothing goes out either (the
  // flag stays up until the next conecta, for the cancel's own question).
  esperando_ = true;
  const auto fin = std::chrono::steady_clock::now() + espera;
  std::unique_lock<std::mutex> cerrojo(mutexEspera_);
  while (!cancelado_) {
    const auto queda = fin - std::chrono::steady_clock::now();
    if (queda <= std::chrono::steady_clock::duration::zero()) break;
    // Whole seconds, rounded up, so the count ends at 1 and never shows 0.
    const auto segundos = std::chrono::ceil<std::chrono::seconds>(queda);
    if (avisoEspera_) avisoEspera_(static_cast<int>(segundos.count()));
    despertador_.wait_for(cerrojo, queda - (segundos - std::chrono::seconds(1)),
                          [this] { return cancelado_.load(); });
  }
  if (cancelado_) fallaUtf8(kCancelado);
  esperando_ = false;
  if (avisoEspera_) avisoEspera_(0);
}

void ClienteSmtps::guarda(const MensajeCorreo& mensaje, const std::string& ruta) {
  AjustesCorreo ajustes;
  try {
    ajustes = fuente_();
  } catch (const ErrorCorreo&) {
    ajustes = {};
  }
  const bool direccionesValidas =
      esDireccionSimple(ajustes.remitente) && !ajustes.destinatarios.empty() &&
      std::all_of(ajustes.destinatarios.begin(), ajustes.destinatarios.end(), esDireccionSimple);
  if (!direccionesValidas) {
    ajustes.remitente = kSinDireccion;
    ajustes.destinatarios = {kSinDireccion};
    ajustes.detalle = true;
  }
  const QString nombre = QFile::decodeName(QByteArray::fromStdString(ruta));
  auto falla = [&](const QString& motivo) {
    fallaUtf8("No se pudieron guardar los resultados en «" + QFileInfo(nombre).fileName().toStdString() +
              "»: " + motivo.toStdString() + ".");
  };
  std::string texto;
  try {
    texto = componeMensaje(datosResultados(mensaje, ajustes, std::time(nullptr)));
  } catch (const std::invalid_argument& e) {
    falla(QString::fromUtf8(e.what()));
  }
  QSaveFile f(nombre);
  if (!f.open(QIODevice::WriteOnly)) falla(f.errorString());
  if (f.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size()) ||
      !f.commit())
    falla(f.errorString());
}

void ClienteSmtps::desconecta() {
  std::unique_ptr<Transferencia> t;
  {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    t = std::move(transferencia_);
  }
  // Released outside the lock: the close may still report TLS status lines.
}

bool ClienteSmtps::mensajeFuera() {
  std::lock_guard<std::mutex> cerrojo(mutex_);
  return transferencia_ && transferencia_->pasadoSinVuelta() && !esperando_;
}

void ClienteSmtps::cancela() {
  {
    std::lock_guard<std::mutex> cerrojo(mutexEspera_);
    cancelado_ = true;
  }
  despertador_.notify_all();
  std::lock_guard<std::mutex> cerrojo(mutex_);
  if (transferencia_) transferencia_->despierta();
}

}  // namespace telvio

/*
 * Signs in through the person's browser and receives the answer on a small HTTP listener bound to
 * 127.0.0.1. The listener is opened first, since its port forms part of the redirect address sent
 * to the provider. After the browser is launched, a loop answers stray requests with 404 until one
 * arrives on the path "/". That request closes the listener, has its state checked, and its code
 * is exchanged for tokens together with the PKCE verifier. Waits on sockets share one helper that
 * watches the cancel flag and a deadline.
 */
#include "FlujoNavegador.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>

#include "PeticionOAuth.h"
#include "Texto.h"

namespace telvio {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr int kMsSondeo = 200;                             // how often a wait looks at the cancel flag
constexpr auto kEsperaPeticion = std::chrono::seconds(5);  // for the browser's request once connected
// Tested before each read of up to 2048 bytes, so the buffer can reach 18431 bytes at most.
constexpr std::size_t kMaxPeticion = 16 * 1024;

// Owns one descriptor and closes it on every way out, exceptions included. Copying is barred
// because two owners would close the same number twice.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() { cierra(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  void cierra() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call, or the destructor after an early cierra, do nothing; the system may
    // already have given that number to another descriptor.
    fd_ = -1;
  }

 private:
  int fd_;
};

// Waits for `fd` to be readable until `hasta`, looking at the cancel flag.
// False at the time limit.
bool esperaLectura(int fd, Reloj::time_point hasta, const std::atomic<bool>& cancelado) {
  while (true) {
    if (cancelado.load()) throw ErrorOAuth(FalloOAuth::Cancelado, "se canceló el inicio de sesión.");
    const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(hasta - Reloj::now()).count();
    // Less than a millisecond left truncates to 0 and counts as expired. This also keeps a
    // negative timeout from poll, which would wait without limit.
    if (queda <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // With 450 ms left the waits are 200, 200 and 50 ms, and the cancel flag is read before each.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(queda, kMsSondeo)));
    // poll also reports hang-ups and errors this way; the caller's recv or accept then finds out.
    if (r > 0) return true;
    // A time slice that ran out or an interrupting signal goes round again; any other poll error
    // gives false, like the time limit.
    if (r < 0 && errno != EINTR) return false;
  }
}

// Sends one whole HTML page. Both texts are escaped because texto may carry words taken from the
// redirect's query. Content-Length counts bytes, which is what size() gives for UTF-8.
void responde(int fd, int estado, const std::string& titulo, const std::string& texto) {
  const std::string cuerpo =
      "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>" + escapaHtml(titulo) +
      "</title><style>body{font-family:sans-serif;max-width:36em;margin:4em auto;line-height:1.5}</style>"
      "</head><body><h1>" +
      escapaHtml(titulo) + "</h1><p>" + escapaHtml(texto) + "</p></body></html>\n";
  const std::string respuesta =
      "HTTP/1.1 " + std::to_string(estado) + (estado == 200 ? " OK" : " Error") +
      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(cuerpo.size()) +
      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + cuerpo;
  std::size_t enviados = 0;
  while (enviados < respuesta.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a SIGPIPE, which by default ends the process.
    const ssize_t n = ::send(fd, respuesta.data() + enviados, respuesta.size() - enviados, MSG_NOSIGNAL);
    if (n <= 0) return;  // the browser went away: nothing more to tell it
    enviados += static_cast<std::size_t>(n);
  }
}

// The request line's target ("/?code=...&state=..."), or empty when the
// connection brings no GET request in time.
std::string leePeticion(int fd, const std::atomic<bool>& cancelado) {
  // One deadline for the whole request, so a client that sends a byte at a time cannot stretch it.
  const auto hasta = Reloj::now() + kEsperaPeticion;
  std::string recibido;
  while (recibido.find("\r\n\r\n") == std::string::npos && recibido.size() < kMaxPeticion) {
    if (!esperaLectura(fd, hasta, cancelado)) return {};
    char bloque[2048];
    const ssize_t n = ::recv(fd, bloque, sizeof bloque, 0);
    // The peer closed or failed; what has arrived is still examined below, since a complete first
    // line is enough.
    if (n <= 0) break;
    recibido.append(bloque, static_cast<std::size_t>(n));
  }
  const std::size_t finLinea = recibido.find("\r\n");
  if (finLinea == std::string::npos || recibido.rfind("GET ", 0) != 0) return {};
  // Skips the four characters of "GET ": "GET /?code=a&state=b HTTP/1.1" gives "/?code=a&state=b".
  const std::string linea = recibido.substr(4, finLinea - 4);
  return linea.substr(0, linea.find(' '));
}

// Whole units, rounded down: 300 s reads "5 minutos", 150 s "2 minutos", and 90 s stays "90
// segundos".
std::string duracion(std::chrono::milliseconds limite) {
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(limite).count();
  if (segundos >= 120) return std::to_string(segundos / 60) + " minutos";
  if (segundos == 1) return "1 segundo";
  return std::to_string(segundos) + " segundos";
}

}  // namespace

bool abreConXdgOpen(const std::string& url) {
  // The address travels as a single argument with no shell between, so its "&" signs need no
  // quoting. True means that xdg-open started, not that a page was shown.
  return QProcess::startDetached("xdg-open", {QString::fromStdString(url)});
}

TokensOAuth iniciaEnNavegador(const CuentaOAuth& cuenta, const OpcionesNavegador& opciones,
                              const std::atomic<bool>& cancelado) {
  Socket escucha(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port stays 0, which asks the system for a free one; getsockname then writes the chosen
  // port back into this structure.
  sockaddr_in direccion{};
  direccion.sin_family = AF_INET;
  direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof direccion;
  if (escucha.fd() < 0 ||
      ::bind(escucha.fd(), reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) != 0 ||
      ::listen(escucha.fd(), 4) != 0 ||
      ::getsockname(escucha.fd(), reinterpret_cast<sockaddr*>(&direccion), &largo) != 0) {
    throw ErrorOAuth(
        FalloOAuth::Navegador,
        "Telvio no pudo abrir en este equipo la dirección a la que vuelve el navegador (127.0.0.1).");
  }
  // The same string goes into the authorization address and later the token request, where the
  // provider expects an identical redirect_uri.
  const std::string redireccion = "http://127.0.0.1:" + std::to_string(ntohs(direccion.sin_port)) + "/";

  const std::string estado = oauth::aleatorio(32);
  // Only its S256 hash goes through the browser; the verifier itself is first sent in the token
  // request, which ties that request to this sign-in.
  const std::string verificador = oauth::aleatorio(64);
  oauth::Campos consulta{{"response_type", "code"},
                         {"client_id", cuenta.clientId},
                         {"redirect_uri", redireccion},
                         {"state", estado},
                         {"code_challenge", oauth::retoS256(verificador)},
                         {"code_challenge_method", "S256"}};
  if (!cuenta.ambito.empty()) consulta.push_back({"scope", cuenta.ambito});
  if (!opciones.usuario.empty()) consulta.push_back({"login_hint", opciones.usuario});
  // Google gives a refresh token only to an offline request, and again only
  // after a fresh consent.
  if (cuenta.proveedor == ProveedorOAuth::Google) {
    consulta.push_back({"access_type", "offline"});
    consulta.push_back({"prompt", "consent"});
  }
  // An endpoint that already has a query is continued with "&" so that its own parameters survive.
  std::string url = cuenta.autorizacion + (cuenta.autorizacion.find('?') == std::string::npos ? "?" : "&");
  for (std::size_t i = 0; i < consulta.size(); ++i) {
    url += (i ? "&" : "") + consulta[i].first + "=" + oauth::codificaUrl(consulta[i].second);
  }
  // The socket is already listening here, so even an immediate redirect finds it open. An empty
  // abre counts as a failed launch.
  if (!opciones.abre || !opciones.abre(url)) {
    throw ErrorOAuth(
        FalloOAuth::Navegador,
        "Telvio no pudo abrir el navegador (xdg-open) para que usted inicie sesión. Ábralo usted y "
        "vaya a " +
            url);
  }

  // Set once, outside the loop: stray requests do not extend the wait.
  const auto hasta = Reloj::now() + opciones.limite;
  const std::string vuelva = "Ya puede cerrar esta ventana y volver " + opciones.vuelta + ".";
  while (true) {
    if (!esperaLectura(escucha.fd(), hasta, cancelado)) {
      throw ErrorOAuth(
          FalloOAuth::SinRespuesta,
          "el navegador no volvió a Telvio en " + duracion(opciones.limite) +
              " y se dejó de esperar el inicio de sesión. Si cerró la ventana del navegador o no "
              "terminó de iniciar sesión, vuelva a intentarlo.");
    }
    Socket cliente(::accept4(escucha.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (cliente.fd() < 0) continue;
    // An empty target from leePeticion leaves the path empty, not "/", so a silent or malformed
    // connection gets the 404 below and the wait goes on.
    const QUrl destino(QString::fromStdString("http://127.0.0.1" + leePeticion(cliente.fd(), cancelado)));
    // The browser may ask for other things (its icon): only the redirect's
    // own path is the answer.
    if (destino.path() != "/") {
      responde(cliente.fd(), 404, "Telvio", "Aquí no hay nada.");
      continue;
    }
    // From here every path returns or throws, so the loop does not come back to the closed
    // listener and no second answer is accepted.
    escucha.cierra();
    const QUrlQuery q(destino);
    const auto parametro = [&q](const char* nombre) {
      return q.queryItemValue(nombre, QUrl::FullyDecoded).toStdString();
    };
    // Checked before code or error is read, so an answer with another state can neither supply a
    // code nor report a refusal. A missing parameter reads as empty.
    if (parametro("state") != estado) {
      responde(cliente.fd(), 400, "Telvio: respuesta rechazada",
               "Esta respuesta no corresponde al inicio de sesión que Telvio pidió, y Telvio la ha rechazado "
               "por seguridad. Cierre esta ventana y vuelva a intentarlo desde Telvio.");
      throw ErrorOAuth(
          FalloOAuth::RespuestaAjena,
          "llegó a Telvio una respuesta de inicio de sesión que no corresponde a la que pidió (no "
          "coincide su parámetro state), y se ha rechazado por seguridad. Vuelva a intentarlo; si "
          "vuelve a pasar, puede que otro programa de este equipo intente hacerse pasar por el "
          "proveedor.");
    }
    const std::string codigo = parametro("code");
    if (codigo.empty()) {
      const oauth::ErrorProveedor e{parametro("error"), parametro("error_description")};
      const std::string palabras = oauth::palabrasDelProveedor(e, {});
      responde(cliente.fd(), 400, "Telvio: no se inició la sesión",
               "No se completó el inicio de sesión" + palabras + ". Cierre esta ventana y vuelva " +
                   opciones.vuelta + ".");
      if (e.codigo == "access_denied") {
        throw ErrorOAuth(
            FalloOAuth::Denegado,
            "no se dio permiso a Telvio en la página del proveedor; sin él Telvio no puede usar la "
            "cuenta" +
                palabras + ".");
      }
      throw ErrorOAuth(FalloOAuth::Rechazo, "el proveedor no completó el inicio de sesión" + palabras + ".");
    }
    // The code is exchanged before the browser is answered, so that its page
    // says whether the sign-in really ended well.
    const oauth::Campos campos{{"grant_type", "authorization_code"},
                               {"code", codigo},
                               {"redirect_uri", redireccion},
                               {"client_id", cuenta.clientId},
                               {"code_verifier", verificador}};
    try {
      TokensOAuth tokens = oauth::tokensDe(oauth::enviaFormulario(cuenta, cuenta.token, campos, cancelado),
                                           {codigo, verificador});
      // responde ignores a failed send, so a browser window closed early does not lose the tokens.
      responde(cliente.fd(), 200, "Telvio: sesión iniciada", "Ha iniciado sesión. " + vuelva);
      return tokens;
    } catch (const ErrorOAuth&) {
      responde(cliente.fd(), 500, "Telvio: no se inició la sesión",
               "El proveedor no dio a Telvio el permiso. " + vuelva.substr(0, vuelva.size() - 1) +
                   ", donde se explica qué pasó.");
      // The caller gets the original error with its details; the browser page stays general.
      throw;
    }
  }
}

}  // namespace telvio

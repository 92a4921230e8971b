/*
 * Makes throwaway certificates with the openssl program and runs the loopback servers the mail
 * tests connect to: a Python SMTP server in a child process, a socket that is never accepted from,
 * and a thread that accepts and then stalls. Ports are chosen by the kernel, and a failure to make
 * certificates, take a port or start a server is thrown as std::runtime_error. The SMTP server
 * reports through a JSON file, which is read afresh on each request, so a test sees only what has
 * been written by then. Two decoders turn what was received back into plain text.
 */
#include "ServidorPrueba.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#ifndef TELVIO_SERVIDOR_SMTP
#error "TELVIO_SERVIDOR_SMTP must name servidor_smtp.py"
#endif

namespace telvio::prueba {

namespace {

// Runs in `carpeta` so the bare file names in the arguments resolve there. The channels are merged
// so that openssl's complaints, which go to standard error, end up in the exception.
void ejecuta(const QString& carpeta, const QStringList& argumentos) {
  QProcess p;
  p.setWorkingDirectory(carpeta);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("openssl", argumentos);
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    throw std::runtime_error("openssl " + argumentos.join(' ').toStdString() + ": " +
                             p.readAll().toStdString());
  }
}

void haceCa(const QString& carpeta, const QString& nombre, const QString& cn) {
  ejecuta(carpeta, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-keyout", nombre + ".key", "-out", nombre + ".pem", "-days", "2", "-subj", "/CN=" + cn});
}

// Makes a key and a request, then signs the request with ca.pem and ca.key, so haceCa must already
// have made "ca" in the same folder.
void haceServidor(const QString& carpeta, const QString& nombre, const QString& san) {
  ejecuta(carpeta, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                    nombre + ".key", "-out", nombre + ".csr", "-subj", "/CN=servidor de pruebas"});
  QFile ext(carpeta + "/" + nombre + ".ext");
  if (!ext.open(QIODevice::WriteOnly)) throw std::runtime_error("no se pudo escribir .ext");
  ext.write("subjectAltName=" + san.toUtf8() + "\nextendedKeyUsage=serverAuth\n");
  // Closing flushes the buffered text; openssl is another process and would otherwise read an
  // incomplete file.
  ext.close();
  ejecuta(carpeta, {"x509", "-req", "-in", nombre + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", nombre + ".pem", "-days", "2", "-extfile", nombre + ".ext"});
}

}  // namespace

Certificados::Certificados() {
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  const QString c = dir_.path();
  haceCa(c, "ca", "CA de pruebas de Telvio");
  haceCa(c, "otra-ca", "Otra CA");
  haceServidor(c, "servidor", "DNS:localhost,IP:127.0.0.1");
  haceServidor(c, "otro", "DNS:otro.example");
}

namespace {

// A socket on a free port of 127.0.0.1, bound and, when `escucha`, listening;
// `puerto` gets its number. Throws with `que` when it cannot be had.
int socketLocal(bool escucha, int& puerto, const char* que) {
  // sin_port stays 0, so bind lets the kernel pick a free port and getsockname then reads back
  // which one it was.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof a;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      (escucha && ::listen(s, 8) != 0) || ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
    if (s >= 0) ::close(s);
    throw std::runtime_error(que);
  }
  puerto = ntohs(a.sin_port);
  return s;
}

}  // namespace

int puertoLibre() {
  int puerto = 0;
  ::close(socketLocal(false, puerto, "no hay puerto libre"));
  return puerto;
}

// True as soon as the kernel completes the connection, so a listener that never calls accept, such
// as ServidorMudo, also counts.
bool aceptaConexiones(int puerto) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

ServidorSmtp::ServidorSmtp(const QString& cert, const QString& clave, const QString& usuario,
                           const QString& password, const QString& modo, bool registra, int rechazos) {
  // Another process may take the free port between our look and the bind: try again.
  for (int intento = 0; intento < 3; ++intento) {
    puerto_ = puertoLibre();
    proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList argumentos{TELVIO_SERVIDOR_SMTP,
                           "--puerto",
                           QString::number(puerto_),
                           "--cert",
                           cert,
                           "--clave",
                           clave,
                           "--registro",
                           dir_.filePath("registro.json"),
                           "--usuario",
                           usuario,
                           "--password",
                           password,
                           "--modo",
                           modo,
                           "--rechazos",
                           QString::number(rechazos)};
    if (!registra) argumentos << "--sin-registro";
    proceso_.start("/usr/bin/python3", argumentos);
    // Each wait allows 10 s for more output. It returns false on a time-out or when the child has
    // exited, for instance because its port was taken, and the next attempt picks a new port.
    while (proceso_.waitForReadyRead(10000)) {
      if (proceso_.canReadLine() && proceso_.readLine().startsWith("listo")) return;
    }
    // QProcess cannot start again while the old child runs, so it is killed and waited for first.
    proceso_.kill();
    proceso_.waitForFinished();
  }
  throw std::runtime_error("el servidor SMTP de pruebas no arrancó");
}

ServidorSmtp::~ServidorSmtp() {
  proceso_.closeWriteChannel();
  if (!proceso_.waitForFinished(5000)) {
    proceso_.kill();
    proceso_.waitForFinished();
  }
}

// A missing file or invalid JSON gives an empty Registro with zero counts, not an error.
Registro ServidorSmtp::registro() const {
  QFile f(dir_.filePath("registro.json"));
  Registro r;
  if (!f.open(QIODevice::ReadOnly)) return r;
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  for (const auto& a : o["auth"].toArray()) {
    r.mecanismos << a.toObject()["mecanismo"].toString();
    if (a.toObject()["ok"].toBool()) ++r.loginsCorrectos;
  }
  for (const auto& m : o["mensajes"].toArray()) {
    const QJsonObject mo = m.toObject();
    MensajeRecibido mr;
    mr.de = mo["de"].toString();
    for (const auto& p : mo["para"].toArray()) mr.para << p.toString();
    // toLatin1 turns each character up to U+00FF into one byte, so message bytes survive the JSON
    // string if the server wrote them as Latin-1.
    mr.datos = mo["datos"].toString().toLatin1();
    r.mensajes << mr;
  }
  r.quits = o["quit"].toInt();
  r.mails = o["mail"].toInt();
  r.ocupados = o["ocupados"].toInt();
  r.ordenesAuth = o["ordenes_auth"].toInt();
  r.retenido = o["retenido"].toString();
  return r;
}

// The signal is the file's existence beside the record; nothing is written into it.
void ServidorSmtp::suelta() const {
  QFile f(dir_.filePath("registro.json.suelta"));
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("no se pudo soltar el servidor");
}

ServidorMudo::ServidorMudo() { socket_ = socketLocal(true, puerto_, "no se pudo abrir el servidor mudo"); }

ServidorMudo::~ServidorMudo() {
  if (socket_ >= 0) ::close(socket_);
}

ServidorCuelga::ServidorCuelga(Modo modo) {
  socket_ = socketLocal(true, puerto_, "no se pudo abrir el servidor que cuelga");
  hilo_ = std::thread([this, modo] {
    while (!fin_) {
      pollfd escucha{socket_, POLLIN, 0};
      // The short wait lets the thread notice `fin_` within about 50 ms when no client comes.
      // Clients are served one at a time; others wait in the backlog.
      if (::poll(&escucha, 1, 50) <= 0) continue;
      const int cliente = ::accept(socket_, nullptr, nullptr);
      if (cliente < 0) continue;
      ++atendidas_;
      if (modo == Modo::HablaSinTls) {
        constexpr char kSaludo[] = "* OK IMAP4rev1 listo\r\n";
        [[maybe_unused]] const auto escritos = ::write(cliente, kSaludo, sizeof kSaludo - 1);
      }
      pollfd datos{cliente, POLLIN, 0};
      if (::poll(&datos, 1, 5000) > 0 && modo != Modo::Reinicia) {
        char hola[4096];
        [[maybe_unused]] const auto leidos = ::read(cliente, hola, sizeof hola);
        // Without TLS, the connection stays until the client gives up on it.
        if (modo == Modo::HablaSinTls) ::poll(&datos, 1, 5000);
      }
      ::close(cliente);
    }
  });
}

// The thread uses `socket_` until it ends, so the socket is closed only after the join. A silent
// client can hold the join for up to 5 s, or about 10 s in HablaSinTls.
ServidorCuelga::~ServidorCuelga() {
  fin_ = true;
  hilo_.join();
  ::close(socket_);
}

QByteArray decodificaQP(const QByteArray& qp) {
  QByteArray salida;
  for (qsizetype i = 0; i < qp.size(); ++i) {
    if (qp[i] != '=') {
      salida += qp[i];
    } else if (qp.mid(i + 1, 2) == "\r\n") {
      i += 2;  // soft line break
    } else {
      const QByteArray hex = qp.mid(i + 1, 2);
      const QByteArray byte = QByteArray::fromHex(hex);
      // Catches an "=" with fewer than two characters after it, or with no hex digit, as in "=ZZ".
      // What was decoded so far is returned with the marker.
      if (hex.size() != 2 || byte.size() != 1) return salida + "<QP no válido>";
      salida += byte;
      i += 2;
    }
  }
  return salida;
}

}  // namespace telvio::prueba

namespace telvio::prueba {

std::string valorCabecera(const std::string& mensaje, const std::string& nombre) {
  // The added CRLF lets the first header match the same "\r\nName: " search as the rest; the cut
  // keeps the body from being searched.
  const std::string cab = "\r\n" + mensaje.substr(0, mensaje.find("\r\n\r\n") + 2);
  std::size_t i = cab.find("\r\n" + nombre + ": ");
  if (i == std::string::npos) return "<falta>";
  i += nombre.size() + 4;
  std::string valor;  // unfolded
  for (std::size_t f = cab.find("\r\n", i);; f = cab.find("\r\n", i)) {
    valor += cab.substr(i, f - i);
    if (f + 2 >= cab.size() || cab[f + 2] != ' ') break;
    // Moves to the continuation's leading space, so only the CRLF is dropped: "a\r\n b" becomes "a
    // b".
    i = f + 2;
  }
  if (!valor.starts_with("=?UTF-8?B?")) return valor;
  std::string texto;
  // Encoded-words must follow one another, and the spaces between them are dropped:
  // "=?UTF-8?B?SG8=?= =?UTF-8?B?bGE=?=" gives "Hola". The 10 is the length of the "=?UTF-8?B?"
  // prefix.
  for (std::size_t p = 0; p < valor.size();) {
    const std::size_t a = valor.find("=?UTF-8?B?", p);
    if (a != p) return "<palabra codificada mal formada>";
    const std::size_t z = valor.find("?=", a + 10);
    if (z == std::string::npos) return "<palabra codificada mal formada>";
    texto +=
        QByteArray::fromBase64(QByteArray::fromStdString(valor.substr(a + 10, z - a - 10))).toStdString();
    p = z + 2;
    while (p < valor.size() && valor[p] == ' ') ++p;
  }
  return texto;
}

}  // namespace telvio::prueba

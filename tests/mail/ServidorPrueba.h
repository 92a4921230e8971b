#pragma once
// A real SMTPS server for the mail tests and the benchmark: throwaway
// certificates made with openssl, aiosmtpd started as a separate process, a
// listener that accepts connections and never says a word, and one that hangs
// up during the TLS handshake.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace telvio::prueba {

// Two unrelated CAs; a server certificate for localhost and 127.0.0.1 and one
// for another name, both signed by the first CA.
class Certificados {
 public:
  Certificados();  // throws std::runtime_error when openssl fails
  QString ca() const { return dir_.filePath("ca.pem"); }
  QString otraCa() const { return dir_.filePath("otra-ca.pem"); }
  QString cert() const { return dir_.filePath("servidor.pem"); }
  QString clave() const { return dir_.filePath("servidor.key"); }
  QString certOtroNombre() const { return dir_.filePath("otro.pem"); }
  QString claveOtroNombre() const { return dir_.filePath("otro.key"); }

 private:
  QTemporaryDir dir_;
};

// A port on 127.0.0.1 that nothing listens on right now.
int puertoLibre();

// Something on 127.0.0.1 takes connections on `puerto`.
bool aceptaConexiones(int puerto);

struct MensajeRecibido {
  QString de;
  QStringList para;
  QByteArray datos;  // exactly the bytes of DATA
};

struct Registro {
  QStringList mecanismos;  // AUTH mechanism of every attempt the server took up
  int ordenesAuth = 0;     // AUTH commands received, offered or not
  int loginsCorrectos = 0;
  QList<MensajeRecibido> mensajes;
  int quits = 0;
  int mails = 0;     // MAIL FROM commands received
  int ocupados = 0;  // busy refusals (4xx) given
  QString retenido;  // the reply the server is holding ("rcpt", "250"), if any
};

class ServidorSmtp {
 public:
  // modo: one of those servidor_smtp.py lists ("normal", "rechaza-rcpt",
  // "retiene-250", "sin-auth", "tls-antiguo", "ocupado-rcpt"...).
  // `registra` false: the server keeps no record (for benchmarks).
  // `rechazos`: how many busy refusals an "ocupado-..." mode gives.
  ServidorSmtp(const QString& cert, const QString& clave, const QString& usuario, const QString& password,
               const QString& modo = "normal", bool registra = true, int rechazos = 1);
  ~ServidorSmtp();
  int puerto() const { return puerto_; }
  Registro registro() const;
  // Lets a server that holds a reply give it.
  void suelta() const;

 private:
  QTemporaryDir dir_;
  QProcess proceso_;
  int puerto_ = 0;
};

// Accepts TCP connections (the kernel does, from the backlog) and never answers.
class ServidorMudo {
 public:
  ServidorMudo();
  ~ServidorMudo();
  int puerto() const { return puerto_; }

 private:
  int socket_ = -1;
  int puerto_ = 0;
};

// Accepts each connection, waits for the client's first bytes (the TLS
// ClientHello) and does not go on with the handshake.
class ServidorCuelga {
 public:
  enum class Modo {
    Cierra,       // reads them and closes: the client reads the end of the stream
    Reinicia,     // closes with them unread: the kernel answers with a reset
    HablaSinTls,  // greets in plain text, as an IMAP port without TLS does
  };
  explicit ServidorCuelga(Modo modo = Modo::Cierra);
  ~ServidorCuelga();
  int puerto() const { return puerto_; }
  int atendidas() const { return atendidas_; }

 private:
  int socket_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::atomic<int> atendidas_{0};
  std::thread hilo_;
};

// Decodes quoted-printable, for checking what the server received.
QByteArray decodificaQP(const QByteArray& qp);

// The value of a header, unfolded, with RFC 2047 "B" encoded-words decoded
// ("<falta>" when the message has no such header).
std::string valorCabecera(const std::string& mensaje, const std::string& nombre);

}  // namespace telvio::prueba

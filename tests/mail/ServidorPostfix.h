#pragma once
// A real MTA for the tests, as a school runs one: Debian's Postfix started
// from a configuration of its own in a temporary folder, never the machine's
// mail system (/etc/postfix is neither read nor written). Its master runs in
// the foreground as a child of the test, in a process group of its own, and
// dies with the test: SIGTERM makes it stop every Postfix process it started.
//
// Three listeners on 127.0.0.1, each on a free port, all with SASL through the
// test's Dovecot (its authentication socket) and relaying for signed-in users
// only:
//  - SMTPS: TLS from the first byte;
//  - submission: plain greeting, STARTTLS required, AUTH only inside TLS;
//  - a plain port that offers AUTH but no STARTTLS (a server that will not
//    protect the password).
// And two that relay for the school's network (127.0.0.0/8) without any
// sign-in (no SASL offered), as a relay for Autenticacion=ninguna: one SMTPS,
// one with STARTTLS required.
// Mail for the Dovecot user's address (user@colegio.example) is delivered to
// that user's Maildir, owned by the mail user, where Dovecot serves it.
//
// Postfix's master must run as root: without root the tests say so and skip.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace telvio::prueba {

class ServidorImap;

class ServidorPostfix {
 public:
  // The reason Postfix cannot run here (not root, not installed), or empty.
  static QString imposible();

  struct Opciones {
    // Connections at a time from one client address, as Exchange Online
    // allows three per mailbox; 0: Postfix's default, which exempts 127.0.0.1.
    int conexionesPorCliente = 0;
    // Every session held a second at least (smtpd's "sleep"), as a busy
    // provider's are: clients that start one after another still meet the
    // connection limit, however slowly their programs start.
    bool sesionesLentas = false;
  };

  // `cert` and `clave`: the server's certificate and key (PEM). Throws
  // std::runtime_error with Postfix's log when it does not start.
  ServidorPostfix(const QString& cert, const QString& clave, const ServidorImap& dovecot, Opciones opciones);
  ServidorPostfix(const QString& cert, const QString& clave, const ServidorImap& dovecot)
      : ServidorPostfix(cert, clave, dovecot, Opciones{}) {}
  ~ServidorPostfix();
  ServidorPostfix(const ServidorPostfix&) = delete;
  ServidorPostfix& operator=(const ServidorPostfix&) = delete;

  int puertoSmtps() const { return puertos_[0]; }
  int puertoSubmission() const { return puertos_[1]; }
  int puertoSinTls() const { return puertos_[2]; }
  int puertoReleSmtps() const { return puertos_[3]; }
  int puertoReleStarttls() const { return puertos_[4]; }
  // The address whose mail goes to the Dovecot user's Maildir.
  QString direccionBuzon() const { return direccion_; }

  // Postfix's log so far.
  QString registro() const;
  // The "disconnect from ..." summaries of the tests' SMTP sessions so far, such as
  // "ehlo=2 starttls=1 auth=1 mail=1 rcpt=1 data=1 quit=1 commands=8".
  QStringList sesiones() const;
  // The same once there are at least `cuantas` of them, or after `ms`: Postfix
  // notes a session's end just after the client has gone, which may be after
  // its mail is delivered.
  QStringList esperaSesiones(int cuantas, int ms) const;
  // Waits until Postfix has finished with every message it accepted
  // (delivered, bounced or deferred); false after `ms`.
  bool esperaColaVacia(int ms) const;

 private:
  void escribeConfiguracion(const QString& cert, const QString& clave, const ServidorImap& dovecot);
  void preparaCola() const;
  bool arranca();

  QTemporaryDir dir_;
  QProcess master_;
  Opciones opciones_;
  int puertos_[5] = {};
  qsizetype inicioSesiones_ = 0;  // where the log's sessions of the tests begin
  QString direccion_;
};

}  // namespace telvio::prueba

#pragma once
// A second real IMAP server for the tests, beside Dovecot: Cyrus IMAP, its
// master process run in the foreground from an imapd.conf and a cyrus.conf in
// a temporary folder, IMAPS only, on a free port, with its users' passwords in
// a SASL database of its own (sasldb2, written by saslpasswd2). The mailbox is
// filled as a mail client does it, by APPEND.
//
// scripts/setup installs Debian's cyrus-common and unpacks the imapd of
// cyrus-imapd beside it (cyrus-imapd itself would remove dovecot-imapd); a
// machine without them skips the tests that need it (disponible()).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace telvio::prueba {

class ServidorCyrus {
 public:
  // Cyrus's imapd and master are on this machine.
  static bool disponible();

  // `cert` and `clave`: the server's certificate and key (PEM); `ca` the
  // authority that signed them, for the harness's own connections. Throws
  // std::runtime_error when Cyrus cannot be started or the user's INBOX made.
  ServidorCyrus(const QString& cert, const QString& clave, const QString& ca, const QString& usuario,
                const QString& password);
  ~ServidorCyrus();

  int puerto() const { return puerto_; }
  const QString& usuario() const { return usuario_; }
  // Stores messages in the inbox or in `carpeta` as the user, by APPEND on
  // one connection, in this order, unread (libcurl's APPEND marks them \Seen:
  // the flag is taken off again).
  void anade(const std::vector<std::string>& mensajes, const QString& carpeta = {});
  // Another folder of the user's, beside the inbox. Here and in anade() and
  // flags(), `carpeta` is the name as IMAP gives it (modified UTF-7).
  void creaCarpeta(const QString& carpeta);
  // The flags of every message in the inbox or `carpeta`, as the server
  // gives them in FETCH (FLAGS): "\Seen" once read.
  QStringList flags(const QString& carpeta = {}) const;

 private:
  // Runs curl against this server as the user (or as the administrator, who
  // makes the user's INBOX); its output, or throws with curl's words.
  QByteArray curl(const QStringList& argumentos, bool comoAdministrador = false) const;

  QTemporaryDir dir_;
  QProcess proceso_;
  QString usuario_, password_, ca_, passwordAdministrador_;
  int puerto_ = 0;
};

}  // namespace telvio::prueba

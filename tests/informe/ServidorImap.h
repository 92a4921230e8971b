#pragma once
// A real IMAP server for the tests: Debian's Dovecot, run in the foreground
// from a configuration in a temporary folder, IMAPS only, on a free port, with
// one password-file user whose Maildir the test fills.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace telvio::prueba {

class ServidorImap {
 public:
  // `cert` and `clave`: the server's certificate and key (PEM). Throws
  // std::runtime_error when Dovecot cannot be started.
  ServidorImap(const QString& cert, const QString& clave, const QString& usuario, const QString& password);
  ~ServidorImap();

  int puerto() const { return puerto_; }
  // The user's Maildir (cur/, new/, tmp/).
  QString maildir() const;
  // Drops a message into new/ of the inbox or of `carpeta`, as a delivery
  // would; owned by the mail user.
  void entrega(const std::string& mensaje, const QString& nombre, const QString& carpeta = {});
  // Another folder beside the inbox (Maildir++ ".carpeta").
  void creaCarpeta(const QString& carpeta);
  // The flags of every message in the inbox or `carpeta` ("S" once seen).
  QStringList flags(const QString& carpeta = {}) const;

 private:
  QTemporaryDir dir_;
  QProcess proceso_;
  QString usuario_;
  int puerto_ = 0;
  unsigned uid_ = 0, gid_ = 0;
};

}  // namespace telvio::prueba

#pragma once
// A real IMAP server for the tests: Debian's Dovecot, run in the foreground
// from a configuration in a temporary folder, IMAPS only, on a free port, with
// one password-file user whose Maildir the test fills (or a test's Postfix
// delivers to), and an authentication socket that gives Postfix its SASL for
// every account of the password file.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace telvio::prueba {

// Sign-in with OAuth 2.0 access tokens beside the passwords (SASL XOAUTH2 and
// OAUTHBEARER): Dovecot checks the JWTs itself (passdb oauth2,
// introspection_mode = local) against the issuer's public keys in
// `carpetaClaves` (<client>/<alg>/<kid>, Dovecot's key dict), and takes the
// user name from the token's `email`.
struct OAuthImap {
  std::string emisor;  // the tokens' iss
  QString carpetaClaves;
};

class ServidorImap {
 public:
  // `cert` and `clave`: the server's certificate and key (PEM). Throws
  // std::runtime_error when Dovecot cannot be started.
  // `otrasCuentas`: more users and passwords that can sign in (a sending
  // account for Postfix's SASL); only `usuario` has a mailbox here.
  ServidorImap(const QString& cert, const QString& clave, const QString& usuario, const QString& password,
               const std::vector<std::pair<QString, QString>>& otrasCuentas = {},
               const std::optional<OAuthImap>& oauth = std::nullopt);
  ~ServidorImap();

  int puerto() const { return puerto_; }
  // The user's Maildir (cur/, new/, tmp/).
  QString maildir() const;
  // The folder that holds each user's home, "<user>/Maildir/" beneath it.
  QString raizBuzones() const;
  const QString& usuario() const { return usuario_; }
  // The mail user's ids: the files of the Maildir belong to them.
  unsigned uidCorreo() const { return uid_; }
  unsigned gidCorreo() const { return gid_; }
  // Dovecot's authentication socket for Postfix (smtpd_sasl_type = dovecot).
  QString socketAuth() const;
  // Drops a message into new/ of the inbox or of `carpeta`, as a delivery
  // would; owned by the mail user.
  void entrega(const std::string& mensaje, const QString& nombre, const QString& carpeta = {});
  // Delivers a message through Dovecot's own delivery agent (dovecot-lda),
  // which files it and brings the folder's index up to date at once, as a
  // school's server that delivers with Dovecot (LDA or LMTP) does.
  void entregaPorDovecot(const std::string& mensaje, const QString& carpeta = {});
  // Another folder beside the inbox (Maildir++ ".carpeta").
  void creaCarpeta(const QString& carpeta);
  // Dovecot's log so far (why a sign-in was refused).
  QString registro() const;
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

#pragma once
// A real OAuth 2.0 authorization server for the tests: oidc-provider (from
// tests/oauth/, installed by scripts/setup) run by Node over TLS with the
// tests' certificate, for one public client with PKCE required, the device
// flow, rotated refresh tokens, revocation, and access tokens as JWTs signed
// RS256 that carry the mailbox's address in `email`. Its signing key is
// written where Dovecot's key dict finds it (carpetaClaves()).
//
// The person at its pages is tests/oauth/navegante.mjs, which the browser
// opener runs ($BROWSER); see that file for the environment it reads.

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace telvio::prueba {

struct OpcionesProveedor {
  int sAcceso = 600;       // access tokens' lifetime
  int sDispositivo = 600;  // device codes' lifetime
  int sIntervalo = 1;      // the device flow's polling interval
  bool ralentiza = false;  // answer slow_down as a busy provider does
};

class ServidorOAuth {
 public:
  // Throws std::runtime_error when Node or oidc-provider cannot be started.
  ServidorOAuth(const QString& cert, const QString& clave, const OpcionesProveedor& opciones = {});
  ~ServidorOAuth();

  std::string emisor() const;  // https://localhost:PORT
  std::string autorizacion() const { return emisor() + "/auth"; }
  std::string token() const { return emisor() + "/token"; }
  std::string dispositivo() const { return emisor() + "/device/auth"; }
  std::string revocacion() const { return emisor() + "/token/revocation"; }
  static std::string clienteId() { return "telvio-prueba"; }
  // Dovecot's local_validation_key_dict folder: <client>/RS256/<kid>.
  QString carpetaClaves() const { return dir_.filePath("claves"); }
  int puerto() const { return puerto_; }

  // The navegante's path, for $BROWSER.
  static QString navegante();

  // Points xdg-open (through $BROWSER) at the navegante for this process and
  // its children: how the person at the browser behaves (`modo`: "entra",
  // "estado-falso", "niega", "cierra"; see navegante.mjs), the account they
  // sign in as, and the file the last page's text is left in.
  static void preparaNavegante(const QString& ca, const char* modo, const char* cuenta, const QString& pagina,
                               int msDemora = 0);

 private:
  QTemporaryDir dir_;
  QProcess proceso_;
  int puerto_ = 0;
};

}  // namespace telvio::prueba

// OAuth 2.0 tokens against real servers: oidc-provider as the authorization
// server (tests/oauth/), the browser's part played by tests/oauth/navegante.mjs
// opened through xdg-open and $BROWSER, and Dovecot checking the tokens itself.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "AlmacenToken.h"
#include "FlujoDispositivo.h"
#include "FlujoNavegador.h"
#include "InicioOAuth.h"
#include "OAuth2.h"
#include "PeticionOAuth.h"
#include "ServidorImap.h"
#include "ServidorOAuth.h"
#include "ServidorPrueba.h"

namespace telvio {
namespace {

using prueba::Certificados;
using prueba::OpcionesProveedor;
using prueba::ServidorOAuth;

// The mailbox owner in the Dovecot tests as well: that server is set up for this account, and a
// token issued to kOtra must not open it. Tests compare it with the token's "email" claim.
constexpr const char* kProfesora = "profesora@telvio.test";
constexpr const char* kOtra = "otra@telvio.test";

// A cancel flag that stays false, handed to each call that takes one. Being const and at namespace
// scope, it outlives those calls and no test can set it by mistake.
const std::atomic<bool> kSinCancelar{false};

// The settings of the tests' provider as a teacher would write them.
CuentaOAuth cuentaDe(const ServidorOAuth& s, const Certificados& c, const QTemporaryDir& dir) {
  const QString ruta = dir.filePath("telvio.ini");
  {
    // The inner scope matters: the destructor of this QSettings writes the pending values to disk
    // before the second one opens the same path to read them.
    QSettings ini(ruta, QSettings::IniFormat);
    ini.beginGroup("buzon");
    ini.setValue("Proveedor", "otro");
    ini.setValue("ClientId", QString::fromStdString(s.clienteId()));
    ini.setValue("Autorizacion", QString::fromStdString(s.autorizacion()));
    ini.setValue("Token", QString::fromStdString(s.token()));
    ini.setValue("Dispositivo", QString::fromStdString(s.dispositivo()));
    ini.setValue("Ambito", "imap offline_access");
    ini.setValue("CaFile", c.ca());
  }
  QSettings ini(ruta, QSettings::IniFormat);
  ini.beginGroup("buzon");
  // The account comes from the program's own settings reader instead of being filled in by hand,
  // so a fault in leeCuentaOAuth also breaks the tests built on Entorno.
  CuentaOAuth cuenta = leeCuentaOAuth(ini, ServicioOAuth::Imap);
  // Set after the reading because the ini above gives no value for it: ten seconds, in
  // milliseconds.
  cuenta.msTotal = 10000;
  return cuenta;
}

// How the person at the browser behaves ("entra", "estado-falso", "niega",
// "cierra"; see navegante.mjs), and the file it leaves the last page's text in.
void preparaNavegante(const Certificados& c, const char* modo, const char* cuenta, const QString& pagina,
                      int msDemora = 0) {
  ServidorOAuth::preparaNavegante(c.ca(), modo, cuenta, pagina, msDemora);
}

// The page the browser showed last, once the navegante has written it.
QString paginaFinal(const QString& ruta) {
  // Waits at most 100 × 50 ms = 5 s for the file, because another process writes it. If it never
  // appears, the open below fails and the placeholder returned makes the caller's comparison fail
  // with a readable text.
  for (int i = 0; i < 100 && !QFile::exists(ruta); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return "<sin página>";
  return QString::fromUtf8(f.readAll());
}

// A claim of a JWT's payload, read without checking the signature (Dovecot checks it).
std::string reclamo(const std::string& jwt, const char* nombre) {
  // A signed JWT is header.payload.signature, so index 1 is the payload, in base64url. With any
  // other number of parts the placeholder comes back, which matches no expected claim. A claim
  // that is absent or is not a string comes back as "".
  const QList<QByteArray> partes = QByteArray::fromStdString(jwt).split('.');
  if (partes.size() != 3) return "<no es un JWT>";
  const QByteArray carga = QByteArray::fromBase64(partes[1], QByteArray::Base64UrlEncoding);
  return QJsonDocument::fromJson(carga).object().value(nombre).toString().toStdString();
}

::testing::AssertionResult sinSecretos(const std::string& texto, const std::vector<std::string>& secretos) {
  // Empty secrets are skipped because find("") succeeds at position 0 of any text, which would
  // report a leak that is not there. Pass the real token values, since an empty one checks
  // nothing.
  for (const std::string& s : secretos) {
    if (!s.empty() && texto.find(s) != std::string::npos) {
      return ::testing::AssertionFailure() << "el texto contiene un secreto: " << texto;
    }
  }
  return ::testing::AssertionSuccess();
}

// What a test against the provider needs, built in the order of declaration: the certificates,
// then the folder, then the provider that uses the certificates, then the account, which needs the
// provider's addresses and writes its ini in the folder. Reordering the members would hand
// cuentaDe objects not yet constructed. Destruction runs backwards, so the provider goes before
// the certificates and the folder.
struct Entorno {
  Certificados cert;
  QTemporaryDir dir;
  std::unique_ptr<ServidorOAuth> proveedor;
  // Open to change after construction: tests replace its flow or its CA file before they build a
  // session or make a request.
  CuentaOAuth cuenta;

  explicit Entorno(const OpcionesProveedor& opciones = {})
      : proveedor(std::make_unique<ServidorOAuth>(cert.cert(), cert.clave(), opciones)),
        cuenta(cuentaDe(*proveedor, cert, dir)) {}

  // One path for both sides: the navegante is told to write its last page here, and paginaFinal
  // reads it.
  QString pagina() const { return dir.filePath("pagina.txt"); }

  // A whole browser sign-in as the given user, for tests whose subject comes afterwards. It blocks
  // until the tokens arrive, for up to 20 seconds. The navegante has to be prepared first, because
  // iniciaEnNavegador is what opens it. The tokens are only returned: a test that wants them in a
  // session passes them to guardaInicio.
  TokensOAuth iniciaComo(const char* usuario) {
    preparaNavegante(cert, "entra", usuario, pagina());
    OpcionesNavegador o;
    o.limite = std::chrono::seconds(20);
    return iniciaEnNavegador(cuenta, o, kSinCancelar);
  }
};

// ---------------------------------------------------------------- settings

struct CasoAjustes {
  const char* nombre;
  // Written in this order under [buzon]. A key left out here is missing from the file, which is
  // how the rows test defaults and missing settings.
  std::vector<std::pair<const char*, const char*>> claves;
  ServicioOAuth servicio;
  // A sound reading: the authorization endpoint and the scope; otherwise the
  // error's words, all of which must be in the text.
  const char* autorizacion;
  const char* ambito;
  // Chooses the branch of the test: empty means the reading must succeed, and then the two fields
  // above are compared. In the rows that expect an error those two are "" and are not looked at.
  std::vector<const char*> error;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it, it would dump the bytes of the struct. The other case types have one for the same
// reason.
void PrintTo(const CasoAjustes& c, std::ostream* os) { *os << c.nombre; }

class LecturaCuenta : public ::testing::TestWithParam<CasoAjustes> {};

// Writes the row's keys to a real ini file and reads them back through leeCuentaOAuth. A refusal
// must be of kind Ajustes, and its text must name the group and the full path of the file besides
// the row's words, so that whoever edits the settings knows where to go.
TEST_P(LecturaCuenta, DaLosPuntosDelProveedorONombraLaClaveYElArchivo) {
  const CasoAjustes& caso = GetParam();
  QTemporaryDir dir;
  const QString ruta = dir.filePath("telvio.ini");
  {
    QSettings ini(ruta, QSettings::IniFormat);
    ini.beginGroup("buzon");
    for (const auto& [clave, valor] : caso.claves) ini.setValue(clave, valor);
  }
  QSettings ini(ruta, QSettings::IniFormat);
  ini.beginGroup("buzon");
  if (caso.error.empty()) {
    const CuentaOAuth c = leeCuentaOAuth(ini, caso.servicio);
    EXPECT_EQ(c.autorizacion, caso.autorizacion);
    EXPECT_EQ(c.ambito, caso.ambito);
    return;
  }
  try {
    leeCuentaOAuth(ini, caso.servicio);
    // FAIL() records the failure and returns from the test; it throws nothing here, so the catch
    // below does not mistake it for the expected error.
    FAIL() << "se aceptaron los ajustes";
  } catch (const ErrorOAuth& e) {
    EXPECT_EQ(e.fallo(), FalloOAuth::Ajustes);
    const std::string texto = e.what();
    EXPECT_NE(texto.find("[buzon]"), std::string::npos) << texto;
    EXPECT_NE(texto.find(ruta.toStdString()), std::string::npos) << texto;
    for (const char* palabra : caso.error) EXPECT_NE(texto.find(palabra), std::string::npos) << texto;
  }
}

// The row without ClientId and with an unknown Proveedor expects both complaints in one text, so
// the reader has to gather the problems and not stop at the first. Tenant becomes a segment of the
// address, as centro.onmicrosoft.com does in the second row, which is why a value with slashes is
// refused. The names given by the lambda must stay unique and alphanumeric, as GoogleTest requires
// of parameter names.
INSTANTIATE_TEST_SUITE_P(
    Ajustes, LecturaCuenta,
    ::testing::Values(
        CasoAjustes{"MicrosoftSinTenantEsOrganizations",
                    {{"Proveedor", "microsoft"}, {"ClientId", "0f1e2d3c-aaaa-bbbb-cccc-1234567890ab"}},
                    ServicioOAuth::Imap,
                    "https://login.microsoftonline.com/organizations/oauth2/v2.0/authorize",
                    "https://outlook.office.com/IMAP.AccessAsUser.All offline_access",
                    {}},
        CasoAjustes{"MicrosoftParaEnviarPideSmtpSend",
                    {{"Proveedor", "microsoft"}, {"ClientId", "abc"}, {"Tenant", "centro.onmicrosoft.com"}},
                    ServicioOAuth::Smtp,
                    "https://login.microsoftonline.com/centro.onmicrosoft.com/oauth2/v2.0/authorize",
                    "https://outlook.office.com/SMTP.Send offline_access",
                    {}},
        CasoAjustes{"Google",
                    {{"Proveedor", "google"}, {"ClientId", "123-abc.apps.googleusercontent.com"}},
                    ServicioOAuth::Imap,
                    "https://accounts.google.com/o/oauth2/v2/auth",
                    "https://mail.google.com/",
                    {}},
        CasoAjustes{"OtroConDireccionHttp",
                    {{"Proveedor", "otro"},
                     {"ClientId", "abc"},
                     {"Autorizacion", "http://sso.centro.es/auth"},
                     {"Token", "https://sso.centro.es/token"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"el ajuste Autorizacion", "https://", "Corríjalo"}},
        CasoAjustes{"OtroSinPuntos",
                    {{"Proveedor", "otro"}, {"ClientId", "abc"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"faltan los ajustes Autorizacion y Token", "Escríbalos"}},
        CasoAjustes{"SinClientIdYProveedorDesconocido",
                    {{"Proveedor", "yahoo"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"falta el ajuste ClientId", "Proveedor no admite «yahoo»", "microsoft, google u otro"}},
        CasoAjustes{"GoogleConCodigoEnOtroDispositivo",
                    {{"Proveedor", "google"}, {"ClientId", "abc"}, {"Flujo", "dispositivo"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"el ajuste Flujo no admite «dispositivo» con Proveedor=google"}},
        CasoAjustes{"FlujoDesconocido",
                    {{"Proveedor", "microsoft"}, {"ClientId", "abc"}, {"Flujo", "movil"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"el ajuste Flujo no admite «movil»: escriba navegador o dispositivo"}},
        CasoAjustes{"TenantQueCambiariaLaDireccion",
                    {{"Proveedor", "microsoft"}, {"ClientId", "abc"}, {"Tenant", "x/../../evil"}},
                    ServicioOAuth::Imap,
                    "",
                    "",
                    {"el ajuste Tenant no admite"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- browser

struct CasoNavegador {
  const char* nombre;
  const char* modo;  // of the navegante
  // How long iniciaEnNavegador waits for the browser to come back. The row whose browser closes
  // has to use it up, so it is kept short there.
  int msLimite;
  std::optional<FalloOAuth> fallo;  // none: tokens
  const char* enPagina;             // words of the browser's last page; null: it shows none
  const char* enError;              // words of the error
};

void PrintTo(const CasoNavegador& c, std::ostream* os) { *os << c.nombre; }

class InicioNavegador : public ::testing::TestWithParam<CasoNavegador> {};

// Runs the browser flow once with the navegante behaving as the row says. On success the token
// must belong to the teacher and come from this provider; otherwise both the kind of failure and
// its words are checked. What the browser showed is checked in either case, if the row names a
// page.
TEST_P(InicioNavegador, DaTokensOSeNiegaConSuMotivo) {
  const CasoNavegador& caso = GetParam();
  Entorno e;
  preparaNavegante(e.cert, caso.modo, kProfesora, e.pagina());
  OpcionesNavegador o;
  o.limite = std::chrono::milliseconds(caso.msLimite);
  o.usuario = kProfesora;
  if (!caso.fallo) {
    const TokensOAuth t = iniciaEnNavegador(e.cuenta, o, kSinCancelar);
    EXPECT_EQ(reclamo(t.acceso, "email"), kProfesora);
    EXPECT_EQ(reclamo(t.acceso, "iss"), e.proveedor->emisor());
    EXPECT_FALSE(t.renovacion.empty());
    // The expiry is an absolute time on the system clock, worked out from the lifetime the
    // provider grants. Five minutes ahead would not hold if that lifetime were lost or taken in
    // the wrong unit.
    EXPECT_GT(t.caduca, std::chrono::system_clock::now() + std::chrono::minutes(5));
  } else {
    try {
      iniciaEnNavegador(e.cuenta, o, kSinCancelar);
      FAIL() << "se inició la sesión";
    } catch (const ErrorOAuth& error) {
      EXPECT_EQ(error.fallo(), *caso.fallo) << error.what();
      EXPECT_NE(std::string(error.what()).find(caso.enError), std::string::npos) << error.what();
    }
  }
  // The sign-in can return before the navegante, a process of its own, has saved its page, so the
  // text is read through the waiting paginaFinal.
  if (caso.enPagina) {
    EXPECT_TRUE(paginaFinal(e.pagina()).contains(QString::fromUtf8(caso.enPagina)))
        << paginaFinal(e.pagina()).toStdString();
  }
}

// The 1500 ms limit is expected in the error as "1 segundo": whole seconds, with the fraction
// dropped and the noun in the singular. Changing that limit means changing the expected words with
// it.
INSTANTIATE_TEST_SUITE_P(
    Navegador, InicioNavegador,
    ::testing::Values(
        CasoNavegador{"EntraYVuelveAlInforme", "entra", 20000, std::nullopt,
                      "Ha iniciado sesión. Ya puede cerrar esta ventana y volver al informe de la clase.",
                      ""},
        CasoNavegador{"RedireccionConOtroStateRechazada", "estado-falso", 20000, FalloOAuth::RespuestaAjena,
                      "Telvio la ha rechazado por seguridad", "no coincide su parámetro state"},
        CasoNavegador{"NavegadorCerradoSeDejaDeEsperar", "cierra", 1500, FalloOAuth::SinRespuesta, nullptr,
                      "el navegador no volvió a Telvio en 1 segundo"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- sign-in, then silent runs

struct CasoInicio {
  const char* nombre;
  // Put into the account over whatever the settings gave, so the same test body covers both ways
  // of signing in.
  FlujoOAuth flujo;
};

void PrintTo(const CasoInicio& c, std::ostream* os) { *os << c.nombre; }

class InicioYDespues : public ::testing::TestWithParam<CasoInicio> {};

// The life of an installation in three steps: a session with nothing stored refuses to give a
// token, an interactive sign-in fills the store, and a second session on the same store gets a
// token with nobody present. Both flows must leave the store in a state that serves the later run
// equally well.
TEST_P(InicioYDespues, LaPrimeraVezSeIniciaSesionYLuegoBastaElTokenGuardado) {
  Entorno e;
  e.cuenta.flujo = GetParam().flujo;
  QTemporaryDir casa;
  // The folder "telvio" does not exist yet under the temporary one, so the store also has to
  // create it when the first token is saved.
  const AlmacenToken almacen(casa.filePath("telvio/buzon.token"));
  SesionOAuth primera(e.cuenta, almacen);
  try {
    primera.tokenAcceso(kSinCancelar);
    FAIL() << "un token sin haber iniciado sesión";
  } catch (const ErrorOAuth& error) {
    // An assertion that ends the test: had the failure been of another kind, the sign-in that
    // follows would start from a state this test does not mean to cover.
    ASSERT_EQ(error.fallo(), FalloOAuth::SesionCaducada) << error.what();
  }
  preparaNavegante(e.cert, "entra", kProfesora, e.pagina(), 500);
  OpcionesNavegador o;
  o.limite = std::chrono::seconds(20);
  int codigosMostrados = 0;
  // The flow is taken from the account inside the session. The callback that shows a code is
  // expected to run once in the device flow and not at all in the browser flow, which the counter
  // checks.
  iniciaSesionOAuth(
      primera, o,
      [&](const CodigoDispositivo& c) {
        ++codigosMostrados;
        // Started detached so that the callback returns at once: the code is confirmed by that
        // process while the flow goes on polling for the answer.
        QProcess::startDetached("node",
                                {ServidorOAuth::navegante(), QString::fromStdString(c.direccionCompleta)});
      },
      kSinCancelar);
  EXPECT_EQ(codigosMostrados, GetParam().flujo == FlujoOAuth::Dispositivo ? 1 : 0);
  const std::string acceso = primera.tokenAcceso(kSinCancelar);
  EXPECT_EQ(reclamo(acceso, "email"), kProfesora);

  // A later run: nobody at a browser, only the stored refresh token.
  qputenv("TELVIO_PRUEBA_MODO", "cierra");
  // A new session object has no access token in memory, so the file is all it shares with the
  // first one, as between two runs of the program.
  SesionOAuth despues(e.cuenta, almacen);
  const std::string otro = despues.tokenAcceso(kSinCancelar);
  // A different token shows that a refresh took place and that the first access token was not
  // simply handed over again.
  EXPECT_NE(otro, acceso);
  EXPECT_EQ(reclamo(otro, "email"), kProfesora);
}

INSTANTIATE_TEST_SUITE_P(Inicio, InicioYDespues,
                         ::testing::Values(CasoInicio{"EnElNavegador", FlujoOAuth::Navegador},
                                           CasoInicio{"ConCodigo", FlujoOAuth::Dispositivo}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- refresh

TEST(RenovacionOAuth, GuardaElTokenRotadoYElProveedorRechazaElViejo) {
  // Follows one refresh token through its rotation. The provider gives a new one at each refresh
  // and stops accepting the one used, so the session must put the new one in the file; if it kept
  // the old one, the next run would have to sign in again.
  Entorno e;
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("telvio/buzon.token"));
  SesionOAuth sesion(e.cuenta, almacen);
  const TokensOAuth inicio = e.iniciaComo(kProfesora);
  sesion.guardaInicio(inicio);
  ASSERT_EQ(almacen.lee(), inicio.renovacion);
  EXPECT_EQ(sesion.tokenAcceso(kSinCancelar), inicio.acceso) << "sin caducar, el de memoria";

  // Drops the access token held in memory, which would otherwise still be good, so that the next
  // call has to refresh.
  sesion.olvidaAcceso();
  const std::string nuevo = sesion.tokenAcceso(kSinCancelar);
  EXPECT_NE(nuevo, inicio.acceso);
  EXPECT_EQ(reclamo(nuevo, "email"), kProfesora);
  const std::optional<std::string> rotado = almacen.lee();
  ASSERT_TRUE(rotado);
  EXPECT_NE(*rotado, inicio.renovacion);

  try {
    // Goes straight to the provider with the spent token, past the session and the store. The
    // refusal has to arrive as SesionCaducada, the kind that a missing or revoked token gives too.
    renuevaTokens(e.cuenta, inicio.renovacion, kSinCancelar);
    FAIL() << "el proveedor aceptó un token ya rotado";
  } catch (const ErrorOAuth& error) {
    EXPECT_EQ(error.fallo(), FalloOAuth::SesionCaducada) << error.what();
    // Error texts reach the user and may quote the provider, so none of the four tokens seen so
    // far may appear in this one.
    EXPECT_TRUE(sinSecretos(error.what(), {inicio.renovacion, *rotado, inicio.acceso, nuevo}));
  }
}

TEST(RenovacionOAuth, AccesoQueEstaPorCaducarSeRenuevaAntesDeUsarlo) {
  // Access tokens that last 30 seconds. The one from the sign-in is still valid when tokenAcceso
  // is called, so a check for "already expired" alone would return it; the session has to count a
  // margin before the expiry.
  Entorno e({.sAcceso = 30});
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("buzon.token"));
  SesionOAuth sesion(e.cuenta, almacen);
  const TokensOAuth inicio = e.iniciaComo(kProfesora);
  sesion.guardaInicio(inicio);
  // Thirty seconds left: too few for a mail dialogue that starts with it.
  const std::string usado = sesion.tokenAcceso(kSinCancelar);
  EXPECT_NE(usado, inicio.acceso);
  EXPECT_EQ(reclamo(usado, "email"), kProfesora);
  EXPECT_NE(almacen.lee(), inicio.renovacion) << "el token rotado, guardado";
}

TEST(RenovacionOAuth, TokenRevocadoPideIniciarSesionDeNuevo) {
  Entorno e;
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("buzon.token"));
  SesionOAuth sesion(e.cuenta, almacen);
  const TokensOAuth inicio = e.iniciaComo(kProfesora);
  sesion.guardaInicio(inicio);
  // Revokes the refresh token behind the session's back, leaving the file as it was. The
  // revocation standard, RFC 7009, has the server answer 200 even for a token it does not know, so
  // this status shows just that the request was taken; the refusal further down proves the effect.
  const auto revocacion = oauth::enviaFormulario(
      e.cuenta, e.proveedor->revocacion(),
      {{"token", inicio.renovacion}, {"token_type_hint", "refresh_token"}, {"client_id", e.cuenta.clientId}},
      kSinCancelar);
  ASSERT_EQ(revocacion.estado, 200) << revocacion.cuerpo;

  // Without this, the session would hand out the access token it still holds in memory and never
  // learn of the revocation.
  sesion.olvidaAcceso();
  try {
    sesion.tokenAcceso(kSinCancelar);
    FAIL() << "se renovó un token revocado";
  } catch (const ErrorOAuth& error) {
    EXPECT_EQ(error.fallo(), FalloOAuth::SesionCaducada);
    const std::string texto = error.what();
    EXPECT_NE(texto.find("inicie sesión de nuevo"), std::string::npos) << texto;
    // invalid_grant is the OAuth error code for a refresh token that is no longer good. The user's
    // advice comes in our words and the provider's own code follows in parentheses, for whoever
    // has to look into it.
    EXPECT_NE(texto.find("(invalid_grant"), std::string::npos) << "las palabras del proveedor: " << texto;
    EXPECT_TRUE(sinSecretos(texto, {inicio.renovacion, inicio.acceso}));
  }
}

TEST(RenovacionOAuth, ProveedorConCertificadoDeOtraAutoridadRechazado) {
  Entorno e;
  // CaFile names a CA that did not sign the provider's certificate: TLS is
  // checked for the endpoints as for the mail server.
  e.cuenta.ficheroCa = e.cert.otraCa().toStdString();
  try {
    // Any string will do as the token: the handshake must fail before a request is sent, so the
    // provider never gets to judge it.
    renuevaTokens(e.cuenta, "un-token-cualquiera", kSinCancelar);
    FAIL() << "se habló con un proveedor sin comprobar su certificado";
  } catch (const ErrorOAuth& error) {
    EXPECT_EQ(error.fallo(), FalloOAuth::Conexion);
    const std::string texto = error.what();
    EXPECT_NE(
        texto.find(
            "el certificado del servidor localhost del proveedor de inicio de sesión no es de confianza"),
        std::string::npos)
        << texto;
    EXPECT_TRUE(sinSecretos(texto, {"un-token-cualquiera"}));
  }
}

TEST(RenovacionOAuth, SinTokenGuardadoPideIniciarSesion) {
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("buzon.token"));
  // Built by hand, with no Entorno and so no provider running: that the token is missing has to be
  // found out from the store alone.
  CuentaOAuth cuenta;
  cuenta.token = "https://127.0.0.1:1/token";  // never asked
  SesionOAuth sesion(cuenta, almacen);
  try {
    sesion.tokenAcceso(kSinCancelar);
    FAIL();
  } catch (const ErrorOAuth& error) {
    EXPECT_EQ(error.fallo(), FalloOAuth::SesionCaducada) << error.what();
  }
}

// ---------------------------------------------------------------- device flow

struct CasoDispositivo {
  const char* nombre;
  // Left as {} for the provider's defaults. The rows that change it shorten or lengthen the life
  // of the device code, in seconds, or make the provider ask the client to slow down.
  OpcionesProveedor proveedor;
  const char* modo;  // of the person who confirms the code; null: nobody does
  std::optional<FalloOAuth> fallo;
  std::vector<const char*> sondeos;  // the provider's answers in order ("" a token)
  int msTrasRalentizar;              // least gap after a slow_down, when there is one
};

void PrintTo(const CasoDispositivo& c, std::ostream* os) { *os << c.nombre; }

class InicioDispositivo : public ::testing::TestWithParam<CasoDispositivo> {};

// Runs the device flow and then asks the provider what it saw. The result alone would not show a
// client that polls too fast, so the provider's record of the polls, with its answers and times,
// is compared with the row.
TEST_P(InicioDispositivo, SondeaAlRitmoDelProveedor) {
  const CasoDispositivo& caso = GetParam();
  Entorno e(caso.proveedor);
  // The person confirms a moment after reading the code, so the first poll
  // finds the authorization pending.
  preparaNavegante(e.cert, caso.modo ? caso.modo : "cierra", kProfesora, e.pagina(), 1500);
  CodigoDispositivo visto;
  // Keeps the code for the checks below and, if the row has a person, sends one to the address
  // that already carries the code. It must return promptly, since polling goes on afterwards.
  const auto muestra = [&](const CodigoDispositivo& c) {
    visto = c;
    if (caso.modo)
      QProcess::startDetached("node",
                              {ServidorOAuth::navegante(), QString::fromStdString(c.direccionCompleta)});
  };
  // Stays empty when tokens arrive, so one comparison with the row covers success and failure; an
  // unexpected error is printed with its text.
  std::optional<FalloOAuth> fallo;
  std::string texto;
  try {
    const TokensOAuth t = iniciaEnDispositivo(e.cuenta, muestra, kSinCancelar);
    EXPECT_EQ(reclamo(t.acceso, "email"), kProfesora);
    EXPECT_FALSE(t.renovacion.empty());
  } catch (const ErrorOAuth& error) {
    fallo = error.fallo();
    texto = error.what();
  }
  EXPECT_EQ(fallo, caso.fallo) << texto;
  EXPECT_FALSE(visto.codigo.empty());
  EXPECT_EQ(visto.direccion, e.proveedor->emisor() + "/device");

  // The tests' provider lists its polls at this address as a JSON array, each with the "error" it
  // answered and its time in "ms". An empty form is enough to ask for it.
  const auto r =
      oauth::enviaFormulario(e.cuenta, e.proveedor->emisor() + "/prueba/sondeos", {}, kSinCancelar);
  const QJsonArray sondeos = QJsonDocument::fromJson(QByteArray::fromStdString(r.cuerpo)).array();
  std::vector<std::string> respuestas;
  // A poll that was answered with tokens has no "error", and the missing value turns into "",
  // which is how the rows write it.
  for (const auto& s : sondeos) respuestas.push_back(s.toObject()["error"].toString().toStdString());
  // The provider may answer "pending" once more or less, depending on when the person confirms.
  std::vector<std::string> esperadas(caso.sondeos.begin(), caso.sondeos.end());
  // std::unique joins equal neighbours: pending, pending, "" becomes pending, "". The order of the
  // different answers still counts.
  respuestas.erase(std::unique(respuestas.begin(), respuestas.end()), respuestas.end());
  EXPECT_EQ(respuestas, esperadas);
  // Works on the full list and not on the joined one, so the gap between two pending answers is
  // measured too. It starts at 1 because each gap needs a poll before it.
  for (qsizetype i = 1; i < sondeos.size(); ++i) {
    const qint64 hueco =
        sondeos[i].toObject()["ms"].toInteger() - sondeos[i - 1].toObject()["ms"].toInteger();
    const bool trasRalentizar = sondeos[i - 1].toObject()["error"].toString() == "slow_down";
    // 950 ms is one second less 50 ms of tolerance. After a slow_down the standard adds five
    // seconds to the interval, so the next gap must be about 1 + 5 = 6 s, and the row gives 5950
    // with the same tolerance.
    EXPECT_GE(hueco, trasRalentizar ? caso.msTrasRalentizar : 950) << "sondeo " << i;
  }
}

// The expired code lives 2 seconds and nobody confirms it: at one poll a second an early one finds
// it pending and a later one finds it expired. In the rows with a person, the 1.5 s delay set in
// the test leaves time for a first poll before the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Dispositivo, InicioDispositivo,
    ::testing::Values(
        CasoDispositivo{"PendienteYLuegoTokens", {}, "entra", std::nullopt, {"authorization_pending", ""}, 0},
        // A client that never slows down finds its code expired, and fails here.
        CasoDispositivo{"RalentizaAnadeCincoSegundos",
                        {.sDispositivo = 20, .ralentiza = true},
                        "entra",
                        std::nullopt,
                        {"slow_down", ""},
                        5950},
        CasoDispositivo{"CodigoCaducado",
                        {.sDispositivo = 2},
                        nullptr,
                        FalloOAuth::CodigoCaducado,
                        {"authorization_pending", "expired_token"},
                        0},
        CasoDispositivo{"PermisoNegado",
                        {},
                        "niega",
                        FalloOAuth::Denegado,
                        {"authorization_pending", "access_denied"},
                        0}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- SASL

struct CasoSasl {
  const char* nombre;
  // Computed while the rows are being built, before any test runs; the test body just compares two
  // strings.
  std::string respuesta;
  const char* esperada;
};

void PrintTo(const CasoSasl& c, std::ostream* os) { *os << c.nombre; }

class RespuestaSasl : public ::testing::TestWithParam<CasoSasl> {};

TEST_P(RespuestaSasl, EsLaDeLaDocumentacion) { EXPECT_EQ(GetParam().respuesta, GetParam().esperada); }

// In the last row the comma and the equals sign have to be escaped because both have a meaning in
// the header that starts the response: a comma ends a field there, and an unescaped one would cut
// the user name short.
INSTANTIATE_TEST_SUITE_P(
    Sasl, RespuestaSasl,
    ::testing::Values(
        // Google's description of XOAUTH2.
        CasoSasl{"Xoauth2DeGoogle",
                 respuestaXoauth2("someuser@example.com", "ya29.vF9dft4qmTc2Nvb3RlckBhdHRhdmlzdGEuY29tCg"),
                 "dXNlcj1zb21ldXNlckBleGFtcGxlLmNvbQFhdXRoPUJlYXJlciB5YTI5LnZGOWRmdDRxbVRjMk52YjNSbGNrQmhkSFJ"
                 "oZG1semRH"
                 "RXVZMjl0Q2cBAQ=="},
        // RFC 7628, 4.1.
        CasoSasl{"OauthbearerDelRfc",
                 respuestaOauthbearer("user@example.com", "server.example.com", 143,
                                      "vF9dft4qmTc2Nvb3RlckBhbHRhdmlzdGEuY29tCg=="),
                 "bixhPXVzZXJAZXhhbXBsZS5jb20sAWhvc3Q9c2VydmVyLmV4YW1wbGUuY29tAXBvcnQ9MTQzAWF1dGg9QmVhcmVyIHZ"
                 "GOWRmdDRx"
                 "bVRjMk52YjNSbGNrQmhiSFJoZG1semRHRXVZMjl0Q2c9PQEB"},
        // RFC 5801's saslname: "n,a=a=2Cb=3Dc@x,\x01host=h\x01port=1\x01auth=Bearer t\x01\x01".
        CasoSasl{"OauthbearerEscapaComaEIgual", respuestaOauthbearer("a,b=c@x", "h", 1, "t"),
                 "bixhPWE9MkNiPTNEY0B4LAFob3N0PWgBcG9ydD0xAWF1dGg9QmVhcmVyIHQBAQ=="}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- Dovecot

// Signs in to Dovecot over IMAPS as `usuario` with the token, through libcurl
// as the report does (never CURLOPT_HTTPAUTH on a mail transfer).
CURLcode entraConLibcurl(int puerto, const QString& ca, const std::string& usuario, const std::string& token,
                         const char* mecanismo) {
  CURL* h = curl_easy_init();
  const std::string url = "imaps://localhost:" + std::to_string(puerto) + "/";
  const std::string ficheroCa = ca.toStdString();
  // Restricts libcurl to this one mechanism. Otherwise it would choose among those the server
  // offers, and a test could pass with another one.
  const std::string opciones = std::string("AUTH=") + mecanismo;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_CAINFO, ficheroCa.c_str());
  curl_easy_setopt(h, CURLOPT_USERNAME, usuario.c_str());
  curl_easy_setopt(h, CURLOPT_XOAUTH2_BEARER, token.c_str());
  curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, opciones.c_str());
  // Replaces the listing libcurl would ask for by default with a command that does nothing, so the
  // result of the transfer reflects the connection and the sign-in.
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10000L);
  // Returning n tells libcurl that all the data was taken; less would abort the transfer. The plus
  // sign turns the lambda into a plain function pointer, which a variadic function such as
  // curl_easy_setopt needs.
  curl_easy_setopt(
      h, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t, std::size_t n, void*) { return n; });
  const CURLcode r = curl_easy_perform(h);
  curl_easy_cleanup(h);
  return r;
}

// Speaks IMAP itself over openssl s_client: AUTHENTICATE with our own initial
// response. The tagged answer ("a OK ...", "a NO ...").
std::string autenticaAMano(int puerto, const QString& ca, const std::string& mecanismo,
                           const std::string& respuesta) {
  QProcess p;
  // Brings openssl's own errors into the same stream, so that a failed connection or certificate
  // check is visible in the text returned when no answer comes.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // With -quiet the session details are not printed among the IMAP lines, and the end of our input
  // does not close the connection. With -verify_return_error a certificate that fails the check
  // stops the handshake instead of just being reported.
  p.start("openssl", {"s_client", "-quiet", "-verify_return_error", "-CAfile", ca, "-connect",
                      "localhost:" + QString::number(puerto)});
  QByteArray leido;
  // The first line from here on that begins with `uno` or `otro`.
  qsizetype desde = 0;
  // Consumes complete lines and skips those with neither prefix. `desde` moves past each line
  // looked at, so a later call cannot match an old one, and an unfinished line waits for its line
  // end. After 100 rounds of up to 100 ms, some 10 s, it gives back all that was read behind a
  // marker that starts with neither "a OK" nor "a NO".
  const auto esperaLinea = [&](const QByteArray& uno, const QByteArray& otro = "* OK") {
    for (int i = 0; i < 100; ++i) {
      qsizetype fin;
      while ((fin = leido.indexOf('\n', desde)) >= 0) {
        const QByteArray l = leido.mid(desde, fin - desde);
        desde = fin + 1;
        if (l.startsWith(uno) || l.startsWith(otro)) return l.trimmed().toStdString();
      }
      p.waitForReadyRead(100);
      leido += p.readAll();
    }
    return std::string("<sin respuesta>: ") + leido.toStdString();
  };
  // The server speaks first in IMAP: its greeting is consumed here, before the command is sent.
  esperaLinea("* OK");
  p.write(QByteArray::fromStdString("a AUTHENTICATE " + mecanismo + " " + respuesta + "\r\n"));
  // Two outcomes are possible: the tagged result at once, or a "+ " line that must be answered
  // before the tagged result comes.
  std::string r = esperaLinea("a ", "+ ");
  // A refused token first gets a "+ <error>" challenge, to be answered empty
  // (XOAUTH2) or with ^A (OAUTHBEARER, RFC 7628 3.2.3) before the NO.
  if (r.rfind("+ ", 0) == 0) {
    p.write(mecanismo == "XOAUTH2" ? "\r\n" : "AQ==\r\n");
    r = esperaLinea("a ", "a ");
  }
  // The logout makes the server close the connection, and that is what ends s_client. The answer
  // is already in `r`, so the wait is for an orderly end, 3 seconds at most.
  p.write("b LOGOUT\r\n");
  p.closeWriteChannel();
  p.waitForFinished(3000);
  return r;
}

struct CasoImap {
  const char* nombre;
  const char* cuentaDelToken;  // who signed in at the provider
  const char* mecanismo;
  bool aMano;  // our own SASL response, not libcurl's
  // What the server must do. When false, the reason in enRegistro is looked for as well.
  bool entra;
  const char* enRegistro;  // why Dovecot refused, in its log
  int sAcceso = 600;       // the access token's lifetime; it is used after it
};

void PrintTo(const CasoImap& c, std::ostream* os) { *os << c.nombre; }

class EntradaImap : public ::testing::TestWithParam<CasoImap> {};

// Gets a real token from the provider and presents it to a real Dovecot, through libcurl or with
// the response built by the program's own functions. The sign-in always asks for the teacher's
// mailbox, whoever the token belongs to, and that is what makes the rows with kOtra a mismatch.
TEST_P(EntradaImap, DovecotCompruebaElToken) {
  const CasoImap& caso = GetParam();
  Entorno e({.sAcceso = caso.sAcceso});
  // Dovecot is given the provider's issuer and its folder of keys, against which it checks the
  // token. The provider must therefore exist first, and the password plays no part.
  prueba::ServidorImap imap(e.cert.cert(), e.cert.clave(), kProfesora, "no-se-usa", {},
                            prueba::OAuthImap{e.proveedor->emisor(), e.proveedor->carpetaClaves()});
  const TokensOAuth t = e.iniciaComo(caso.cuentaDelToken);
  // Tokens with the usual 600 seconds skip this. With the row's 2 seconds, the test sleeps until
  // 1.1 s after the expiry, about 3 s from the sign-in; the margin is over a second because a
  // JWT's times are normally whole seconds.
  if (t.caduca < std::chrono::system_clock::now() + std::chrono::minutes(1)) {
    std::this_thread::sleep_until(t.caduca + std::chrono::milliseconds(1100));
  }
  if (!caso.aMano) {
    const CURLcode r = entraConLibcurl(imap.puerto(), e.cert.ca(), kProfesora, t.acceso, caso.mecanismo);
    // Expects exactly the login error, so a failed TLS check or a timeout does not pass for a
    // refused token.
    EXPECT_EQ(r, caso.entra ? CURLE_OK : CURLE_LOGIN_DENIED) << curl_easy_strerror(r) << "\n"
                                                             << imap.registro().toStdString();
  } else {
    // The OAUTHBEARER response also names the host and port the client connected to, while XOAUTH2
    // carries just the user and the token.
    const std::string respuesta =
        std::string(caso.mecanismo) == "XOAUTH2"
            ? respuestaXoauth2(kProfesora, t.acceso)
            : respuestaOauthbearer(kProfesora, "localhost", imap.puerto(), t.acceso);
    const std::string r = autenticaAMano(imap.puerto(), e.cert.ca(), caso.mecanismo, respuesta);
    EXPECT_EQ(r.rfind(caso.entra ? "a OK" : "a NO", 0), 0u) << r << "\n" << imap.registro().toStdString();
  }
  if (!caso.entra) {
    // Dovecot's log process writes the auth process's lines a moment later.
    for (int i = 0; i < 40 && !imap.registro().contains(caso.enRegistro); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The refusal looks the same to the client for a token of another mailbox and for an expired
    // one; the log tells them apart.
    EXPECT_TRUE(imap.registro().contains(caso.enRegistro)) << imap.registro().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dovecot, EntradaImap,
    ::testing::Values(CasoImap{"Xoauth2ConLibcurl", kProfesora, "XOAUTH2", false, true, ""},
                      CasoImap{"TokenDeOtroBuzonRechazado", kOtra, "XOAUTH2", false, false, "did not match"},
                      CasoImap{"TokenCaducadoRechazado", kProfesora, "XOAUTH2", false, false, "expired", 2},
                      CasoImap{"Xoauth2ANuestraManera", kProfesora, "XOAUTH2", true, true, ""},
                      CasoImap{"OauthbearerANuestraManera", kProfesora, "OAUTHBEARER", true, true, ""},
                      CasoImap{"OauthbearerDeOtroBuzonRechazado", kOtra, "OAUTHBEARER", true, false,
                               "did not match"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- token file

TEST(AlmacenToken, PrivadoDesdeElPrimerByteYSustituidoDeUnaVez) {
  // Saves twice into folders that do not exist yet, then checks the modes of the file and its
  // folder, that the second value replaced the first, and that a single file is left.
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("config/telvio/buzon.token"));
  // The widest umask: the file's mode must not come from it.
  const mode_t antes = ::umask(0);
  almacen.guarda("primero");
  almacen.guarda("segundo");
  ::umask(antes);
  struct stat estado {};
  ASSERT_EQ(::stat(QFile::encodeName(almacen.ruta()).constData(), &estado), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions alone.
  EXPECT_EQ(estado.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(casa.filePath("config/telvio")).constData(), &estado), 0);
  EXPECT_EQ(estado.st_mode & 0777, 0700u) << "la carpeta que crea Telvio";
  EXPECT_EQ(almacen.lee(), "segundo");
  EXPECT_EQ(QDir(casa.filePath("config/telvio")).entryList(QDir::Files), QStringList{"buzon.token"})
      << "ningún archivo a medias";
}

TEST(AlmacenToken, RechazaUnArchivoQueOtrosPuedenLeer) {
  QTemporaryDir casa;
  const AlmacenToken almacen(casa.filePath("buzon.token"));
  almacen.guarda("secreto-de-prueba");
  // Owner read and write plus read for others is 0400 + 0200 + 0004 = 0604, the mode the error has
  // to quote.
  QFile::setPermissions(almacen.ruta(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  try {
    almacen.lee();
    FAIL() << "se leyó un token que otros pueden leer";
  } catch (const ErrorOAuth& e) {
    // A file with the wrong mode is an error of the store and not a missing session: signing in
    // again is not the advice that fits, and the text must not show the token.
    EXPECT_EQ(e.fallo(), FalloOAuth::Almacen);
    const std::string texto = e.what();
    EXPECT_NE(texto.find("permisos 0604"), std::string::npos) << texto;
    EXPECT_TRUE(sinSecretos(texto, {"secreto-de-prueba"}));
  }
  // A file that does not exist is an ordinary state, not an error: it gives an empty optional, as
  // before the first sign-in.
  EXPECT_EQ(AlmacenToken(casa.filePath("no-existe")).lee(), std::nullopt);
}

}  // namespace
}  // namespace telvio

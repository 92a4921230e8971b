// The teacher's mailbox signed in to with OAuth 2.0: telvio-informe --buzon
// against Dovecot checking the tokens itself and oidc-provider as the
// authorization server (tests/oauth/), the teacher's browser played by
// tests/oauth/navegante.mjs, which xdg-open runs through $BROWSER.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>

#include "AccesoBuzon.h"
#include "AsistenteBuzon.h"
#include "DialogoInicioSesion.h"
#include "InformeEscritorio.h"
#include "AjustesPrueba.h"
#include "BuzonImap.h"
#include "ClienteCorreo.h"
#include "CorreosPrueba.h"
#include "FlujoNavegador.h"
#include "Informe.h"
#include "PeticionOAuth.h"
#include "ServidorImap.h"
#include "ServidorOAuth.h"
#include "ServidorPrueba.h"
#include "Texto.h"

namespace telvio {
namespace {

using namespace prueba;

// The mailbox is served for this account and the settings name it. The other one is also known to
// the provider, so it can sign in there and still be refused by the mailbox.
constexpr const char* kProfesora = "profesora@telvio.test";
constexpr const char* kOtra = "otra@telvio.test";
// A cancel flag that stays false, for calls that take one where the test never cancels.
const std::atomic<bool> kSinCancelar{false};

// The teacher's computer: her own settings file (0600) naming the mailbox and
// the provider, her token file beside it, and the browser the program opens.
struct Profesora {
  // Declaration order matters: the provider takes the certificates, and the IMAP server takes the
  // provider's issuer and key folder. Destruction runs in reverse, so the mail server goes before
  // the provider it checks tokens against.
  Certificados cert;
  std::unique_ptr<ServidorOAuth> proveedor;
  std::unique_ptr<ServidorImap> imap;
  // casa becomes XDG_CONFIG_HOME and sistema, left empty, XDG_CONFIG_DIRS, so no settings of the
  // real computer mix in. salida receives the report, the browser's last page and its mark.
  QTemporaryDir casa, sistema, salida;

  explicit Profesora(const OpcionesProveedor& opciones = {})
      : proveedor(std::make_unique<ServidorOAuth>(cert.cert(), cert.clave(), opciones)),
        imap(std::make_unique<ServidorImap>(cert.cert(), cert.clave(), kProfesora, "no-se-usa",
                                            std::vector<std::pair<QString, QString>>{},
                                            OAuthImap{proveedor->emisor(), proveedor->carpetaClaves()})) {
    // These two deliveries are what the tests count later: kResumen's "2 correos leídos" and the
    // two messages read in AccesoCaducadoSeRenuevaYLaLecturaSigue.
    imap->entrega(correoResultados(ejercicioDe("Ana", "6\xBA B", 4, 6), "palabras1.txt",
                                   "Tue, 15 Dec 2026 10:31:05 +0100"),
                  "1765791010.M1.equipo");
    imap->entrega(correoResultados(ejercicioDe("Luis", "6\xBA B", 4, 3), "palabras1.txt",
                                   "Tue, 15 Dec 2026 10:32:05 +0100"),
                  "1765791011.M2.equipo");
    QDir().mkpath(casa.filePath("telvio"));
    QFile ini(ficheroAjustes());
    ini.open(QIODevice::WriteOnly);
    // The permissions are narrowed on the open, still empty file, so the settings are not written
    // under wider ones.
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The port fills %1 first; the call with five arguments then fills %2 to %6 in a single pass,
    // so a percent sign inside a path or an address is not taken for a further placeholder.
    ini.write(QString("[buzon]\nAutenticacion=oauth2\nHost=localhost\nPort=%1\nUsername=%2\nCaFile=%3\n"
                      "Proveedor=otro\nClientId=%4\nAutorizacion=%5\nToken=%6\nAmbito=imap offline_access\n"
                      "Timeout=10\n")
                  .arg(imap->puerto())
                  .arg(kProfesora, cert.ca(), QString::fromStdString(ServidorOAuth::clienteId()),
                       QString::fromStdString(proveedor->autorizacion()),
                       QString::fromStdString(proveedor->token()))
                  .toUtf8());
  }

  QString ficheroAjustes() const { return casa.filePath("telvio/telvio.ini"); }
  QString ficheroToken() const { return casa.filePath("telvio/buzon.token"); }
  QString marcaNavegador() const { return salida.filePath("navegador-abierto"); }

  // The page the browser showed last: the program may have read the mailbox
  // before the browser has written it down.
  QByteArray paginaFinal() const {
    QFile f(salida.filePath("pagina.txt"));
    // Waits up to 200 x 50 ms, ten seconds, for the file to appear. The further 50 ms give the
    // browser time to finish writing it. With no file at all, the placeholder text makes the
    // caller's check fail with something readable.
    for (int i = 0; i < 200 && !f.exists(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin página>");
  }

  // Gives an empty string when there is no token file, so callers check for empty before they rely
  // on the value.
  std::string tokenGuardado() const {
    QFile f(ficheroToken());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toStdString() : std::string();
  }

  // The environment of a run: `cuenta` signs in at the browser; none, and a
  // browser opened at all leaves only its mark.
  QProcessEnvironment entorno(const char* cuenta, bool chromium = false) const {
    // Starts from the real environment so that node and xdg-open are still found on the PATH. The
    // desktop variables are then removed, since with them xdg-open could hand the address to a
    // desktop's own opener instead of $BROWSER.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                          "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      e.remove(v);
    e.insert("XDG_CONFIG_HOME", casa.path());
    e.insert("XDG_CONFIG_DIRS", sistema.path());
    // Node reads this variable when it starts and adds the test authority to its own roots;
    // without it the navegante would reject the provider's certificate.
    e.insert("NODE_EXTRA_CA_CERTS", cert.ca());
    e.insert("TELVIO_PRUEBA_PAGINA", salida.filePath("pagina.txt"));
    if (cuenta) {
      // chromium.mjs is looked up in the folder that holds the navegante script.
      e.insert("BROWSER",
               "node " + (chromium ? QFileInfo(ServidorOAuth::navegante()).dir().filePath("chromium.mjs")
                                   : ServidorOAuth::navegante()));
      e.insert("TELVIO_PRUEBA_CUENTA", cuenta);
    } else {
      // xdg-open adds the address to this command, but the mark file is what counts: if it exists
      // after a run, the program tried to open a browser.
      e.insert("BROWSER", "touch " + marcaNavegador());
    }
    return e;
  }

  // The same environment in this process, for the report read in it.
  void usaEntorno(const char* cuenta) const {
    // Takes the values from entorno(), so a run in this process and one in a child see the same
    // folders and browser. The changes outlast the test, which is why the tests that call this
    // unset the two XDG variables at their end: the folders disappear with this object.
    const QProcessEnvironment e = entorno(cuenta);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "BROWSER", "NODE_EXTRA_CA_CERTS",
                          "TELVIO_PRUEBA_PAGINA", "TELVIO_PRUEBA_CUENTA"})
      qputenv(v, e.value(v).toUtf8());
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
      qunsetenv(v);
  }

  // The lines land in [buzon] because that is the file's only section, and so the one still open
  // at its end.
  void anadeAjustes(const QString& lineas) const {
    QFile ini(ficheroAjustes());
    ini.open(QIODevice::Append);
    ini.write(lineas.toUtf8());
  }

  struct Ejecucion {
    // Stays -1 when the program did not start or did not end in time, so a check for 0 or 1 fails.
    // The underscores below are needed because stdout and stderr are macros.
    int salida = -1;
    std::string stdout_, stderr_;
  };

  Ejecucion informe(const char* cuenta, bool chromium = false) const {
    QProcess p;
    p.setProcessEnvironment(entorno(cuenta, chromium));
    p.start(TELVIO_INFORME, {"--buzon", salida.filePath("informe")});
    Ejecucion e;
    // waitForFinished also returns false when the program could not be started. After a timeout,
    // the QProcess destructor kills the child as the function returns.
    if (!p.waitForFinished(60000)) return e;
    e.salida = p.exitCode();
    e.stdout_ = p.readAllStandardOutput().toStdString();
    e.stderr_ = p.readAllStandardError().toStdString();
    return e;
  }

  // Withdraws the permission at the provider itself, leaving the token file as it was, so the
  // program finds out only when it next tries to renew. Under the revocation standard a server
  // also answers 200 for a token it does not know, so callers must pass a real one.
  void revoca(const std::string& renovacion) const {
    CuentaOAuth c;
    c.ficheroCa = cert.ca().toStdString();
    const auto r = oauth::enviaFormulario(c, proveedor->revocacion(),
                                          {{"token", renovacion},
                                           {"token_type_hint", "refresh_token"},
                                           {"client_id", ServidorOAuth::clienteId()}},
                                          kSinCancelar);
    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    ASSERT_EQ(r.estado, 200) << r.cuerpo;
  }

  // Everything the program wrote for the teacher to read: its outputs and the report's files.
  std::string todoLoEscrito(const Ejecucion& e) const {
    // The outputs come from the given run, but the report's files are read from the folder as it
    // is now. After a second run, both calls therefore see the second run's files.
    std::string todo = e.stdout_ + e.stderr_;
    QDirIterator it(salida.filePath("informe"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) todo += f.readAll().toStdString();
    }
    return todo;
  }
};

::testing::AssertionResult sinSecretos(const std::string& texto, const std::vector<std::string>& secretos) {
  for (const std::string& s : secretos) {
    // An empty token is skipped because find("") matches at position 0 of any text and would
    // report a leak that is not there.
    if (!s.empty() && texto.find(s) != std::string::npos)
      return ::testing::AssertionFailure() << "un token a la vista: " << texto.substr(0, 2000);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult soloSuyo(const QString& ruta) {
  struct stat datos {};
  if (::stat(QFile::encodeName(ruta).constData(), &datos) != 0)
    return ::testing::AssertionFailure() << ruta.toStdString() << " no existe";
  // The mask drops the file type bits, and the rest must be exactly 0600. A regular file with mode
  // 0100644 gives 0644 and fails, and so would a stricter 0400.
  if ((datos.st_mode & 0777) != 0600)
    return ::testing::AssertionFailure()
           << ruta.toStdString() << " tiene permisos " << std::oct << (datos.st_mode & 0777);
  return ::testing::AssertionSuccess();
}

bool contiene(const std::string& texto, const char* trozo) { return texto.find(trozo) != std::string::npos; }

// Matches the two mails that Profesora's constructor delivers; a further delivery there would
// change this line.
constexpr const char* kResumen = "2 correos leídos: 2 de resultados";

// What happens between the first run, signed in at the browser, and the second.
enum class Despues { Nada, Revoca };

struct CasoInforme {
  // Becomes the end of the test's name, so it must be unique and hold only ASCII letters, digits
  // or underscores.
  const char* nombre;
  const char* primeraCuenta;  // who signs in at the browser the first time
  Despues despues;
  const char* segundaCuenta;  // who signs in at the browser the second time; null: no browser may open
  // Whether each run is expected to read the mailbox: true asks for exit code 0, the summary and a
  // stored token, false for exit code 1.
  bool primeraLee, segundaLee;
  std::vector<const char*> enErrorPrimera, enErrorSegunda;  // words of the error output
  bool chromium = false;  // the first sign-in in Debian's Chromium, at the provider's real pages
};

// GoogleTest finds this by the type's namespace and uses it to print the parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const CasoInforme& c, std::ostream* os) { *os << c.nombre; }

class InformeOAuth : public ::testing::TestWithParam<CasoInforme> {};

// Up to three runs share one teacher and so one token file. The first has to sign in, the second
// shows whether the stored token serves or a new sign-in is asked for, and the third shows that
// the token the second left behind works by itself.
TEST_P(InformeOAuth, SeIniciaSesionCuandoHaceFaltaYElTokenNoSeVeNunca) {
  const CasoInforme& c = GetParam();
  Profesora p;
  // Collects each stored token in turn, so later checks also look for the earlier ones.
  std::vector<std::string> secretos;

  const auto primera = p.informe(c.primeraCuenta, c.chromium);
  ASSERT_EQ(primera.salida, c.primeraLee ? 0 : 1) << primera.stderr_;
  // A refused sign-in only has to mention "sesión". The placeholder paginaFinal() gives for a
  // missing page does not contain that word, so both outcomes require a page to have been shown.
  EXPECT_TRUE(
      p.paginaFinal().contains(c.primeraLee ? "Ha iniciado sesión. Ya puede cerrar esta ventana" : "sesión"));
  EXPECT_TRUE(contiene(primera.stderr_, "Se abre el navegador")) << primera.stderr_;
  for (const char* t : c.enErrorPrimera) EXPECT_TRUE(contiene(primera.stderr_, t)) << primera.stderr_;
  if (c.primeraLee) {
    EXPECT_TRUE(contiene(primera.stdout_, kResumen)) << primera.stdout_;
    EXPECT_TRUE(soloSuyo(p.ficheroToken()));
    secretos.push_back(p.tokenGuardado());
    ASSERT_FALSE(secretos.back().empty());
  } else {
    EXPECT_FALSE(QFile::exists(p.ficheroToken())) << "un permiso que no abre el buzón no se guarda";
  }
  EXPECT_TRUE(sinSecretos(p.todoLoEscrito(primera), secretos));

  // Must come after the first run stored its token and before the second run starts, since it
  // revokes whatever the file holds at this moment.
  if (c.despues == Despues::Revoca) p.revoca(p.tokenGuardado());
  const auto segunda = p.informe(c.segundaCuenta);
  ASSERT_EQ(segunda.salida, c.segundaLee ? 0 : 1) << segunda.stderr_;
  for (const char* t : c.enErrorSegunda) EXPECT_TRUE(contiene(segunda.stderr_, t)) << segunda.stderr_;
  // With no account, $BROWSER only leaves a mark, so the missing mark and the empty error output
  // together show that the stored token was enough.
  if (!c.segundaCuenta) {
    EXPECT_FALSE(QFile::exists(p.marcaNavegador())) << "sin navegador la segunda vez";
    EXPECT_EQ(segunda.stderr_, "");
  }
  if (c.segundaLee) {
    EXPECT_TRUE(contiene(segunda.stdout_, kResumen)) << segunda.stdout_;
    EXPECT_TRUE(soloSuyo(p.ficheroToken()));
    const std::string rotado = p.tokenGuardado();
    EXPECT_FALSE(rotado.empty());
    // After a refused first run there is no earlier token, and the comparison is with an empty
    // string. Otherwise the file must hold a different token from the first run's, or the
    // provider's rotation was not written back.
    EXPECT_NE(rotado, secretos.empty() ? std::string() : secretos.front())
        << "el proveedor rota el token, y el nuevo se guarda";
    secretos.push_back(rotado);
  }
  EXPECT_TRUE(sinSecretos(p.todoLoEscrito(primera) + p.todoLoEscrito(segunda), secretos));

  // The rotated token stored serves the next run, without a browser.
  if (c.segundaLee) {
    const auto tercera = p.informe(nullptr);
    EXPECT_EQ(tercera.salida, 0) << tercera.stderr_;
    EXPECT_FALSE(QFile::exists(p.marcaNavegador()));
    secretos.push_back(p.tokenGuardado());
    EXPECT_TRUE(sinSecretos(p.todoLoEscrito(tercera), secretos));
  }
}

// In the third case the provider does sign kOtra in, but the mailbox belongs to kProfesora and
// Dovecot answers NO. The run ends with 1 and stores nothing, so the second run reports that
// permission is still lacking, as a first run does, and opens the browser for the right account.
INSTANTIATE_TEST_SUITE_P(
    Dovecot, InformeOAuth,
    ::testing::Values(CasoInforme{"PrimeraVezEnElNavegadorYLuegoSinEl",
                                  kProfesora,
                                  Despues::Nada,
                                  nullptr,
                                  true,
                                  true,
                                  {"Telvio aún no tiene permiso"},
                                  {}},
                      CasoInforme{"PermisoRetiradoLlevaAIniciarSesionDeNuevo",
                                  kProfesora,
                                  Despues::Revoca,
                                  kProfesora,
                                  true,
                                  true,
                                  {},
                                  {"ya no acepta el permiso", "(invalid_grant", "Se abre el navegador"}},
                      CasoInforme{
                          "SesionDeOtraCuentaRechazadaConSuMotivo",
                          kOtra,
                          Despues::Nada,
                          kProfesora,
                          false,
                          true,
                          {"No se pudo leer el buzón: el servidor localhost no aceptó el permiso",
                           "(NO [AUTHENTICATIONFAILED]", "otra cuenta distinta de profesora@telvio.test",
                           "se le pedirá que inicie sesión"},
                          {"Telvio aún no tiene permiso", "Se abre el navegador"}},
                      CasoInforme{"PrimeraVezEnChromiumYLuegoSinNavegador",
                                  kProfesora,
                                  Despues::Nada,
                                  nullptr,
                                  true,
                                  true,
                                  {"Telvio aún no tiene permiso"},
                                  {},
                                  true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// An access token the server holds expired while the program still counts it
// valid (the computer's clock behind the provider's): renewed once, and the
// mailbox read on the same connection.
TEST(InformeOAuthEnCurso, AccesoCaducadoSeRenuevaYLaLecturaSigue) {
  // Access tokens last 2 seconds here, so the 3100 ms pause below outlasts the first one.
  Profesora p({.sAcceso = 2});
  p.usaEntorno(kProfesora);

  const AjustesBuzon ajustes = leeAjustesBuzon();
  ASSERT_EQ(ajustes.autenticacion, Autenticacion::OAuth2);
  int inicios = 0;
  // The sign-in is passed in as a callback, run when a token can't be had otherwise. Counting its
  // calls tells a silent renewal from a second visit to the browser.
  AccesoOAuth acceso =
      accesoProfesor(ajustes, [&](SesionOAuth& s, const std::string&, const std::atomic<bool>& c) {
        ++inicios;
        OpcionesNavegador n;
        // Ends the wait for the browser after 20 seconds, so a browser that fails does not hold up
        // the whole suite.
        n.limite = std::chrono::seconds(20);
        n.usuario = kProfesora;
        iniciaSesionOAuth(s, n, {}, c);
      });
  // A first token, then held past its end as if it had an hour left.
  const std::string primero = acceso.token(kSinCancelar);
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  // Puts back the same expired token with an hour of life claimed for it. The program then has no
  // reason to renew beforehand, and it is the server's refusal that has to trigger the renewal.
  acceso.sesion().guardaInicio({primero, std::chrono::system_clock::now() + std::chrono::hours(1), {}});

  // The mailbox is given the address of acceso, which is declared earlier and so destroyed later.
  BuzonImap buzon(ajustes, nullptr, {}, &acceso);
  std::string crudo;
  int leidos = 0;
  while (buzon.siguiente(crudo)) ++leidos;
  EXPECT_EQ(leidos, 2);
  EXPECT_EQ(inicios, 1) << "renewed with the stored token, no second sign-in";
  // The server's log may lag behind the reading, so it is polled for up to 40 x 50 ms, two
  // seconds. Finding "expired" shows that the old token really was presented and refused; two
  // mails read would not prove that by themselves.
  for (int i = 0; i < 40 && !p.imap->registro().contains("expired"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(p.imap->registro().contains("expired")) << p.imap->registro().toStdString();
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CONFIG_DIRS");
}

// The desktop's reading with Flujo=dispositivo: the code and its address in
// a small window over the progress window, the person typing it on another
// device (the navegante, opening the address with the code), or Cancelar.
struct CasoDispositivo {
  const char* nombre;
  // True presses the button in the code window; false has the navegante confirm the code.
  bool cancela;
};

void PrintTo(const CasoDispositivo& c, std::ostream* os) { *os << c.nombre; }

class EscritorioDispositivo : public ::testing::TestWithParam<CasoDispositivo> {};

// informeDelBuzon does not return until the reading ends, so the test acts from a timer that fires
// in the event loop running meanwhile. The timer finds the code window, notes what it shows and
// either cancels or confirms; the checks follow once the call is back.
TEST_P(EscritorioDispositivo, ElCodigoSeMuestraConSuDireccionYSePuedeCancelar) {
  const CasoDispositivo& c = GetParam();
  Profesora p;
  p.anadeAjustes(
      QString("Flujo=dispositivo\nDispositivo=%1\n").arg(QString::fromStdString(p.proveedor->dispositivo())));
  p.usaEntorno(kProfesora);

  QString codigo, direccion;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<DialogoInicioSesion*>(w);
      // Passes over other windows and a dialog that has no code yet. A filled codigo also marks
      // the work as done: without that test, each 50 ms tick would click or start node again.
      if (!d || !d->isVisible() || d->codigo().isEmpty() || !codigo.isEmpty()) continue;
      // Were the code window modal, it would itself be the active modal widget and this would
      // fail.
      EXPECT_EQ(d->parentWidget(), QApplication::activeModalWidget()) << "over the progress window";
      codigo = d->codigo();
      direccion = d->direccion();
      QDir().mkpath(TELVIO_CAPTURAS);
      // The picture is taken before the click or the confirmation, while the window is still open
      // with its code.
      d->grab().save(QString(TELVIO_CAPTURAS) + "/inicio-sesion-codigo.png");
      if (c.cancela) {
        // findChild returns the first button it finds, so this relies on Cancelar being the first
        // one in the dialog.
        d->findChild<QPushButton*>()->click();
      } else {
        // Started detached so that the timer's function returns at once and the reading can go on
        // asking for the token. The script inherits the account and the test authority that
        // usaEntorno put in this process.
        QProcess::startDetached("node", {ServidorOAuth::navegante(), direccion});
      }
    }
  });
  vigia.start(50);
  const ResultadoEscritorio r = informeDelBuzon(p.salida.filePath("informe"));
  vigia.stop();
  // Fails if the window never appeared. It also gives the later contains(codigo) its meaning,
  // since an empty code would be found in any address.
  EXPECT_FALSE(codigo.isEmpty());
  EXPECT_TRUE(direccion.startsWith(QString::fromStdString(p.proveedor->emisor() + "/device")))
      << direccion.toStdString();
  EXPECT_TRUE(direccion.contains(codigo)) << "the address with the code, as the provider gives it";
  // Cancelling must be reported as cancelled and not as done, and confirming the other way round;
  // the token file may exist only after a confirmation.
  EXPECT_EQ(r.hecho, !c.cancela) << r.error.toStdString();
  EXPECT_EQ(r.cancelado, c.cancela) << r.error.toStdString();
  EXPECT_EQ(QFile::exists(p.ficheroToken()), !c.cancela);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<DialogoInicioSesion*>(w) && w->isVisible()) << "the sign-in window closes";
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CONFIG_DIRS");
}

INSTANTIATE_TEST_SUITE_P(Escritorio, EscritorioDispositivo,
                         ::testing::Values(CasoDispositivo{"ConfirmadoEnOtroDispositivo", false},
                                           CasoDispositivo{"Cancelado", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

namespace telvio {
namespace {

// [buzon] with Autenticacion=oauth2: the mailbox's address and the provider,
// no password; what is missing or wrong named with its file. %u stands for
// the teacher's file; an empty error expects the settings read.
struct CasoAjustesOAuth {
  const char* nombre;
  // Written straight after the [buzon] heading and its Host line, so these lines belong to that
  // section.
  const char* seccion;
  std::string error;
  const char* autorizacion = "";  // of a sound reading
};

void PrintTo(const CasoAjustesOAuth& c, std::ostream* os) { *os << c.nombre; }

class AjustesBuzonOAuth : public ::testing::TestWithParam<CasoAjustesOAuth> {};

// One string collects the outcome of both readings, leeAjustesBuzon and then leeCuentaBuzon. A
// sound case leaves it empty; an expected error that is not thrown leaves it empty too and fails
// the comparison at the end.
TEST_P(AjustesBuzonOAuth, SinContrasenaYConElProveedorDeLaMismaSeccion) {
  const CasoAjustesOAuth& c = GetParam();
  CarpetasAjustes carpetas;
  carpetas.escribeUsuario(QByteArray("[buzon]\nHost=outlook.office365.com\n") + c.seccion);
  carpetas.permisosUsuario(0600);
  std::string error;
  try {
    const AjustesBuzon a = leeAjustesBuzon();
    EXPECT_EQ(a.autenticacion, Autenticacion::OAuth2);
    EXPECT_EQ(a.usuario, "profesora@colegio.example");
    EXPECT_EQ(a.password, "");
    const CuentaOAuth cuenta = leeCuentaBuzon(a);
    EXPECT_EQ(cuenta.autorizacion, c.autorizacion);
    // The provider gets as its total limit the mailbox's connection and waiting times added
    // together.
    EXPECT_EQ(cuenta.msTotal, a.msConexion + a.msEspera);
  } catch (const ErrorCorreo& e) {
    // This exception carries its text in Windows-1252, while the expected texts here are UTF-8;
    // the other exceptions are compared as they come.
    error = cp1252AUtf8(e.what());
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  std::string esperado = c.error;
  // Fills in each %u, twice in SinDireccionDelBuzon. The search restarts from the beginning after
  // each replacement, so the path put in must not contain %u itself.
  for (auto u = esperado.find("%u"); u != std::string::npos; u = esperado.find("%u"))
    esperado.replace(u, 2, carpetas.fichUsuario().toStdString());
  EXPECT_EQ(error, esperado);
}

// GoogleEnMayusculas writes "OAuth2" to show that capitals do not matter. ProveedorDesconocido
// lacks ClientId and also names an unknown provider, and expects both complaints in a single
// message.
INSTANTIATE_TEST_SUITE_P(
    Casos, AjustesBuzonOAuth,
    ::testing::Values(
        CasoAjustesOAuth{"MicrosoftSinContrasena",
                         "Autenticacion=oauth2\nUsername=profesora@colegio.example\nProveedor=microsoft\n"
                         "ClientId=0f1e2d3c-aaaa-bbbb-cccc-111122223333\nTenant=colegio.onmicrosoft.com\n",
                         "",
                         "https://login.microsoftonline.com/colegio.onmicrosoft.com/oauth2/v2.0/authorize"},
        CasoAjustesOAuth{"GoogleEnMayusculas",
                         "Autenticacion=OAuth2\nUsername=profesora@colegio.example\nProveedor=google\n"
                         "ClientId=123-abc.apps.googleusercontent.com\n",
                         "", "https://accounts.google.com/o/oauth2/v2/auth"},
        CasoAjustesOAuth{"NingunaNoEsParaUnBuzon", "Autenticacion=ninguna\nUsername=p\nPassword=q\n",
                         "No se pudo leer el buzón: el ajuste Autenticacion (ninguna) no es «contrasena» ni "
                         "«oauth2». Corríjalo en la sección [buzon] del archivo %u."},
        CasoAjustesOAuth{
            "SinDireccionDelBuzon", "Autenticacion=oauth2\nProveedor=google\nClientId=x\n",
            "No se pudo leer el buzón: falta el ajuste Username. Escríbalo en la sección [buzon] "
            "de su propio archivo de ajustes, %u, que solo usted debe poder leer (chmod 600 %u)."},
        CasoAjustesOAuth{
            "ProveedorDesconocido",
            "Autenticacion=oauth2\nUsername=profesora@colegio.example\nProveedor=yahoo\n",
            "No se pudo leer el buzón: falta el ajuste ClientId. Escríbalo en la sección [buzon] "
            "del archivo %u. El ajuste Proveedor no admite «yahoo»: escriba microsoft, google u "
            "otro. Corríjalo en la sección [buzon] del archivo %u."}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the assistant

// What the assistant writes, read back as the report reads it; the file is
// the teacher's alone whatever the umask, and her other settings stay.
struct CasoAsistente {
  const char* nombre;
  // In order: address, provider, client id, host and password. The OAuth cases leave the last two
  // empty, the own server leaves out the client id.
  DatosAsistente datos;
  Autenticacion autenticacion;
  const char* host;
  const char* autorizacion;  // with oauth2
};

void PrintTo(const CasoAsistente& c, std::ostream* os) { *os << c.nombre; }

class Asistente : public ::testing::TestWithParam<CasoAsistente> {};

TEST_P(Asistente, EscribeElArchivoPrivadoQueElInformeLee) {
  const CasoAsistente& c = GetParam();
  CarpetasAjustes carpetas;
  // An older file of hers, readable by others, with settings of the report.
  carpetas.escribeUsuario("[informe]\nUmbral=60\n[buzon]\nPassword=vieja\nHost=viejo.example\n");
  carpetas.permisosUsuario(0644);
  // With this umask an ordinarily created file would get 0666 & ~022 = 0644, readable by others,
  // so the 0600 checked below has to be set on purpose. The umask belongs to the whole process and
  // is put back straight after the write.
  const mode_t antes = ::umask(022);
  escribeAjustesBuzon(c.datos);
  ::umask(antes);
  EXPECT_TRUE(soloSuyo(carpetas.fichUsuario()));
  // A setting from another section must survive the rewriting of [buzon].
  EXPECT_EQ(QSettings(carpetas.fichUsuario(), QSettings::IniFormat).value("informe/Umbral").toString(), "60");
  const AjustesBuzon a = leeAjustesBuzon();
  EXPECT_EQ(a.autenticacion, c.autenticacion);
  EXPECT_EQ(a.host, c.host);
  EXPECT_EQ(a.usuario, c.datos.direccion);
  // The older file had Password=vieja. With OAuth the expected password is empty, so the old entry
  // must be gone and not merely ignored.
  EXPECT_EQ(a.password, c.datos.password) << "no old password left beside a token";
  if (c.autenticacion == Autenticacion::OAuth2) {
    EXPECT_EQ(leeCuentaBuzon(a).autorizacion, c.autorizacion);
  }
}

// No tenant is given for Microsoft: the address's domain, colegio.example, must turn up in the
// authorization URL. The password "clave;con,comas" holds characters that mean something in an INI
// file, a comment and a list separator, and must be read back whole.
INSTANTIATE_TEST_SUITE_P(
    Proveedores, Asistente,
    ::testing::Values(
        CasoAsistente{"Microsoft365ConElDominioComoInquilino",
                      {"profesora@colegio.example", ProveedorAsistente::Microsoft, "0f1e-aa", "", ""},
                      Autenticacion::OAuth2,
                      "outlook.office365.com",
                      "https://login.microsoftonline.com/colegio.example/oauth2/v2.0/authorize"},
        CasoAsistente{"Google",
                      {"profesora@colegio.example", ProveedorAsistente::Google,
                       "123.apps.googleusercontent.com", "", ""},
                      Autenticacion::OAuth2,
                      "imap.gmail.com",
                      "https://accounts.google.com/o/oauth2/v2/auth"},
        CasoAsistente{"OtroServidorConContrasena",
                      {"profesora@colegio.example", ProveedorAsistente::ServidorPropio, "",
                       "imap.colegio.example", "clave;con,comas"},
                      Autenticacion::Contrasena,
                      "imap.colegio.example",
                      ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Asistente, PideLoQueCadaProveedorNecesita) {
  AsistenteBuzon a;
  // Needed for the visibility checks: a child's isVisible() is false while its window is not
  // shown.
  a.show();
  QWidget* guardar = nullptr;
  for (QPushButton* b : a.findChildren<QPushButton*>())
    if (b->text() == "Guardar") guardar = b;
  ASSERT_NE(guardar, nullptr);
  EXPECT_FALSE(guardar->isEnabled());
  a.campoDireccion()->setText("profesora@colegio.example");
  EXPECT_FALSE(guardar->isEnabled()) << "Microsoft needs the client id";
  a.campoClientId()->setText("0f1e2d3c-aaaa-bbbb-cccc-111122223333");
  EXPECT_TRUE(guardar->isEnabled());
  // The provider has not been touched yet, so this is the form as it opens, with Microsoft chosen.
  EXPECT_FALSE(a.campoPassword()->isVisible());
  QDir().mkpath(TELVIO_CAPTURAS);
  a.grab().save(QString(TELVIO_CAPTURAS) + "/asistente-buzon-microsoft.png");
  // Index 2 is the entry for a server of one's own, as the check on datos().proveedor confirms.
  // The address typed before stays, so only the host and the password are still lacking.
  a.campoProveedor()->setCurrentIndex(2);
  EXPECT_TRUE(a.campoHost()->isVisible());
  EXPECT_FALSE(a.campoClientId()->isVisible());
  EXPECT_FALSE(guardar->isEnabled()) << "another server needs its name and the password";
  a.campoHost()->setText("imap.colegio.example");
  a.campoPassword()->setText("clave");
  EXPECT_TRUE(guardar->isEnabled());
  EXPECT_EQ(a.datos().proveedor, ProveedorAsistente::ServidorPropio);
  a.grab().save(QString(TELVIO_CAPTURAS) + "/asistente-buzon-otro.png");
}

// The sign-in from a window, as the assistant ends: the browser, the token
// stored, and the mailbox then read without a browser.
TEST(Asistente, AutorizaLaCuentaEnElNavegadorYLuegoElBuzonSeLee) {
  Profesora p;
  p.usaEntorno(kProfesora);
  const AjustesBuzon ajustes = leeAjustesBuzon();
  // Uses the desktop's own sign-in callback instead of one written for the test, so the path taken
  // is the one the assistant uses.
  AccesoOAuth acceso = accesoProfesor(ajustes, inicioEscritorio(ajustes.usuario));
  QString error;
  EXPECT_TRUE(autorizaCuenta(nullptr, acceso, error)) << error.toStdString();
  EXPECT_TRUE(soloSuyo(p.ficheroToken()));
  // A separate process with no account for the browser: it can read the mailbox only with the
  // token that autorizaCuenta left on disk.
  const auto despues = p.informe(nullptr);
  EXPECT_EQ(despues.salida, 0) << despues.stderr_;
  EXPECT_FALSE(QFile::exists(p.marcaNavegador()));
  // Done while p still exists, so that later tests in this process do not look for settings in
  // folders that have been deleted.
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace telvio

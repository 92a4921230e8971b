// Sending with Autenticacion=oauth2 through a school's real mail system:
// the teacher's step (autorizaEnvio, or the command telvio-autoriza-envio)
// signs in at oidc-provider as the sending account and writes the pupils'
// settings file; the pupil's program exchanges its refresh token for an access
// token at each send and signs in to Postfix with SASL XOAUTH2, which Dovecot
// checks against the provider's key; the mail lands in the teacher's Maildir.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#include "AjustesPrueba.h"
#include "AutorizaEnvio.h"
#include "ClasePrueba.h"
#include "ClienteSmtps.h"
#include "OAuth2.h"
#include "PeticionOAuth.h"
#include "PuestoPrueba.h"
#include "ServidorImap.h"
#include "ServidorOAuth.h"
#include "ServidorPostfix.h"
#include "ServidorPrueba.h"
#include "Texto.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kCuentaEnvio = "resultados-telvio@colegio.example";
constexpr const char* kOtraCuenta = "otra@colegio.example";
constexpr const char* kProfesora = "profesora";
constexpr int kMsEntrega = 15000;
const std::atomic<bool> kSinCancelar{false};

// The messages in the teacher's Maildir.
QStringList buzon(const ServidorImap& dovecot) {
  QStringList r;
  for (const char* sub : {"/new", "/cur"}) {
    for (const QString& f : QDir(dovecot.maildir() + sub).entryList(QDir::Files))
      r << dovecot.maildir() + sub + "/" + f;
  }
  return r;
}

QByteArray contenido(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A refresh token, an access token (a JWT: header.payload.signature) or the
// XOAUTH2 initial response (base64 of "user=...") anywhere in `texto`.
::testing::AssertionResult sinSecretos(const QString& donde, const QByteArray& texto,
                                       const std::vector<std::string>& renovaciones) {
  for (const std::string& s : renovaciones) {
    if (!s.empty() && texto.contains(QByteArray::fromStdString(s)))
      return ::testing::AssertionFailure() << donde.toStdString() << " contiene un token de renovación";
  }
  static const QRegularExpression jwt("eyJ[A-Za-z0-9_-]{8,}\\.eyJ[A-Za-z0-9_-]{8,}\\.");
  if (jwt.match(QString::fromLatin1(texto)).hasMatch())
    return ::testing::AssertionFailure() << donde.toStdString() << " contiene un token de acceso";
  if (texto.contains(QByteArray("user=").toBase64().left(7)))
    return ::testing::AssertionFailure() << donde.toStdString() << " contiene la respuesta XOAUTH2";
  return ::testing::AssertionSuccess();
}

enum class Puerto { Smtps, Submission };

// One school: the provider, Dovecot (the teacher's mailbox, and the SASL that
// checks the tokens) and Postfix; a pupil's computer as XDG folders: the
// pupil's own settings (empty), the system's (where the teacher's file goes)
// and the pupil's cache.
class EnvioOAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString motivo = ServidorPostfix::imposible(); !motivo.isEmpty())
      GTEST_SKIP() << motivo.toStdString();
    iniciaServidores({});
  }

  void iniciaServidores(const OpcionesProveedor& opciones) {
    postfix_.reset();
    dovecot_.reset();
    proveedor_ = std::make_unique<ServidorOAuth>(certs_.cert(), certs_.clave(), opciones);
    dovecot_ = std::make_unique<ServidorImap>(certs_.cert(), certs_.clave(), kProfesora, "no-se-usa",
                                              std::vector<std::pair<QString, QString>>{},
                                              OAuthImap{proveedor_->emisor(), proveedor_->carpetaClaves()});
    postfix_ = std::make_unique<ServidorPostfix>(certs_.cert(), certs_.clave(), *dovecot_);
    entorno_.pon("XDG_CONFIG_HOME", equipo_.filePath("usuario").toUtf8().constData());
    entorno_.pon("XDG_CONFIG_DIRS", equipo_.filePath("sistema").toUtf8().constData());
    entorno_.pon("XDG_CACHE_HOME", equipo_.filePath("cache").toUtf8().constData());
    QDir().mkpath(equipo_.filePath("sistema/telvio"));
  }


  int puerto(Puerto p) const {
    return p == Puerto::Smtps ? postfix_->puertoSmtps() : postfix_->puertoSubmission();
  }

  // The pupils' settings as the teacher writes them before authorizing.
  QByteArray ajustesAlumnos(Puerto p) const {
    return QString(
               "; Ajustes de los alumnos\n"
               "[correo]\n"
               "Host=localhost\n"
               "Port=%1\n"
               "Seguridad=%2\n"
               "Autenticacion=oauth2\n"
               "Proveedor=otro\n"
               "ClientId=%3\n"
               "Autorizacion=%4\n"
               "Token=%5\n"
               "Ambito=smtp offline_access\n"
               "; la cuenta de envío\n"
               "From=%6\n"
               "Recipients=%7\n"
               "CaFile=%8\n"
               "Timeout=10\n"
               "\n"
               "[informacion]\n"
               "Web=https://www.colegio.example\n")
        .arg(puerto(p))
        .arg(p == Puerto::Smtps ? "ssl" : "starttls", QString::fromStdString(ServidorOAuth::clienteId()),
             QString::fromStdString(proveedor_->autorizacion()), QString::fromStdString(proveedor_->token()),
             kCuentaEnvio, postfix_->direccionBuzon(), certs_.ca())
        .toUtf8();
  }

  QString ficheroSistema() const { return equipo_.filePath("sistema/telvio/telvio.ini"); }

  // The teacher's step, with the person at the browser signing in as `cuenta`.
  // The pupils' settings file then sits where every pupil reads it.
  void autoriza(Puerto p, const char* cuenta) {
    QFile f(ficheroSistema());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ajustesAlumnos(p));
    f.close();
    ServidorOAuth::preparaNavegante(certs_.ca(), "entra", cuenta, equipo_.filePath("pagina.txt"));
    OpcionesNavegador o;
    o.limite = std::chrono::seconds(20);
    const AutorizacionEnvio hecho = autorizaEnvio(ficheroSistema(), o, kSinCancelar);
    EXPECT_EQ(hecho.cuenta, kCuentaEnvio);
    ASSERT_FALSE(renovacionAjustes().empty());
  }

  std::string renovacionAjustes() const {
    QSettings ini(ficheroSistema(), QSettings::IniFormat);
    return ini.value("correo/TokenRenovacion").toString().toStdString();
  }

  // The rotated refresh tokens in the pupil's cache: file, token.
  std::vector<std::pair<QString, std::string>> cache() const {
    std::vector<std::pair<QString, std::string>> r;
    QDirIterator it(equipo_.filePath("cache"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString ruta = it.next();
      r.emplace_back(ruta, contenido(ruta).trimmed().toStdString());
    }
    return r;
  }

  // Every secret of the account is absent from every text the pupil read or
  // the program wrote, and from every file but the settings and the cache.
  void compruebaSinSecretos(const std::vector<std::string>& textos) {
    std::vector<std::string> secretos{renovacionAjustes()};
    for (const auto& [ruta, token] : cache()) secretos.push_back(token);
    for (const std::string& t : textos)
      EXPECT_TRUE(sinSecretos("un texto", QByteArray::fromStdString(t), secretos));
    EXPECT_TRUE(sinSecretos("el registro de Postfix", postfix_->registro().toUtf8(), secretos));
    EXPECT_TRUE(sinSecretos("el registro de Dovecot", dovecot_->registro().toUtf8(), secretos));
    for (const QString& m : buzon(*dovecot_)) EXPECT_TRUE(sinSecretos(m, contenido(m), secretos));
    QDirIterator it(equipo_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString ruta = it.next();
      if (ruta == ficheroSistema() || ruta.startsWith(equipo_.filePath("cache/"))) continue;
      EXPECT_TRUE(sinSecretos(ruta, contenido(ruta), secretos));
    }
  }

  // One pupil's press of "Enviar correo" with the settings of the INI files.
  struct Envio {
    bool enviado;
    std::string error;
    std::vector<std::string> textos;  // the error and every status line shown
  };
  Envio envia() {
    Puesto p;
    p.analizaDosPalabras();
    p.motor.CorreoClick();
    Envio e{p.enviado(), p.ultimoError(), {}};
    for (const auto& [memo, lineas] : p.ventana.memos)
      for (const auto& l : lineas) e.textos.push_back(cp1252AUtf8(l));
    for (const auto& l : p.ventana.errores) e.textos.push_back(cp1252AUtf8(l));
    return e;
  }

  Certificados certs_;
  QTemporaryDir equipo_;
  std::unique_ptr<ServidorOAuth> proveedor_;
  std::unique_ptr<ServidorImap> dovecot_;
  std::unique_ptr<ServidorPostfix> postfix_;
  VariablesEntorno entorno_;
};

struct CasoEnvio {
  const char* nombre;
  Puerto puerto;
  const char* cuentaAutorizada;  // who signs in at the provider's page
  bool revocada = false;         // the refresh token revoked before the send
  // nullptr: delivered once; otherwise parts of what the pupil reads.
  std::vector<const char*> leido = {};
  friend void PrintTo(const CasoEnvio& c, std::ostream* os) { *os << c.nombre; }
};

class EnvioOAuthCasos : public EnvioOAuthTest, public ::testing::WithParamInterface<CasoEnvio> {};

TEST_P(EnvioOAuthCasos, EntregaUnaVezORechazaSinEnviarNada) {
  const CasoEnvio& caso = GetParam();
  ASSERT_NO_FATAL_FAILURE(autoriza(caso.puerto, caso.cuentaAutorizada));
  if (caso.revocada) {
    QSettings ini(ficheroSistema(), QSettings::IniFormat);
    ini.beginGroup("correo");
    const CuentaOAuth cuenta = leeCuentaOAuth(ini, ServicioOAuth::Smtp);
    const auto r = oauth::enviaFormulario(cuenta, proveedor_->revocacion(),
                                          {{"token", renovacionAjustes()},
                                           {"token_type_hint", "refresh_token"},
                                           {"client_id", cuenta.clientId}},
                                          kSinCancelar);
    ASSERT_EQ(r.estado, 200) << r.cuerpo;
  }
  const int sesionesAntes = postfix_->sesiones().size();

  const Envio e = envia();
  ASSERT_TRUE(postfix_->esperaColaVacia(kMsEntrega)) << postfix_->registro().toStdString();
  if (caso.leido.empty()) {
    ASSERT_TRUE(e.enviado) << e.error << "\n" << dovecot_->registro().toStdString();
    const QStringList sesiones = postfix_->esperaSesiones(sesionesAntes + 1, kMsEntrega).mid(sesionesAntes);
    ASSERT_EQ(sesiones.size(), 1);
    EXPECT_TRUE(sesiones[0].contains("auth=1 mail=1 rcpt=1 data=1")) << sesiones[0].toStdString();
    // XOAUTH2, as Microsoft 365 offers no other token mechanism.
    EXPECT_TRUE(postfix_->registro().contains("sasl_method=XOAUTH2")) << postfix_->registro().toStdString();
    ASSERT_TRUE(esperaMensajes(dovecot_->maildir(), 1, kMsEntrega));
    const QStringList mensajes = buzon(*dovecot_);
    ASSERT_EQ(mensajes.size(), 1) << "entregado una sola vez";
    EXPECT_TRUE(contenido(mensajes[0]).contains(QByteArray("From: ") + kCuentaEnvio));
  } else {
    EXPECT_FALSE(e.enviado);
    for (const char* parte : caso.leido) EXPECT_NE(e.error.find(parte), std::string::npos) << e.error;
    EXPECT_TRUE(buzon(*dovecot_).isEmpty()) << "no se ha enviado nada";
    // Nothing reached MAIL FROM: either no session at all or one refused at AUTH.
    for (const QString& s : postfix_->esperaSesiones(sesionesAntes + 1, 1500).mid(sesionesAntes))
      EXPECT_FALSE(s.contains("mail=")) << s.toStdString();
  }
  compruebaSinSecretos(e.textos);
}

INSTANTIATE_TEST_SUITE_P(
    Postfix, EnvioOAuthCasos,
    ::testing::Values(
        CasoEnvio{"SmtpsEntregaUnaVez", Puerto::Smtps, kCuentaEnvio},
        CasoEnvio{"SubmissionConStarttlsEntregaUnaVez", Puerto::Submission, kCuentaEnvio},
        CasoEnvio{
            "PermisoDeOtraCuentaRechazado",
            Puerto::Smtps,
            kOtraCuenta,
            false,
            {"No se pudo enviar el correo: el servidor no ha aceptado el permiso (token OAuth 2.0) de la "
             "cuenta de correo: puede que sea de otra cuenta o que ya no sirva, así que no se ha enviado "
             "nada. Pide a tu profesor que revise el ajuste Username y la cuenta que se autorizó. ("}},
        CasoEnvio{
            "PermisoRetiradoPideQueElProfesorAutoriceDeNuevo",
            Puerto::Submission,
            kCuentaEnvio,
            true,
            {"No se pudo enviar el correo: el permiso para enviar con la cuenta de correo del centro ya no "
             "sirve (ha caducado o se ha retirado), así que no se ha enviado nada. Pide a tu profesor que "
             "vuelva a autorizar la cuenta de envío con telvio-autoriza-envio; mientras tanto, puedes "
             "guardar los resultados en un archivo (invalid_grant"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EnvioOAuthTest, ElTokenRotadoSeGuardaEnLaCachePrivadaYSirveLaVezSiguiente) {
  ASSERT_NO_FATAL_FAILURE(autoriza(Puerto::Smtps, kCuentaEnvio));
  const std::string inicial = renovacionAjustes();
  const Envio primero = envia();
  ASSERT_TRUE(primero.enviado) << primero.error;
  auto guardados = cache();
  ASSERT_EQ(guardados.size(), 1u);
  struct stat datos {};
  ASSERT_EQ(::stat(QFile::encodeName(guardados[0].first).constData(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0600u) << "privado";
  const std::string rotado = guardados[0].second;
  EXPECT_NE(rotado, inicial);
  EXPECT_EQ(renovacionAjustes(), inicial) << "el archivo de ajustes no cambia";

  // The provider rotates: the settings' token has been used and would now be
  // refused, so this second send (a new program) can only go on the cached one.
  const Envio segundo = envia();
  ASSERT_TRUE(segundo.enviado) << segundo.error;
  guardados = cache();
  ASSERT_EQ(guardados.size(), 1u);
  EXPECT_NE(guardados[0].second, rotado) << "rotado otra vez y guardado";
  ASSERT_TRUE(esperaMensajes(dovecot_->maildir(), 2, kMsEntrega));
  EXPECT_EQ(buzon(*dovecot_).size(), 2);
  std::vector<std::string> textos = primero.textos;
  textos.insert(textos.end(), segundo.textos.begin(), segundo.textos.end());
  compruebaSinSecretos(textos);
}

// The teacher authorizes again after the cached token stopped serving: the
// pupil's next send goes with the settings' new token, and caches its successor.
TEST_F(EnvioOAuthTest, TrasAutorizarDeNuevoLaCacheMuertaCedeAlArchivo) {
  ASSERT_NO_FATAL_FAILURE(autoriza(Puerto::Smtps, kCuentaEnvio));
  ASSERT_TRUE(envia().enviado);
  ASSERT_EQ(cache().size(), 1u);
  const std::string muerto = cache()[0].second;
  {
    QSettings ini(ficheroSistema(), QSettings::IniFormat);
    ini.beginGroup("correo");
    const CuentaOAuth cuenta = leeCuentaOAuth(ini, ServicioOAuth::Smtp);
    const auto r = oauth::enviaFormulario(
        cuenta, proveedor_->revocacion(),
        {{"token", muerto}, {"token_type_hint", "refresh_token"}, {"client_id", cuenta.clientId}},
        kSinCancelar);
    ASSERT_EQ(r.estado, 200) << r.cuerpo;
  }
  const Envio sinPermiso = envia();
  EXPECT_FALSE(sinPermiso.enviado);
  EXPECT_NE(sinPermiso.error.find("vuelva a autorizar la cuenta de envío"), std::string::npos)
      << sinPermiso.error;

  ASSERT_NO_FATAL_FAILURE(autoriza(Puerto::Smtps, kCuentaEnvio));
  const Envio despues = envia();
  ASSERT_TRUE(despues.enviado) << despues.error;
  ASSERT_EQ(cache().size(), 1u);
  EXPECT_NE(cache()[0].second, muerto);
  EXPECT_NE(cache()[0].second, renovacionAjustes()) << "el sucesor del nuevo, rotado";
  ASSERT_TRUE(esperaMensajes(dovecot_->maildir(), 2, kMsEntrega));
  EXPECT_EQ(buzon(*dovecot_).size(), 2);
}

TEST_F(EnvioOAuthTest, UnTokenDeAccesoCaducadoSeRenuevaAntesDeEnviar) {
  iniciaServidores({.sAcceso = 3});
  ASSERT_NO_FATAL_FAILURE(autoriza(Puerto::Submission, kCuentaEnvio));
  // One program sending twice: the access token of the first send has
  // expired by the second.
  ClienteSmtps cliente;
  const MensajeCorreo m{"Resultados de Telvio",
                        "Mar\xED"
                        "a, 6\xBA"
                        " B  3 de 4\r\n"};
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    if (vez == 1) QThread::msleep(4000);
    cliente.conecta();
    EXPECT_NO_THROW(cliente.envia(m)) << dovecot_->registro().toStdString();
    cliente.desconecta();
  }
  ASSERT_TRUE(esperaMensajes(dovecot_->maildir(), 2, kMsEntrega));
  EXPECT_EQ(buzon(*dovecot_).size(), 2);
  EXPECT_FALSE(dovecot_->registro().contains("expired")) << dovecot_->registro().toStdString();
}

// The teacher's command, then a pupil's program of its own (the real mail
// module) with the file the command wrote as the computer's system-wide settings.
TEST_F(EnvioOAuthTest, LaOrdenDelProfesorPreparaElArchivoConElQueEnviaElAlumno) {
  const QString trabajo = equipo_.filePath("profesor/alumnos.ini");
  QDir().mkpath(equipo_.filePath("profesor"));
  {
    QFile f(trabajo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ajustesAlumnos(Puerto::Smtps));
  }
  ServidorOAuth::preparaNavegante(certs_.ca(), "entra", kCuentaEnvio, equipo_.filePath("pagina.txt"));
  QProcess orden;
  orden.start(TELVIO_AUTORIZA_ENVIO, {trabajo});
  ASSERT_TRUE(orden.waitForFinished(30000));
  const QByteArray salidaOrden = orden.readAllStandardOutput() + orden.readAllStandardError();
  ASSERT_EQ(orden.exitCode(), 0) << salidaOrden.toStdString();
  EXPECT_TRUE(salidaOrden.contains("/etc/xdg/telvio/telvio.ini")) << salidaOrden.toStdString();
  // The browser's last page sends the teacher back to where the command runs.
  for (int i = 0; i < 100 && !QFile::exists(equipo_.filePath("pagina.txt")); ++i) QThread::msleep(50);
  EXPECT_TRUE(contenido(equipo_.filePath("pagina.txt")).contains("volver al terminal"))
      << contenido(equipo_.filePath("pagina.txt")).toStdString();

  struct stat datos {};
  ASSERT_EQ(::stat(QFile::encodeName(trabajo).constData(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0600u);
  const QByteArray escrito = contenido(trabajo);
  EXPECT_TRUE(escrito.contains("; la cuenta de envío\n")) << "los comentarios del profesor siguen";
  EXPECT_TRUE(escrito.contains("\n[informacion]\nWeb=https://www.colegio.example\n"));
  const int enCorreo = escrito.indexOf("TokenRenovacion=\"");
  EXPECT_TRUE(enCorreo > 0 && enCorreo < escrito.indexOf("[informacion]")) << "en la sección [correo]";

  ASSERT_TRUE(QFile::copy(trabajo, ficheroSistema()));
  QProcess alumno;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_QPA_PLATFORM", "offscreen");
  alumno.setProcessEnvironment(entorno);
  alumno.start(TELVIO_ALUMNO_ENVIA, {TELVIO_MODULO_CORREO, "Alumno 01"});
  ASSERT_TRUE(alumno.waitForFinished(30000));
  const QByteArray salidaAlumno = alumno.readAllStandardOutput() + alumno.readAllStandardError();
  ASSERT_EQ(alumno.exitCode(), 0) << salidaAlumno.toStdString();
  ASSERT_TRUE(esperaMensajes(dovecot_->maildir(), 1, kMsEntrega));
  const QStringList mensajes = buzon(*dovecot_);
  ASSERT_EQ(mensajes.size(), 1);
  EXPECT_TRUE(contenido(mensajes[0]).contains("Alumno 01"));
  EXPECT_EQ(cache().size(), 1u) << "el token rotado, en la caché del alumno";
  // The work copy holds the same token as the system's file.
  std::vector<std::string> textos{salidaOrden.toStdString(), salidaAlumno.toStdString()};
  std::vector<std::string> secretos{renovacionAjustes()};
  for (const std::string& t : textos)
    EXPECT_TRUE(sinSecretos("la salida", QByteArray::fromStdString(t), secretos));
  QFile::remove(trabajo);
  compruebaSinSecretos(textos);
}

}  // namespace
}  // namespace telvio

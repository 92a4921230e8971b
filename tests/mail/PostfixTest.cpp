// Sending through a school's real mail system: Postfix takes the message on its
// SMTPS or its submission port (STARTTLS), signs the account in through
// Dovecot's SASL (or, as a relay for the school's network, takes it without
// any sign-in) and delivers to the teacher's Maildir. And a whole class at
// once, each pupil a program of its own, against a limit of three
// connections.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <memory>

#include "CorreoMime.h"
#include "ClasePrueba.h"
#include "PuestoPrueba.h"
#include "ServidorImap.h"
#include "ServidorPostfix.h"
#include "ServidorPrueba.h"
#include "Texto.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kCuentaEnvios = "resultados-telvio";
constexpr const char* kClaveEnvios =
    "Env\xC3\xAD"
    "os-2026";  // UTF-8, as the INI file gives it
constexpr const char* kProfesora = "profesora";
constexpr const char* kClaveProfesora = "Buz\xC3\xB3n-de-la-profesora";
constexpr int kMsEntrega = 15000;

std::string sinCr(std::string texto) {
  std::erase(texto, '\r');
  return texto;
}

// The messages in the teacher's Maildir, oldest first.
QStringList buzon(const ServidorImap& dovecot) {
  QStringList r;
  for (const char* sub : {"/new", "/cur"}) {
    for (const QString& f : QDir(dovecot.maildir() + sub).entryList(QDir::Files, QDir::Time | QDir::Reversed))
      r << dovecot.maildir() + sub + "/" + f;
  }
  return r;
}

class PostfixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!ServidorPostfix::imposible().isEmpty()) return;
    certs_ = new Certificados;
    dovecot_ = new ServidorImap(certs_->cert(), certs_->clave(), kProfesora, kClaveProfesora,
                                {{kCuentaEnvios, kClaveEnvios}});
    postfix_ = new ServidorPostfix(certs_->cert(), certs_->clave(), *dovecot_);
  }
  static void TearDownTestSuite() {
    delete postfix_;
    delete dovecot_;
    delete certs_;
    postfix_ = nullptr;
    dovecot_ = nullptr;
    certs_ = nullptr;
  }
  void SetUp() override {
    if (const QString motivo = ServidorPostfix::imposible(); !motivo.isEmpty())
      GTEST_SKIP() << motivo.toStdString();
  }

  static AjustesCorreo ajustes(int puerto, Seguridad seguridad) {
    AjustesCorreo a;
    a.host = "localhost";
    a.puerto = puerto;
    a.seguridad = seguridad;
    a.usuario = kCuentaEnvios;
    a.password = kClaveEnvios;
    a.remitente = "resultados-telvio@colegio.example";
    a.destinatarios = {postfix_->direccionBuzon().toStdString()};
    a.ficheroCa = certs_->ca().toStdString();
    a.msConexion = 3000;
    a.msTotal = 10000;
    return a;
  }

  static Certificados* certs_;
  static ServidorImap* dovecot_;
  static ServidorPostfix* postfix_;
};

Certificados* PostfixTest::certs_ = nullptr;
ServidorImap* PostfixTest::dovecot_ = nullptr;
ServidorPostfix* PostfixTest::postfix_ = nullptr;

enum class Puerto { Smtps, Submission, SinTls, ReleSmtps, ReleStarttls };

struct CasoPostfix {
  const char* nombre;
  Puerto puerto;
  Seguridad seguridad;
  bool passwordMala = false;
  // The whole text after "No se pudo enviar el correo: ", before the server's
  // words in parentheses; nullptr: the message is delivered.
  const char* leido = nullptr;
  const char* original = nullptr;  // part of those words
  // What the SMTP session did, as Postfix sums it up when it ends.
  const char* sesion = nullptr;
  Autenticacion autenticacion = Autenticacion::Contrasena;
  friend void PrintTo(const CasoPostfix& c, std::ostream* os) { *os << c.nombre; }
};

class EnvioPostfixTest : public PostfixTest, public ::testing::WithParamInterface<CasoPostfix> {};

TEST_P(EnvioPostfixTest, DeliversOnceOrRefusesWithNothingSent) {
  const CasoPostfix& caso = GetParam();
  const int puerto = caso.puerto == Puerto::Smtps          ? postfix_->puertoSmtps()
                     : caso.puerto == Puerto::Submission   ? postfix_->puertoSubmission()
                     : caso.puerto == Puerto::ReleSmtps    ? postfix_->puertoReleSmtps()
                     : caso.puerto == Puerto::ReleStarttls ? postfix_->puertoReleStarttls()
                                                           : postfix_->puertoSinTls();
  AjustesCorreo a = ajustes(puerto, caso.seguridad);
  if (caso.passwordMala) a.password = "otra-clave-mala";
  a.autenticacion = caso.autenticacion;
  if (a.autenticacion == Autenticacion::Ninguna) {
    a.usuario.clear();
    a.password.clear();
  }
  const QStringList antes = buzon(*dovecot_);
  const int sesionesAntes = postfix_->sesiones().size();

  Puesto p([&] { return a; });
  p.analizaDosPalabras();
  p.motor.CorreoClick();
  ASSERT_TRUE(postfix_->esperaColaVacia(kMsEntrega)) << postfix_->registro().toStdString();

  const QStringList sesiones = postfix_->esperaSesiones(sesionesAntes + 1, kMsEntrega).mid(sesionesAntes);
  ASSERT_EQ(sesiones.size(), 1) << postfix_->registro().toStdString();
  RecordProperty("sesion", sesiones[0].toStdString());
  EXPECT_EQ(QString(sesiones[0]).remove(QRegularExpression(" commands=.*$")).toStdString(), caso.sesion);

  const QStringList despues = buzon(*dovecot_);
  if (caso.leido) {
    EXPECT_FALSE(p.enviado());
    EXPECT_EQ(despues, antes) << "nothing delivered";
    const std::string error = p.ultimoError();
    RecordProperty("error", error);
    std::string esperado = std::string("No se pudo enviar el correo: ") + caso.leido + " (";
    if (const auto i = esperado.find("%p"); i != std::string::npos)
      esperado.replace(i, 2, std::to_string(puerto));
    EXPECT_TRUE(error.starts_with(esperado) && error.ends_with(")"))
        << "read:     " << error << "\nexpected: " << esperado << "...)";
    EXPECT_NE(error.find(caso.original, esperado.size()), std::string::npos) << error;
    EXPECT_EQ(error.find("otra-clave-mala"), std::string::npos) << error;
    return;
  }

  ASSERT_TRUE(p.enviado()) << p.ultimoError() << "\n" << postfix_->registro().toStdString();
  ASSERT_EQ(despues.size(), antes.size() + 1) << "exactly one message";
  QFile f(despues.back());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string guardado = f.readAll().toStdString();
  // Postfix puts its own headers on top and keeps the lines with LF alone:
  // below those, the message is the one the client composed.
  EXPECT_TRUE(guardado.starts_with("Return-Path: <resultados-telvio@colegio.example>\n")) << guardado;
  EXPECT_TRUE(guardado.ends_with(sinCr(p.correo.ultimoMensaje()))) << guardado;

  // The text part, back with CRLF line ends, is the pupil's line byte for byte.
  std::string crlf;
  for (char c : guardado) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  CorreoMime leido;
  std::string error;
  ASSERT_TRUE(leeCorreoMime(crlf, leido, error)) << error;
  ASSERT_FALSE(leido.partes.empty());
  EXPECT_EQ(leido.partes[0].tipo, "text/plain");
  const std::string cuerpo =
      std::string(kAlumno) + ", " + kCurso + "  " + p.ventana.leeTexto(telvio::Control::Memo1);
  EXPECT_EQ(leido.partes[0].datos, cp1252AUtf8(cuerpo));
}

constexpr const char* kMalPassword =
    "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. Pide a tu "
    "profesor que revise los ajustes Username y Password.";

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioPostfixTest,
    ::testing::Values(
        CasoPostfix{"SmtpsDelivers", Puerto::Smtps, Seguridad::Ssl, false, nullptr, nullptr,
                    "ehlo=1 auth=1 mail=1 rcpt=1 data=1 quit=1"},
        CasoPostfix{"StarttlsDelivers", Puerto::Submission, Seguridad::Starttls, false, nullptr, nullptr,
                    "ehlo=2 starttls=1 auth=1 mail=1 rcpt=1 data=1 quit=1"},
        CasoPostfix{"SmtpsWrongPassword", Puerto::Smtps, Seguridad::Ssl, true, kMalPassword, "535 5.7.8",
                    "ehlo=1 auth=0/1"},
        CasoPostfix{"StarttlsWrongPassword", Puerto::Submission, Seguridad::Starttls, true, kMalPassword,
                    "535 5.7.8", "ehlo=2 starttls=1 auth=0/1"},
        // The program's old way on a submission port: TLS on the first byte
        // meets Postfix's plain greeting.
        CasoPostfix{"SslOnTheSubmissionPort", Puerto::Submission, Seguridad::Ssl, false,
                    "el servidor localhost no responde con TLS desde el primer byte en el puerto "
                    "%p (quizá ese puerto pide STARTTLS), así que no se ha enviado nada. Pide a tu "
                    "profesor que revise los ajustes Port y Seguridad.",
                    "wrong version number", "unknown=0/1"},
        // A server that will not protect the password gets no more than EHLO.
        CasoPostfix{"ServerWithoutStarttls", Puerto::SinTls, Seguridad::Starttls, false,
                    "el servidor localhost no ofrece STARTTLS en el puerto %p, así que no se ha "
                    "enviado nada. Pide a tu profesor que revise los ajustes Port y Seguridad.",
                    "STARTTLS not supported", "ehlo=1"},
        // A relay that trusts the school's network: TLS and its checks all the
        // same, and no AUTH at all.
        CasoPostfix{"NoSignInThroughTheSmtpsRelay", Puerto::ReleSmtps, Seguridad::Ssl, false, nullptr,
                    nullptr, "ehlo=1 mail=1 rcpt=1 data=1 quit=1", Autenticacion::Ninguna},
        CasoPostfix{"NoSignInThroughTheStarttlsRelay", Puerto::ReleStarttls, Seguridad::Starttls, false,
                    nullptr, nullptr, "ehlo=2 starttls=1 mail=1 rcpt=1 data=1 quit=1",
                    Autenticacion::Ninguna},
        // The settings say no sign-in, and the port wants one: no AUTH is
        // sent and no message either.
        CasoPostfix{
            "NoSignInWhereTheServerWantsOne", Puerto::Smtps, Seguridad::Ssl, false,
            "los ajustes dicen que el servidor localhost no necesita inicio de sesión "
            "(Autenticacion=ninguna), pero el servidor lo pide, así que no se ha enviado nada. Pide a "
            "tu profesor que revise el ajuste Autenticacion.",
            "5.7.1", "ehlo=1 mail=1 rcpt=0/1 quit=1", Autenticacion::Ninguna},
        CasoPostfix{
            "NoSignInWhereTheSubmissionPortWantsOne", Puerto::Submission, Seguridad::Starttls, false,
            "los ajustes dicen que el servidor localhost no necesita inicio de sesión "
            "(Autenticacion=ninguna), pero el servidor lo pide, así que no se ha enviado nada. Pide a "
            "tu profesor que revise el ajuste Autenticacion.",
            "5.7.1", "ehlo=2 starttls=1 mail=1 rcpt=0/1 quit=1", Autenticacion::Ninguna}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

namespace telvio {
namespace {

using namespace prueba;

constexpr int kAlumnos = 30;
constexpr int kConexionesPorCuenta = 3;  // as Exchange Online allows a mailbox
constexpr int kMsClase = 150000;         // the two minutes of retries, and some

// The whole class at the bell: thirty programs at once through a server that
// takes three connections from one address at a time and answers the rest
// "421 4.7.0 ... too many connections". Each pupil's program waits and tries
// again by itself; every mail arrives, and only once.
TEST(ClasePostfixTest, ThirtyPupilsAtOnceAllArriveExactlyOnce) {
  if (const QString motivo = ServidorPostfix::imposible(); !motivo.isEmpty())
    GTEST_SKIP() << motivo.toStdString();
  Certificados certs;
  ServidorImap dovecot(certs.cert(), certs.clave(), kProfesora, kClaveProfesora,
                       {{kCuentaEnvios, kClaveEnvios}});
  ServidorPostfix postfix(certs.cert(), certs.clave(), dovecot,
                          {.conexionesPorCliente = kConexionesPorCuenta, .sesionesLentas = true});
  const QByteArray ini =
      QString(
          "[correo]\n"
          "Host=localhost\n"
          "Port=%1\n"
          "Username=%2\n"
          "Password=\"%3\"\n"
          "From=resultados-telvio@colegio.example\n"
          "Recipients=%4\n"
          "CaFile=%5\n"
          "Detalle=no\n")
          .arg(postfix.puertoSmtps())
          .arg(kCuentaEnvios, QString::fromUtf8(kClaveEnvios), postfix.direccionBuzon(), certs.ca())
          .toUtf8();
  Clase clase(TELVIO_ALUMNO_ENVIA, TELVIO_MODULO_CORREO, ini);

  const std::vector<ResultadoAlumno> resultados = clase.envian(kAlumnos, true, kMsClase);
  for (const ResultadoAlumno& r : resultados) {
    EXPECT_EQ(r.salida, 0) << r.nombre.toStdString() << ": " << r.error.toStdString();
  }
  ASSERT_TRUE(postfix.esperaColaVacia(kMsEntrega)) << postfix.registro().toStdString();
  esperaMensajes(dovecot.maildir(), kAlumnos, kMsEntrega);
  const QMap<QString, int> llegados = llegadosPorAlumno(dovecot.maildir(), kAlumnos);
  for (auto i = llegados.begin(); i != llegados.end(); ++i) {
    EXPECT_EQ(i.value(), 1) << i.key().toStdString();
  }
  EXPECT_EQ(QDir(dovecot.maildir() + "/new").entryList(QDir::Files).size(), kAlumnos);
  // The limit was really met: some pupils were turned away and came back.
  const qsizetype rechazos = postfix.registro().count("Connection concurrency limit exceeded");
  RecordProperty("rechazos", static_cast<int>(rechazos));
  EXPECT_GT(rechazos, 0) << postfix.registro().toStdString();
}

}  // namespace
}  // namespace telvio

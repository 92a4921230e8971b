// Sending against a real SMTPS server process (aiosmtpd) with throwaway
// certificates: the whole path of CorreoQt, worker thread and dialog included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QWidget>
#include <thread>

#include "AjustesPrueba.h"
#include "ComposicionCorreo.h"
#include "CorreoMime.h"
#include "CorreoQt.h"
#include "ResultadosCsv.h"
#include "ServidorPrueba.h"
#include "Informe.h"
#include "Motor.h"
#include "Texto.h"
#include "TransferenciaCurl.h"
#include "PuestoPrueba.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kUsuario = "envios-telvio";
constexpr const char* kPassword = "Cl4ve-de-prueba!";

constexpr const char* kTituloEnviado = "Mensaje de correo:";

// Neither the password nor the client's side of AUTH LOGIN appears in the
// trace memos or in any error box.
::testing::AssertionResult sinSecretos(Puesto& p, const std::string& password) {
  const std::string plano = std::string(1, '\0') + kUsuario + '\0' + password;  // AUTH PLAIN
  const std::string secretos[] = {password, base64(password), base64(kUsuario), base64(plano)};
  std::vector<std::string> textos = p.memo("Memo2");
  for (const auto& l : p.memo("Memo3")) textos.push_back(l);
  for (const auto& e : p.ventana.errores) textos.push_back(cp1252AUtf8(e));
  for (const auto& texto : textos) {
    for (const auto& secreto : secretos) {
      if (texto.find(secreto) != std::string::npos) {
        return ::testing::AssertionFailure() << "secret \"" << secreto << "\" in: " << texto;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool algunaEmpieza(const std::vector<std::string>& lineas, const std::string& prefijo) {
  return std::any_of(lineas.begin(), lineas.end(), [&](const auto& l) { return l.starts_with(prefijo); });
}

class EnvioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A desktop set to English, whose short date would read "12/5/26" for 5 December.
    localeAntes_ = new QLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    certs_ = new Certificados;
    servidor_ = new ServidorSmtp(certs_->cert(), certs_->clave(), kUsuario, kPassword);
  }
  static void TearDownTestSuite() {
    QLocale::setDefault(*localeAntes_);
    delete localeAntes_;
    delete servidor_;
    delete certs_;
    servidor_ = nullptr;
    certs_ = nullptr;
  }

  AjustesCorreo ajustes(int puerto) const {
    AjustesCorreo a;
    a.host = "localhost";
    a.puerto = puerto;
    a.usuario = kUsuario;
    a.password = kPassword;
    a.remitente = "telvio@colegio.example";
    a.destinatarios = {"profesora@colegio.example"};
    a.ficheroCa = certs_->ca().toStdString();
    a.msConexion = 2000;
    a.msTotal = 5000;
    return a;
  }

  static Certificados* certs_;
  static ServidorSmtp* servidor_;
  static QLocale* localeAntes_;
  QWidget ventana_;
};

Certificados* EnvioTest::certs_ = nullptr;
ServidorSmtp* EnvioTest::servidor_ = nullptr;
QLocale* EnvioTest::localeAntes_ = nullptr;

TEST_F(EnvioTest, DeliversTheExactMessageAfterAuthLoginAndQuits) {
  const Registro antes = servidor_->registro();
  Puesto p([&] { return ajustes(servidor_->puerto()); });
  p.analizaDosPalabras();

  const QDateTime empieza = QDateTime::currentDateTime();
  p.motor.CorreoClick();
  const QDateTime acaba = QDateTime::currentDateTime();
  ASSERT_TRUE(p.enviado()) << p.ultimoError();
  EXPECT_EQ(p.ventana.mensajes, std::vector<std::string>{kTituloEnviado});
  EXPECT_TRUE(p.ventana.errores.empty());

  const Registro despues = servidor_->registro();
  ASSERT_EQ(despues.mensajes.size(), antes.mensajes.size() + 1);
  const MensajeRecibido& m = despues.mensajes.back();
  EXPECT_EQ(m.de, "telvio@colegio.example");
  EXPECT_EQ(m.para, QStringList{"profesora@colegio.example"});
  EXPECT_EQ(despues.mecanismos.mid(antes.mecanismos.size()), QStringList{"LOGIN"});
  EXPECT_EQ(despues.ordenesAuth, antes.ordenesAuth + 1);
  EXPECT_EQ(despues.loginsCorrectos, antes.loginsCorrectos + 1);
  EXPECT_EQ(despues.quits, antes.quits + 1);

  // Exactly the composed message reached the server, and its body is the
  // pupil's line in UTF-8.
  const QByteArray datos = m.datos;
  EXPECT_EQ(datos.toStdString(), p.correo.ultimoMensaje());
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  const QByteArray cab = datos.left(fin + 2);
  EXPECT_TRUE(cab.startsWith("Date: "));
  EXPECT_TRUE(cab.contains("\r\nMessage-ID: <"));
  EXPECT_TRUE(cab.contains("\r\nFrom: telvio@colegio.example\r\n"));
  EXPECT_TRUE(cab.contains("\r\nTo: profesora@colegio.example\r\n"));
  // The subject: the fixed beginning and the moment of sending in the Spanish
  // short form, though this desktop speaks English (set in the fixture).
  const std::string asunto = valorCabecera(datos.toStdString(), "Subject");
  auto conHora = [](const QDateTime& t) {
    return "Ejercicios de morfemas " + t.toString("dd/MM/yy HH:mm").toStdString();
  };
  EXPECT_TRUE(asunto == conHora(empieza) || asunto == conHora(acaba)) << asunto;
  EXPECT_TRUE(cab.contains("\r\nMIME-Version: 1.0\r\n"));
  EXPECT_TRUE(cab.contains("\r\nContent-Type: multipart/mixed; boundary=\"=_telvio_resultados\"\r\n"));
  const std::string cuerpo =
      std::string(kAlumno) + ", " + kCurso + "  " + p.ventana.leeTexto(telvio::Control::Memo1);
  EXPECT_NE(cuerpo.find("  prueba.txt = Aciertos: 75% Fallos:25%\r\n"), std::string::npos) << cuerpo;

  // The text part, then the pupil's answers as the attachment.
  CorreoMime leido;
  std::string error;
  ASSERT_TRUE(leeCorreoMime(datos.toStdString(), leido, error)) << error;
  ASSERT_EQ(leido.partes.size(), 2u);
  EXPECT_EQ(leido.partes[0].tipo, "text/plain");
  EXPECT_EQ(leido.partes[0].datos, cp1252AUtf8(cuerpo));
  EXPECT_EQ(leido.partes[1].tipo, "text/csv");
  EXPECT_EQ(leido.partes[1].nombre, "resultados-prueba-Maria_Pena.csv");
  std::vector<std::vector<std::string>> filas;
  ASSERT_TRUE(leeCsv(leido.partes[1].datos, filas));
  ASSERT_EQ(filas.size(), 5u) << leido.partes[1].datos;
  const QDateTime fecha = QDateTime::fromString(QString::fromStdString(filas[1][3]), "yyyy-MM-dd HH:mm:ss");
  EXPECT_LE(empieza.toSecsSinceEpoch() - 1, fecha.toSecsSinceEpoch()) << filas[1][3];
  EXPECT_GE(acaba.toSecsSinceEpoch(), fecha.toSecsSinceEpoch()) << filas[1][3];
  EXPECT_EQ(leido.partes[1].datos, csvResultados(p.motor.estado(), "prueba.txt", filas[1][3]));
  EXPECT_EQ(filas[2], (std::vector<std::string>{"María Peña", "6ºB", "prueba.txt", filas[1][3], "niñas",
                                                "GÉNERO", "a", "o", "no"}));

  // The trace: the server's lines in order, the TLS steps, all on the GUI thread.
  const auto memo2 = p.memo("Memo2");
  const auto memo3 = p.memo("Memo3");
  ASSERT_FALSE(memo2.empty());
  EXPECT_TRUE(memo2.front().starts_with("220 ")) << memo2.front();
  EXPECT_TRUE(algunaEmpieza(memo2, "250-AUTH"));
  EXPECT_TRUE(algunaEmpieza(memo2, "334 "));
  EXPECT_TRUE(algunaEmpieza(memo2, "235 "));
  EXPECT_TRUE(algunaEmpieza(memo2, "354 "));
  EXPECT_TRUE(memo2.back().starts_with("221 ")) << memo2.back();
  EXPECT_TRUE(algunaEmpieza(memo3, "idSSL:  SSL_connect: SSLv3/TLS write client hello"));
  EXPECT_TRUE(algunaEmpieza(memo3, "idSSL:  SSL handshake done: TLSv1.3"));
  EXPECT_FALSE(p.ventana.lineasEnOtroHilo);
  EXPECT_TRUE(sinSecretos(p, kPassword));

  // Sent once: a second press does nothing at all.
  p.motor.CorreoClick();
  EXPECT_EQ(servidor_->registro().mensajes.size(), despues.mensajes.size());
  EXPECT_EQ(p.ventana.mensajes.size(), 1u);
}

// A submission port: EHLO in plain text, STARTTLS, then EHLO again and the
// sign-in and message inside TLS, exactly as over SMTPS.
TEST_F(EnvioTest, DeliversOverStarttlsWithTheSignInInsideTls) {
  ServidorSmtp servidor(certs_->cert(), certs_->clave(), kUsuario, kPassword, "starttls");
  AjustesCorreo a = ajustes(servidor.puerto());
  a.seguridad = Seguridad::Starttls;
  Puesto p([&] { return a; });
  p.analizaDosPalabras();
  p.motor.CorreoClick();
  ASSERT_TRUE(p.enviado()) << p.ultimoError();
  EXPECT_EQ(p.ventana.mensajes, std::vector<std::string>{kTituloEnviado});

  const Registro r = servidor.registro();
  ASSERT_EQ(r.mensajes.size(), 1);
  EXPECT_EQ(r.mensajes[0].datos.toStdString(), p.correo.ultimoMensaje());
  EXPECT_EQ(r.mecanismos, QStringList{"LOGIN"});
  EXPECT_EQ(r.loginsCorrectos, 1);
  EXPECT_EQ(r.quits, 1);

  // The plain EHLO offers STARTTLS and no sign-in; the sign-in comes after the handshake.
  const auto memo2 = p.memo("Memo2");
  const auto starttls =
      std::find_if(memo2.begin(), memo2.end(), [](const auto& l) { return l.starts_with("250-STARTTLS"); });
  const auto auth =
      std::find_if(memo2.begin(), memo2.end(), [](const auto& l) { return l.starts_with("250-AUTH"); });
  ASSERT_NE(starttls, memo2.end());
  ASSERT_NE(auth, memo2.end());
  EXPECT_LT(starttls - memo2.begin(), auth - memo2.begin());
  EXPECT_TRUE(algunaEmpieza(p.memo("Memo3"), "idSSL:  SSL handshake done: TLSv1.3"));
  EXPECT_TRUE(sinSecretos(p, kPassword));
}

// A school that wants the plain one-part message says so in its settings.
TEST_F(EnvioTest, DetalleNoSendsTheOnePartMessage) {
  AjustesCorreo a = ajustes(servidor_->puerto());
  a.detalle = false;
  Puesto p([&] { return a; });
  p.analizaDosPalabras();
  p.motor.CorreoClick();
  ASSERT_TRUE(p.enviado()) << p.ultimoError();
  const QByteArray datos = servidor_->registro().mensajes.back().datos;
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  const QByteArray cab = datos.left(fin + 2);
  EXPECT_TRUE(cab.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
  EXPECT_TRUE(cab.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
  EXPECT_FALSE(datos.contains("multipart")) << datos.toStdString();
  const std::string cuerpo =
      std::string(kAlumno) + ", " + kCurso + "  " + p.ventana.leeTexto(telvio::Control::Memo1);
  EXPECT_EQ(decodificaQP(datos.mid(fin + 4)).toStdString(), cp1252AUtf8(cuerpo));
}

// The server each case talks to.
enum class Servidor {
  Normal,           // the suite's well-behaved server
  OtroNombre,       // a certificate for another name
  RechazaRcpt,      // refuses every recipient
  CortaData,        // drops the connection once it has the whole message
  RetieneRcpt,      // holds its reply to RCPT until released
  SinAuth,          // lists no AUTH and takes mail from anyone
  AuthSinLogin,     // offers AUTH PLAIN only
  TlsAntiguo,       // TLS 1.0 and 1.1 only
  Starttls,         // a submission port: plain greeting, STARTTLS, AUTH only inside TLS
  SinTls,           // plain text only: AUTH offered, no STARTTLS
  PideAppPassword,  // refuses the login as Google does without an app password
  Mudo,             // accepts the connection and never says a word
  Cuelga,           // hangs up during the TLS handshake
  Ninguno,          // nothing listens on the port
};

const char* modoDe(Servidor s) {
  switch (s) {
    case Servidor::RechazaRcpt:
      return "rechaza-rcpt";
    case Servidor::CortaData:
      return "corta-data";
    case Servidor::RetieneRcpt:
      return "retiene-rcpt";
    case Servidor::SinAuth:
      return "sin-auth";
    case Servidor::AuthSinLogin:
      return "auth-sin-login";
    case Servidor::TlsAntiguo:
      return "tls-antiguo";
    case Servidor::Starttls:
      return "starttls";
    case Servidor::SinTls:
      return "sin-tls";
    case Servidor::PideAppPassword:
      return "pide-app-password";
    default:
      return "normal";
  }
}

// How the pupil stops a send, if at all.
enum class Cancela { No, Boton, Escape, CierraVentana, AlRetener };

constexpr const char* kNoEnviado = "No se pudo enviar el correo: ";
constexpr const char* kCancelado = "Envío cancelado: los resultados no se han enviado.";

// Presses "Cancelar" on the running send's dialog in the given way, and checks
// the dialog stays up, out of reach of a second cancel, until the worker stops,
// saying `despues`.
void pulsaCancelar(CorreoQt& correo, Cancela como, const char* despues = "Cancelando el envío…") {
  QProgressDialog* dialogo = correo.dialogo();
  ASSERT_NE(dialogo, nullptr);
  EXPECT_TRUE(dialogo->isVisible());
  // The window behind cannot be used while the mail is on its way.
  EXPECT_EQ(QApplication::activeModalWidget(), dialogo);
  auto* boton = dialogo->findChild<QPushButton*>();
  ASSERT_NE(boton, nullptr);
  EXPECT_EQ(boton->text(), "Cancelar");
  EXPECT_EQ(dialogo->labelText(), "Enviando los resultados…");
  if (como == Cancela::Escape) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialogo, &escape);
  } else if (como == Cancela::CierraVentana) {
    dialogo->close();
  } else {
    boton->click();
  }
  EXPECT_TRUE(dialogo->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), dialogo);
  EXPECT_EQ(dialogo->labelText(), despues);
  EXPECT_FALSE(boton->isEnabled());
}

// Runs `accion` on the GUI thread, during the next send, as soon as the
// server says it is holding the reply `respuesta`.
void alRetener(CorreoQt& correo, const ServidorSmtp& servidor, const QString& respuesta,
               std::function<void()> accion) {
  auto* sondeo = new QTimer(&correo);
  sondeo->setInterval(10);
  QObject::connect(sondeo, &QTimer::timeout, &correo, [sondeo, &servidor, respuesta, accion] {
    if (servidor.registro().retenido != respuesta) return;
    sondeo->stop();
    sondeo->deleteLater();
    accion();
  });
  QObject::connect(&correo, &CorreoQt::envioEmpezado, sondeo, qOverload<>(&QTimer::start));
}

struct CasoFallo {
  const char* nombre;
  Servidor servidor;
  std::function<void(AjustesCorreo&)> cambia;
  // What the pupil reads after "No se pudo enviar el correo: " and before the
  // original words; "%p" stands for the port. For a cancelled send, the whole text.
  const char* leido;
  // Part of the original words in the closing parentheses; nullptr: no parentheses.
  const char* original;
  Cancela cancela = Cancela::No;
  // The server must never see the credentials nor a MAIL FROM.
  bool nadaAlServidor = false;
  friend void PrintTo(const CasoFallo& c, std::ostream* os) { *os << c.nombre; }
};

class FalloTest : public EnvioTest, public ::testing::WithParamInterface<CasoFallo> {};

::testing::AssertionResult leeComo(const std::string& error, const CasoFallo& caso, int puerto) {
  if (caso.cancela != Cancela::No) {
    if (error == caso.leido) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read: " << error;
  }
  std::string causa = caso.leido;
  if (const auto i = causa.find("%p"); i != std::string::npos) {
    causa.replace(i, 2, std::to_string(puerto));
  }
  const std::string esperado = kNoEnviado + causa;
  if (!caso.original) {
    if (error == esperado) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read:     " << error << "\nexpected: " << esperado;
  }
  const std::string abre = esperado + " (";
  if (!error.starts_with(abre) || !error.ends_with(")") ||
      error.find(caso.original, abre.size()) == std::string::npos) {
    return ::testing::AssertionFailure()
           << "read:     " << error << "\nexpected: " << abre << "..." << caso.original << "...)";
  }
  return ::testing::AssertionSuccess();
}

TEST_P(FalloTest, PupilReadsTheCauseNothingCountsAsSentAndARetryWorks) {
  const CasoFallo& caso = GetParam();
  std::unique_ptr<ServidorSmtp> propio;
  std::unique_ptr<ServidorMudo> mudo;
  std::unique_ptr<ServidorCuelga> cuelga;
  ServidorSmtp* servidor = servidor_;
  int puerto = servidor_->puerto();
  if (caso.servidor == Servidor::OtroNombre) {
    propio = std::make_unique<ServidorSmtp>(certs_->certOtroNombre(), certs_->claveOtroNombre(), kUsuario,
                                            kPassword);
  } else if (caso.servidor == Servidor::Mudo) {
    mudo = std::make_unique<ServidorMudo>();
    puerto = mudo->puerto();
  } else if (caso.servidor == Servidor::Cuelga) {
    cuelga = std::make_unique<ServidorCuelga>();
    puerto = cuelga->puerto();
  } else if (caso.servidor == Servidor::Ninguno) {
    puerto = puertoLibre();
  } else if (caso.servidor != Servidor::Normal) {
    propio = std::make_unique<ServidorSmtp>(certs_->cert(), certs_->clave(), kUsuario, kPassword,
                                            modoDe(caso.servidor));
  }
  if (propio) {
    servidor = propio.get();
    puerto = propio->puerto();
  }

  AjustesCorreo actuales = ajustes(puerto);
  caso.cambia(actuales);
  const auto limiteConexion = actuales.msConexion;
  Puesto p([&] { return actuales; });
  CorreoQt& correo = p.correo;
  bool cancelado = false;
  if (caso.cancela == Cancela::AlRetener) {
    alRetener(correo, *servidor, "rcpt", [&] {
      pulsaCancelar(correo, Cancela::Boton);
      cancelado = true;
    });
  } else if (caso.cancela != Cancela::No) {
    QObject::connect(&correo, &CorreoQt::envioEmpezado, &correo, [&] {
      QTimer::singleShot(300, &correo, [&] {
        pulsaCancelar(correo, caso.cancela);
        cancelado = true;
      });
    });
  }

  const Registro antes = servidor->registro();
  QElapsedTimer reloj;
  reloj.start();
  p.motor.CorreoClick();
  const auto ms = reloj.elapsed();

  EXPECT_EQ(cancelado, caso.cancela != Cancela::No);
  EXPECT_FALSE(p.enviado());
  EXPECT_TRUE(p.ventana.mensajes.empty()) << "no success box";
  ASSERT_EQ(p.ventana.errores.size(), 1u);
  const std::string error = p.ultimoError();
  RecordProperty("error", error);
  EXPECT_TRUE(leeComo(error, caso, actuales.puerto));
  EXPECT_TRUE(sinSecretos(p, actuales.password));
  EXPECT_TRUE(sinSecretos(p, kPassword));
  // A cancel ends the attempt long before the limits the case set for it.
  // (Other cases end as their errors say; the time they take depends on
  // look-ups outside the test, such as a name server's answer.)
  if (caso.cancela != Cancela::No) {
    EXPECT_LT(ms, limiteConexion) << "the cancel, not the time limit, ended the attempt";
  }
  const Registro despues = servidor->registro();
  if (caso.servidor != Servidor::CortaData) {
    EXPECT_EQ(despues.mensajes.size(), antes.mensajes.size()) << "nothing delivered";
  }
  if (caso.nadaAlServidor) {
    EXPECT_EQ(despues.ordenesAuth, antes.ordenesAuth) << "no credentials, by no mechanism";
    EXPECT_EQ(despues.mails, antes.mails) << "no MAIL FROM";
  }
  EXPECT_EQ(p.correo.dialogo(), nullptr);

  // A new press, once the teacher has fixed things, goes through.
  actuales = ajustes(servidor_->puerto());
  const int enServidorBueno = servidor_->registro().mensajes.size();
  p.motor.CorreoClick();
  EXPECT_TRUE(p.enviado()) << p.ultimoError();
  EXPECT_EQ(p.ventana.mensajes, std::vector<std::string>{kTituloEnviado});
  EXPECT_EQ(servidor_->registro().mensajes.size(), enServidorBueno + 1);
}

void nada(AjustesCorreo&) {}
void conStarttls(AjustesCorreo& a) { a.seguridad = Seguridad::Starttls; }
// Limits far beyond the moment the pupil cancels.
void sinPrisa(AjustesCorreo& a) {
  a.msConexion = 10000;
  a.msTotal = 20000;
}

constexpr const char* kCertificadoNoFiable =
    "el certificado del servidor localhost no es de confianza, así que no se ha enviado nada. "
    "Pide a tu profesor que revise el servidor y el ajuste CaFile.";
constexpr const char* kSinLogin =
    "el servidor localhost no ofrece el inicio de sesión LOGIN que necesitan los ajustes, así "
    "que no se ha enviado nada. Pide a tu profesor que revise la cuenta de correo y el ajuste "
    "Host.";

INSTANTIATE_TEST_SUITE_P(
    Casos, FalloTest,
    ::testing::Values(
        CasoFallo{"WrongPassword", Servidor::Normal, [](AjustesCorreo& a) { a.password = "otra-clave-mala"; },
                  "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. "
                  "Pide a tu profesor que revise los ajustes Username y Password.",
                  "535 5.7.8 Authentication credentials invalid"},
        // Both lines of the refusal are the server's words.
        CasoFallo{"GoogleWantsAnAppPassword", Servidor::PideAppPassword, nada,
                  "Google pide una contraseña de aplicación para esta cuenta: su contraseña normal no "
                  "sirve para enviar, así que no se ha enviado nada. Pide a tu profesor que revise el "
                  "ajuste Password, que debe ser una contraseña de aplicación de la cuenta.",
                  "534 5.7.9 Application-specific password required. Learn more at "
                  "https://support.google.com/mail/?p=InvalidSecondFactor x1-2026 - gsmtp"},
        CasoFallo{"UnknownCa", Servidor::Normal,
                  [](AjustesCorreo& a) {
                    a.ficheroCa = a.ficheroCa.substr(0, a.ficheroCa.rfind('/')) + "/otra-ca.pem";
                  },
                  kCertificadoNoFiable, "SSL certificate problem", Cancela::No, true},
        CasoFallo{"CaNotInTheSystemStore", Servidor::Normal, [](AjustesCorreo& a) { a.ficheroCa.clear(); },
                  kCertificadoNoFiable, "SSL certificate problem", Cancela::No, true},
        CasoFallo{"CertificateForAnotherName", Servidor::OtroNombre, nada,
                  "el certificado del servidor no corresponde a localhost, así que no se ha "
                  "enviado nada. Pide a tu profesor que revise el ajuste Host.",
                  "target host name 'localhost'", Cancela::No, true},
        CasoFallo{"CertificateForTheNameButAnotherAddress", Servidor::OtroNombre,
                  [](AjustesCorreo& a) { a.host = "127.0.0.1"; },
                  "el certificado del servidor no corresponde a 127.0.0.1, así que no se ha "
                  "enviado nada. Pide a tu profesor que revise el ajuste Host.",
                  "127.0.0.1", Cancela::No, true},
        CasoFallo{"OnlyTls10And11", Servidor::TlsAntiguo, nada,
                  "el servidor localhost solo admite versiones antiguas de TLS, que ya no son "
                  "seguras (hace falta TLS 1.2 o posterior), así que no se ha enviado nada. Pide "
                  "a tu profesor que revise el servidor y el ajuste Host.",
                  "protocol version", Cancela::No, true},
        CasoFallo{"NoAuthOffered", Servidor::SinAuth, nada, kSinLogin, nullptr, Cancela::No, true},
        CasoFallo{"AuthWithoutLogin", Servidor::AuthSinLogin, nada, kSinLogin, "AUTH PLAIN", Cancela::No,
                  true},
        CasoFallo{"RefusedPort", Servidor::Ninguno, nada,
                  "el servidor localhost no acepta la conexión por el puerto %p. Inténtalo de "
                  "nuevo dentro de un rato; si vuelve a pasar, pide a tu profesor que revise los "
                  "ajustes Host y Port.",
                  "Couldn't connect to server"},
        CasoFallo{"UnknownHost", Servidor::Ninguno, [](AjustesCorreo& a) { a.host = "nadie.invalid"; },
                  "no se encuentra el servidor nadie.invalid. Comprueba que el ordenador tiene "
                  "conexión a internet; si la tiene, pide a tu profesor que revise el ajuste "
                  "Host.",
                  "nadie.invalid"},
        CasoFallo{"SilentServer", Servidor::Mudo,
                  [](AjustesCorreo& a) {
                    a.msConexion = 500;
                    a.msTotal = 1000;
                  },
                  "el servidor localhost no ha respondido a tiempo. Comprueba la conexión a "
                  "internet e inténtalo de nuevo dentro de un rato; si vuelve a pasar, pide a tu "
                  "profesor que revise los ajustes Host, Port y Timeout.",
                  "timeout"},
        CasoFallo{"HungUpDuringTheTlsHandshake", Servidor::Cuelga, nada,
                  "la conexión cifrada (TLS) con el servidor localhost no llegó a empezar: el "
                  "servidor cortó la conexión o no respondió con TLS, así que no se ha enviado "
                  "nada. Puede que el servidor no admita "
                  "conexiones cifradas por el puerto %p o que esté ocupado. Inténtalo de nuevo "
                  "dentro de un rato; si vuelve a pasar, pide a tu profesor que revise los "
                  "ajustes Host y Port.",
                  "SSL_ERROR_SYSCALL"},
        CasoFallo{"RecipientRejected", Servidor::RechazaRcpt, nada,
                  "el servidor no acepta la dirección del destinatario. Pide a tu profesor que "
                  "revise el ajuste Recipients.",
                  "550 5.1.1 Buzon desconocido"},
        CasoFallo{"ConnectionDroppedAfterTheWholeMessage", Servidor::CortaData, nada,
                  "se cortó la conexión con el servidor justo al terminar el envío. Puede que el "
                  "mensaje haya llegado: pregunta a tu profesor si lo ha recibido antes de "
                  "enviarlo otra vez.",
                  ""},
        CasoFallo{"CancelledByThePupil", Servidor::Mudo, sinPrisa, kCancelado, nullptr, Cancela::Boton},
        CasoFallo{"CancelledWithEscape", Servidor::Mudo, sinPrisa, kCancelado, nullptr, Cancela::Escape},
        CasoFallo{"CancelledWithTheCloseBox", Servidor::Mudo, sinPrisa, kCancelado, nullptr,
                  Cancela::CierraVentana},
        // TLS from the first byte on a port that greets in plain text first.
        CasoFallo{"SslOnAStarttlsPort", Servidor::Starttls, nada,
                  "el servidor localhost no responde con TLS desde el primer byte en el puerto %p "
                  "(quizá ese puerto pide STARTTLS), así que no se ha enviado nada. Pide a tu "
                  "profesor que revise los ajustes Port y Seguridad.",
                  "wrong version number", Cancela::No, true},
        CasoFallo{"StarttlsNotOffered", Servidor::SinTls, conStarttls,
                  "el servidor localhost no ofrece STARTTLS en el puerto %p, así que no se ha "
                  "enviado nada. Pide a tu profesor que revise los ajustes Port y Seguridad.",
                  "STARTTLS", Cancela::No, true},
        // STARTTLS on a port that waits in silence for the TLS handshake.
        CasoFallo{"StarttlsOnAnSmtpsPort", Servidor::Normal,
                  [](AjustesCorreo& a) {
                    conStarttls(a);
                    a.msConexion = 500;
                    a.msTotal = 1000;
                  },
                  "el servidor localhost no ha respondido a tiempo. Comprueba la conexión a "
                  "internet e inténtalo de nuevo dentro de un rato; si vuelve a pasar, pide a tu "
                  "profesor que revise los ajustes Host, Port, Seguridad y Timeout.",
                  "timed out", Cancela::No, true},
        CasoFallo{"StarttlsUnknownCa", Servidor::Starttls,
                  [](AjustesCorreo& a) {
                    conStarttls(a);
                    a.ficheroCa = a.ficheroCa.substr(0, a.ficheroCa.rfind('/')) + "/otra-ca.pem";
                  },
                  kCertificadoNoFiable, "SSL certificate problem", Cancela::No, true},
        CasoFallo{"StarttlsWrongPassword", Servidor::Starttls,
                  [](AjustesCorreo& a) {
                    conStarttls(a);
                    a.password = "otra-clave-mala";
                  },
                  "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. "
                  "Pide a tu profesor que revise los ajustes Username y Password.",
                  "535 5.7.8 Authentication credentials invalid"},
        CasoFallo{"StarttlsCancelledByThePupil", Servidor::Mudo,
                  [](AjustesCorreo& a) {
                    conStarttls(a);
                    sinPrisa(a);
                  },
                  kCancelado, nullptr, Cancela::Boton},
        CasoFallo{"CancelledWhileTheServerHoldsItsReplyToRcpt", Servidor::RetieneRcpt, sinPrisa, kCancelado,
                  nullptr, Cancela::AlRetener}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The boundary of a cancel: once the whole message has gone, the server's
// answer decides. A server that accepts the message counts as sent even when
// "Cancelar" came while it was about to answer: the teacher has the mail, and
// a retry would send it twice.
TEST_F(EnvioTest, CancelWhileTheServerHoldsItsAcceptanceStillCountsAsSent) {
  ServidorSmtp servidor(certs_->cert(), certs_->clave(), kUsuario, kPassword, "retiene-250");
  AjustesCorreo actuales = ajustes(servidor.puerto());
  sinPrisa(actuales);
  Puesto p([&] { return actuales; });
  bool cancelado = false;
  alRetener(p.correo, servidor, "250", [&] {
    pulsaCancelar(p.correo, Cancela::Boton, "El mensaje ya ha salido: esperando la respuesta del servidor…");
    cancelado = true;
    servidor.suelta();
  });

  p.motor.CorreoClick();
  EXPECT_TRUE(cancelado);
  EXPECT_TRUE(p.enviado()) << p.ultimoError();
  EXPECT_TRUE(p.ventana.errores.empty()) << p.ultimoError();
  EXPECT_EQ(p.ventana.mensajes, std::vector<std::string>{kTituloEnviado});
  ASSERT_EQ(servidor.registro().mensajes.size(), 1);
  EXPECT_EQ(servidor.registro().mensajes.front().datos.toStdString(), p.correo.ultimoMensaje());

  p.motor.CorreoClick();
  EXPECT_EQ(servidor.registro().mensajes.size(), 1) << "sent once";
}

// The pupil's road with one word: answers typed and left, "Corregir", then
// answers typed over the corrected fields and left again, and the send. The
// teacher gets what the correction took and decided, with the annotations the
// fields store never in it; first the send fails (no server) and the pupil
// saves the message as a file; the report reads the same figures from both.
TEST_F(EnvioTest, TheTeacherGetsWhatWasCorrectedNotWhatWasTypedAfterwards) {
  struct Paso {
    int categoria;
    const char* antes;     // typed before "Corregir" (Windows-1252)
    const char* despues;   // typed over the corrected field, or null
    const char* esperada;  // the attachment's row (UTF-8), or null for none
    const char* respuesta;
    const char* acierto;
  };
  const Paso camino[] = {
      {1, "cas", nullptr, "cas", "cas", "sí"},
      {2, "des-", "", "", "des-", "no"},            // nothing expected, something answered
      {3, "", nullptr, nullptr, nullptr, nullptr},  // nothing either way: no row
      {4, "ito", "it", "it", "ito", "no"},
      {6, "A", "o", "a", "A", "sí"},
      {7, "", "s", "s", "", "no"},
  };
  QTemporaryDir carpeta;
  QFile f(carpeta.filePath("casitas.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("casitas\r\nLEXEMA: cas\r\nSUFIJO: it\r\nG\xC9NERO: a\r\nN\xDAMERO: s\r\n*\r\nFLN\r\n");
  f.close();

  int puerto = servidor_->puerto();
  Puesto p([&] { return ajustes(puerto); });
  p.motor.cargaFichero(f.fileName().toStdString());
  p.ventana.respIndex = 1;
  p.motor.SelPanel1Change();
  auto escribe = [&](int k, const char* texto) {
    p.ventana.textos["RichEdit" + std::to_string(k)] = texto;
    p.motor.RichEditExit(k);
  };
  for (const Paso& paso : camino) escribe(paso.categoria, paso.antes);
  p.motor.CorregirClick();
  ASSERT_EQ(p.motor.estado().TotalAciertos, 2);
  ASSERT_EQ(p.motor.estado().TotalFallos, 3);
  // Leaving the corrected fields stores their annotated texts; then the
  // pupil types over some of them.
  for (int k = 1; k <= kNumCategorias; ++k) p.motor.RichEditExit(k);
  for (const Paso& paso : camino)
    if (paso.despues) escribe(paso.categoria, paso.despues);
  ASSERT_EQ(p.motor.estado().Respuestas[4][1], "it");

  // What the report must read, whichever way the mail reaches it.
  auto compruebaInforme = [&](const std::string& crudo) {
    const CorreoInterpretado c = interpretaCorreo(crudo);
    ASSERT_EQ(c.tipo, TipoCorreo::Resultados) << c.error;
    EXPECT_EQ(c.envio.aciertos, 2);
    EXPECT_EQ(c.envio.fallos, 3);
    EXPECT_EQ(c.envio.pa, 40);
    std::vector<std::vector<std::string>> esperadas, leidas;
    for (const Paso& paso : camino)
      if (paso.esperada)
        esperadas.push_back({cp1252AUtf8(kNombresCategoria[paso.categoria - 1]), paso.esperada,
                             paso.respuesta, paso.acierto});
    for (const FilaRespuesta& fila : c.envio.filas) {
      EXPECT_EQ(fila.palabra, "casitas");
      leidas.push_back({cp1252AUtf8(kNombresCategoria[fila.categoria - 1]), fila.esperada, fila.respuesta,
                        fila.acierto ? "sí" : "no"});
    }
    EXPECT_EQ(leidas, esperadas);
  };

  // No server: the send fails and the pupil saves the results instead.
  puerto = puertoLibre();
  const QString eml = carpeta.filePath("resultados-casitas-Maria_Pena.eml");
  p.ventana.ficheroResultados = QFile::encodeName(eml).toStdString();
  p.motor.CorreoClick();
  ASSERT_FALSE(p.enviado());
  EXPECT_EQ(p.ventana.nombresPropuestos, std::vector<std::string>{"resultados-casitas-Maria_Pena.eml"});
  QFile guardado(eml);
  ASSERT_TRUE(guardado.open(QIODevice::ReadOnly)) << p.ultimoError();
  const std::string enArchivo = guardado.readAll().toStdString();
  EXPECT_NE(enArchivo.find("\r\nFrom: telvio@colegio.example\r\n"), std::string::npos);
  compruebaInforme(enArchivo);

  // The server is back: the same results go by mail.
  puerto = servidor_->puerto();
  p.ventana.ficheroResultados.reset();
  const int antes = servidor_->registro().mensajes.size();
  p.motor.CorreoClick();
  ASSERT_TRUE(p.enviado()) << p.ultimoError();
  ASSERT_EQ(servidor_->registro().mensajes.size(), antes + 1);
  const std::string recibido = servidor_->registro().mensajes.back().datos.toStdString();
  compruebaInforme(recibido);
  // Apart from the moment and the id, the file is the mail.
  CorreoMime deArchivo, deServidor;
  std::string error;
  ASSERT_TRUE(leeCorreoMime(enArchivo, deArchivo, error)) << error;
  ASSERT_TRUE(leeCorreoMime(recibido, deServidor, error)) << error;
  ASSERT_EQ(deArchivo.partes.size(), 2u);
  ASSERT_EQ(deServidor.partes.size(), 2u);
  EXPECT_EQ(deArchivo.partes[0].datos, deServidor.partes[0].datos);
  EXPECT_EQ(deArchivo.partes[1].nombre, deServidor.partes[1].nombre);
}

// Without usable settings the results still go into the file, addressed to
// no one, and the report reads them.
TEST_F(EnvioTest, ResultsAreSavedEvenWithoutMailSettings) {
  CarpetasAjustes c;
  Puesto p;
  p.analizaDosPalabras();
  QTemporaryDir carpeta;
  const QString eml = carpeta.filePath("r.eml");
  p.ventana.ficheroResultados = QFile::encodeName(eml).toStdString();
  p.motor.CorreoClick();
  EXPECT_NE(p.ultimoError().find("faltan los ajustes Host"), std::string::npos) << p.ultimoError();
  QFile guardado(eml);
  ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
  const std::string crudo = guardado.readAll().toStdString();
  EXPECT_NE(crudo.find("\r\nTo: resultados@telvio.invalid\r\n"), std::string::npos) << crudo.substr(0, 400);
  const CorreoInterpretado leido = interpretaCorreo(crudo);
  ASSERT_EQ(leido.tipo, TipoCorreo::Resultados) << leido.error;
  EXPECT_EQ(leido.envio.aciertos, 3);
  EXPECT_EQ(leido.envio.fallos, 1);

  // A folder that cannot be written: the pupil reads why, and no file is left.
  p.ventana.errores.clear();
  p.ventana.ficheroResultados = QFile::encodeName(carpeta.filePath("no/existe/r.eml")).toStdString();
  p.motor.CorreoClick();
  ASSERT_EQ(p.ventana.errores.size(), 2u);
  EXPECT_EQ(cp1252AUtf8(p.ventana.errores[1]).rfind("No se pudieron guardar los resultados en «r.eml»: ", 0),
            0u)
      << cp1252AUtf8(p.ventana.errores[1]);
  EXPECT_FALSE(QFile::exists(carpeta.filePath("no/existe/r.eml")));
}

// The dialog keeps the pupil away, but should anything call the client while a
// send runs, the send goes on untouched.
TEST_F(EnvioTest, CallsDuringASendLeaveItAlone) {
  Puesto p([&] { return ajustes(servidor_->puerto()); });
  CorreoQt& correo = p.correo;
  bool llamado = false;
  QObject::connect(&correo, &CorreoQt::envioEmpezado, &correo, [&] {
    llamado = true;
    EXPECT_THROW(correo.conecta(), ErrorCorreo);
    correo.desconecta();
    EXPECT_THROW(correo.envia(MensajeCorreo{"Ejercicios de morfemas ", "x\r\n"}), ErrorCorreo);
  });
  p.motor.CorreoClick();
  EXPECT_TRUE(llamado);
  EXPECT_TRUE(p.enviado()) << p.ultimoError();
}

TEST_F(EnvioTest, SettingsAreReadFromTheIniFileAtEveryPress) {
  CarpetasAjustes c;
  Puesto p;

  p.motor.CorreoClick();
  EXPECT_FALSE(p.enviado());
  EXPECT_NE(p.ultimoError().find("faltan los ajustes Host, Username, Password, From y Recipients"),
            std::string::npos)
      << p.ultimoError();
  EXPECT_TRUE(p.memo("Memo2").empty()) << "nothing may be sent without settings";

  const int antes = servidor_->registro().mensajes.size();
  c.escribeUsuario(QString("[correo]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=\"%3\"\n"
                           "From=telvio@colegio.example\nRecipients=profesora@colegio.example\n"
                           "CaFile=%4\nConnectTimeout=2\nTimeout=5\n")
                       .arg(servidor_->puerto())
                       .arg(kUsuario, kPassword, certs_->ca())
                       .toUtf8());
  p.motor.CorreoClick();
  EXPECT_TRUE(p.enviado()) << p.ultimoError();
  EXPECT_EQ(servidor_->registro().mensajes.size(), antes + 1);
}

TEST_F(EnvioTest, AddressWithLineBreakIsRefusedBeforeConnecting) {
  CarpetasAjustes c;
  c.escribeUsuario(QString("[correo]\nHost=localhost\nPort=%1\nUsername=u\nPassword=p\n"
                           "From=telvio@colegio.example\n"
                           "Recipients=\"profesora@colegio.example\\r\\nRCPT TO:<x@y.example>\"\n")
                       .arg(servidor_->puerto())
                       .toUtf8());
  Puesto p;
  p.motor.CorreoClick();
  EXPECT_FALSE(p.enviado());
  EXPECT_NE(p.ultimoError().find("Recipients contiene un salto de línea"), std::string::npos)
      << p.ultimoError();
  EXPECT_TRUE(p.memo("Memo2").empty());
  EXPECT_TRUE(p.memo("Memo3").empty());
}

// Settings handed over by other means than the INI files are checked as well,
// before any connection: a line break would smuggle in SMTP commands.
TEST(ClienteSmtps, RefusesSettingsThatAreNotPlainBeforeConnecting) {
  const std::vector<std::pair<const char*, std::function<void(AjustesCorreo&)>>> casos{
      {"Recipients", [](AjustesCorreo& a) { a.destinatarios = {"p@x.example\r\nRCPT TO:<z@w.example>"}; }},
      {"Recipients", [](AjustesCorreo& a) { a.destinatarios.clear(); }},
      {"From", [](AjustesCorreo& a) { a.remitente = "p@x.example>\r\nDATA"; }},
      {"Host", [](AjustesCorreo& a) { a.host = "localhost/ruta"; }},
      {"Password", [](AjustesCorreo& a) { a.password.clear(); }},
  };
  for (const auto& [clave, cambia] : casos) {
    SCOPED_TRACE(clave);
    ClienteSmtps cliente([&cambia = cambia] {
      AjustesCorreo a;
      a.host = "localhost";
      a.usuario = "u";
      a.password = "p";
      a.remitente = "telvio@colegio.example";
      a.destinatarios = {"profesora@colegio.example"};
      cambia(a);
      return a;
    });
    try {
      cliente.conecta();
      ADD_FAILURE() << "accepted";
    } catch (const ErrorCorreo& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("ajuste ") + clave), std::string::npos) << e.what();
    }
    EXPECT_THROW(cliente.envia(MensajeCorreo{"Ejercicios de morfemas ", "x\r\n"}), ErrorCorreo);
    cliente.desconecta();
  }
}

// With Autenticacion=oauth2 the sending account's provider is asked for a
// token before the mail server: when its settings are wrong or it cannot be
// reached, the pupil is told so and the mail server never hears of it.
TEST_F(EnvioTest, OAuth2WithoutATokenSendsNothing) {
  struct Caso {
    const char* cuenta;  // the [correo] keys of the account's file
    const char* leido;   // how the pupil's text begins
    const char* palabras;
  };
  const Caso casos[] = {
      {"Proveedor=yahoo\nClientId=c\n",
       "No se pudo enviar el correo: los ajustes de la cuenta de envío no son válidos, así que no se ha "
       "enviado nada. Pide a tu profesor que los corrija (el ajuste Proveedor no admite «yahoo»",
       "Corríjalo en la sección [correo] del archivo "},
      {"Proveedor=otro\nClientId=c\nAutorizacion=https://localhost:1/auth\nToken=https://localhost:1/token\n",
       "No se pudo enviar el correo: no se pudo pedir permiso al proveedor de la cuenta de envío, así que no "
       "se ha enviado nada. Comprueba la conexión a internet e inténtalo de nuevo dentro de un rato; si "
       "vuelve a pasar, pide a tu profesor que revise los ajustes Proveedor y CaFile (",
       "localhost"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.cuenta);
    QTemporaryDir dir;
    const QString ini = dir.filePath("telvio.ini");
    {
      QFile f(ini);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("[correo]\nAutenticacion=oauth2\nTokenRenovacion=r\n") + caso.cuenta);
    }
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    AjustesCorreo a = ajustes(servidor_->puerto());
    a.autenticacion = Autenticacion::OAuth2;
    a.usuario.clear();
    a.password.clear();
    a.ficheroCuenta = ini.toStdString();
    a.tokenRenovacion = "r";
    const Registro antes = servidor_->registro();
    Puesto p([&] { return a; });
    p.motor.CorreoClick();
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_FALSE(p.enviado());
    EXPECT_EQ(p.ultimoError().rfind(caso.leido, 0), 0u) << p.ultimoError();
    EXPECT_NE(p.ultimoError().find(caso.palabras), std::string::npos) << p.ultimoError();
    EXPECT_EQ(servidor_->registro().ordenesAuth, antes.ordenesAuth);
    EXPECT_EQ(servidor_->registro().mails, antes.mails);
  }
}

TEST(OcultaSecreto, PasswordEchoedByTheServerIsHiddenFromTraceAndErrors) {
  EXPECT_EQ(ocultaSecreto("535 bad secreto c2VjcmV0bw== secreto", "secreto"),
            "535 bad ******** ******** ********");
  EXPECT_EQ(ocultaSecreto("220 ready", ""), "220 ready");
}

// A busy server: the client waits and tries again by itself, counting the
// wait down in the dialog, and a message counts as sent once, when the server
// has taken it.
struct CasoOcupado {
  const char* nombre;
  const char* modo;  // of servidor_smtp.py
  int rechazos;      // busy refusals the server gives before it accepts
  int msReintentos;  // the settings' bound on trying again
  bool cancela;      // the pupil presses "Cancelar" during a wait
  // What the pupil reads; nullptr: the results are sent.
  const char* leido;
  friend void PrintTo(const CasoOcupado& c, std::ostream* os) { *os << c.nombre; }
};

class OcupadoTest : public EnvioTest, public ::testing::WithParamInterface<CasoOcupado> {};

constexpr const char* kEsperaUnSegundo = "El servidor está ocupado; se vuelve a intentar en 1 s…";

TEST_P(OcupadoTest, TriedAgainUntilTakenOnceOrTheBoundOrACancel) {
  const CasoOcupado& caso = GetParam();
  ServidorSmtp servidor(certs_->cert(), certs_->clave(), kUsuario, kPassword, caso.modo, true, caso.rechazos);
  AjustesCorreo a = ajustes(servidor.puerto());
  a.msReintentos = caso.msReintentos;
  Puesto p([&] { return a; });
  CorreoQt& correo = p.correo;

  // What the dialog says, as often as the pupil could look.
  QStringList rotulos;
  bool cancelado = false;
  QElapsedTimer desdeCancelar;
  auto* sondeo = new QTimer(&correo);
  sondeo->setInterval(10);
  QObject::connect(sondeo, &QTimer::timeout, &correo, [&] {
    QProgressDialog* d = correo.dialogo();
    if (!d) return;
    if (rotulos.isEmpty() || rotulos.back() != d->labelText()) rotulos << d->labelText();
    if (caso.cancela && !cancelado && d->labelText() == kEsperaUnSegundo) {
      auto* boton = d->findChild<QPushButton*>();
      ASSERT_NE(boton, nullptr);
      EXPECT_EQ(boton->text(), "Cancelar");
      EXPECT_TRUE(boton->isEnabled());
      desdeCancelar.start();
      boton->click();
      cancelado = true;
      EXPECT_EQ(d->labelText(), "Cancelando el envío…");
    }
  });
  QObject::connect(&correo, &CorreoQt::envioEmpezado, sondeo, qOverload<>(&QTimer::start));

  p.motor.CorreoClick();
  sondeo->stop();
  const Registro r = servidor.registro();
  RecordProperty("rotulos", rotulos.join(" | ").toStdString());

  EXPECT_EQ(cancelado, caso.cancela);
  EXPECT_TRUE(rotulos.contains(kEsperaUnSegundo)) << rotulos.join(" | ").toStdString();
  if (!caso.leido) {
    EXPECT_TRUE(p.enviado()) << p.ultimoError();
    EXPECT_EQ(p.ventana.mensajes, std::vector<std::string>{kTituloEnviado});
    EXPECT_EQ(r.ocupados, caso.rechazos) << "every refusal met";
    EXPECT_EQ(r.mensajes.size(), 1) << "taken exactly once";
    EXPECT_EQ(r.mails, caso.rechazos + 1) << "one attempt per refusal, and the one taken";
    return;
  }
  EXPECT_FALSE(p.enviado());
  EXPECT_TRUE(p.ventana.mensajes.empty()) << "no success box";
  EXPECT_EQ(r.mensajes.size(), 0) << "nothing taken";
  EXPECT_EQ(p.ultimoError().substr(0, std::string(caso.leido).size()), caso.leido);
  if (caso.cancela) {
    // The wait ends at the press, not when it would have.
    EXPECT_LT(desdeCancelar.elapsed(), 500);
    EXPECT_EQ(p.ultimoError(), caso.leido);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OcupadoTest,
    ::testing::Values(
        CasoOcupado{"BusyAtRcptThenAccepted", "ocupado-rcpt", 2, 120000, false, nullptr},
        CasoOcupado{"BusyAfterTheMessageThenAccepted", "ocupado-datos", 1, 120000, false, nullptr},
        CasoOcupado{
            "BusyBeyondTheBound", "ocupado-rcpt", 1000, 2500, false,
            "No se pudo enviar el correo: el servidor localhost está ocupado y no ha aceptado el "
            "mensaje, así que no se ha enviado nada. Inténtalo de nuevo dentro de un rato. (RCPT failed: "
            "451; 451 4.7.1 Servidor ocupado, vuelva a intentarlo)"},
        CasoOcupado{"CancelledDuringTheWait", "ocupado-rcpt", 1000, 120000, true,
                    "Envío cancelado: los resultados no se han enviado."},
        // The message went whole and was refused: during the wait nothing is
        // out, so the cancel is not too late.
        CasoOcupado{"CancelledDuringTheWaitAfterARefusedMessage", "ocupado-datos", 1000, 120000, true,
                    "Envío cancelado: los resultados no se han enviado."}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

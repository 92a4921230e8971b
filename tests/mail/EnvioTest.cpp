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
#include <QTimer>
#include <QWidget>
#include <thread>

#include "AjustesPrueba.h"
#include "ComposicionCorreo.h"
#include "CorreoQt.h"
#include "ServidorPrueba.h"
#include "Motor.h"
#include "Texto.h"
#include "VentanaMinima.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kUsuario = "envios-telvio";
constexpr const char* kPassword = "Cl4ve-de-prueba!";

constexpr const char* kAlumno = "Mar\xED" "a Pe\xF1" "a";  // Windows-1252, as typed
constexpr const char* kCurso = "6\xBA" "B";
constexpr const char* kTituloEnviado = "Mensaje de correo:";

// A pupil's seat: the engine with its window and the mail client the main
// window gives it. Presses go through Motor::CorreoClick.
struct Puesto {
  explicit Puesto(ClienteSmtps::FuenteAjustes fuente)
      : correo(&ventanaQt, std::move(fuente)), motor(ventana, &correo, "/tmp") {
    motor.BitBtn1Click(kAlumno, kCurso);
  }
  Puesto() : correo(&ventanaQt), motor(ventana, &correo, "/tmp") {
    motor.BitBtn1Click(kAlumno, kCurso);
  }

  bool enviado() const { return motor.estado().ResultadosEnviados; }
  std::string ultimoError() const {
    return ventana.errores.empty() ? "<sin error>" : cp1252AUtf8(ventana.errores.back());
  }
  std::vector<std::string> memo(const std::string& nombre) {
    std::vector<std::string> lineas;
    for (const auto& l : ventana.memos[nombre]) lineas.push_back(cp1252AUtf8(l));
    return lineas;
  }

  QWidget ventanaQt;
  VentanaMinima ventana;
  CorreoQt correo;
  Motor motor;
};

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
  return std::any_of(lineas.begin(), lineas.end(),
                     [&](const auto& l) { return l.starts_with(prefijo); });
}

class EnvioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = new Certificados;
    servidor_ = new ServidorSmtp(certs_->cert(), certs_->clave(), kUsuario, kPassword);
  }
  static void TearDownTestSuite() {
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
  QWidget ventana_;
};

Certificados* EnvioTest::certs_ = nullptr;
ServidorSmtp* EnvioTest::servidor_ = nullptr;

TEST_F(EnvioTest, DeliversTheExactMessageAfterAuthLoginAndQuits) {
  const Registro antes = servidor_->registro();
  Puesto p([&] { return ajustes(servidor_->puerto()); });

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
  // The subject: the fixed beginning and the moment of sending, short format.
  const std::string asunto = valorCabecera(datos.toStdString(), "Subject");
  auto conHora = [](const QDateTime& t) {
    return "Ejercicios de morfemas " + QLocale().toString(t, QLocale::ShortFormat).toStdString();
  };
  EXPECT_TRUE(asunto == conHora(empieza) || asunto == conHora(acaba)) << asunto;
  EXPECT_TRUE(cab.contains("\r\nMIME-Version: 1.0\r\n"));
  EXPECT_TRUE(cab.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
  EXPECT_TRUE(cab.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
  const std::string cuerpo =
      std::string(kAlumno) + ", " + kCurso + "  " + p.ventana.leeTexto("Memo1");
  EXPECT_NE(cuerpo.find("  = Aciertos: 0% Fallos:0%\r\n"), std::string::npos) << cuerpo;
  EXPECT_EQ(decodificaQP(datos.mid(fin + 4)).toStdString(), cp1252AUtf8(cuerpo));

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

enum class Servidor { Normal, OtroNombre, RechazaRcpt, CortaData, Mudo, Ninguno };

// How the pupil stops a send, if at all.
enum class Cancela { No, Boton, Escape, CierraVentana };

struct CasoFallo {
  const char* nombre;
  Servidor servidor;
  std::function<void(AjustesCorreo&)> cambia;
  const char* esperado;  // part of the error text the pupil sees
  Cancela cancela = Cancela::No;
};

class FalloTest : public EnvioTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(FalloTest, PupilSeesTheErrorNothingCountsAsSentAndARetryWorks) {
  const CasoFallo& caso = GetParam();
  std::unique_ptr<ServidorSmtp> propio;
  std::unique_ptr<ServidorMudo> mudo;
  ServidorSmtp* servidor = servidor_;
  int puerto = 0;
  switch (caso.servidor) {
    case Servidor::Normal:
      puerto = servidor_->puerto();
      break;
    case Servidor::OtroNombre:
      propio = std::make_unique<ServidorSmtp>(certs_->certOtroNombre(),
                                              certs_->claveOtroNombre(), kUsuario, kPassword);
      break;
    case Servidor::RechazaRcpt:
      propio = std::make_unique<ServidorSmtp>(certs_->cert(), certs_->clave(), kUsuario,
                                              kPassword, "rechaza-rcpt");
      break;
    case Servidor::CortaData:
      propio = std::make_unique<ServidorSmtp>(certs_->cert(), certs_->clave(), kUsuario,
                                              kPassword, "corta-data");
      break;
    case Servidor::Mudo:
      mudo = std::make_unique<ServidorMudo>();
      puerto = mudo->puerto();
      break;
    case Servidor::Ninguno:
      puerto = puertoLibre();
      break;
  }
  if (propio) {
    servidor = propio.get();
    puerto = propio->puerto();
  }

  AjustesCorreo actuales = ajustes(puerto);
  caso.cambia(actuales);
  const auto limiteConexion = actuales.msConexion;
  Puesto p([&] { return actuales; });
  if (caso.cancela != Cancela::No) {
    CorreoQt& correo = p.correo;
    QObject::connect(&correo, &CorreoQt::envioEmpezado, &correo, [&correo, &caso] {
      QTimer::singleShot(300, &correo, [&correo, &caso] {
        QProgressDialog* dialogo = correo.dialogo();
        ASSERT_NE(dialogo, nullptr);
        EXPECT_TRUE(dialogo->isVisible());
        // The window behind cannot be used while the mail is on its way.
        EXPECT_EQ(QApplication::activeModalWidget(), dialogo);
        auto* boton = dialogo->findChild<QPushButton*>();
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->text(), "Cancelar");
        EXPECT_EQ(dialogo->labelText(), "Enviando los resultados…");
        if (caso.cancela == Cancela::Boton) {
          boton->click();
        } else if (caso.cancela == Cancela::Escape) {
          QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(dialogo, &escape);
        } else {
          dialogo->close();
        }
        // The dialog stays up, and cannot be cancelled twice, until the
        // worker has really stopped.
        EXPECT_TRUE(dialogo->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), dialogo);
        EXPECT_EQ(dialogo->labelText(), "Cancelando el envío…");
        EXPECT_FALSE(boton->isEnabled());
      });
    });
  }

  const int mensajesAntes = servidor->registro().mensajes.size();
  QElapsedTimer reloj;
  reloj.start();
  p.motor.CorreoClick();
  const auto ms = reloj.elapsed();

  EXPECT_FALSE(p.enviado());
  EXPECT_TRUE(p.ventana.mensajes.empty()) << "no success box";
  ASSERT_EQ(p.ventana.errores.size(), 1u);
  const std::string error = p.ultimoError();
  RecordProperty("error", error);
  EXPECT_TRUE(error.starts_with(caso.cancela != Cancela::No ? "Envío cancelado"
                                                              : "No se pudo enviar el correo: "))
      << error;
  EXPECT_NE(error.find(caso.esperado), std::string::npos) << error;
  EXPECT_TRUE(sinSecretos(p, actuales.password));
  EXPECT_TRUE(sinSecretos(p, kPassword));
  // A cancel ends the attempt long before the limits the case set for it.
  // (Other cases end as their errors say; the time they take depends on
  // look-ups outside the test, such as a name server's answer.)
  if (caso.cancela != Cancela::No) {
    EXPECT_LT(ms, limiteConexion) << "the cancel, not the time limit, ended the attempt";
  }
  if (caso.servidor != Servidor::CortaData) {
    EXPECT_EQ(servidor->registro().mensajes.size(), mensajesAntes);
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
// Limits far beyond the moment the pupil cancels.
void sinPrisa(AjustesCorreo& a) {
  a.msConexion = 10000;
  a.msTotal = 20000;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalloTest,
    ::testing::Values(
        CasoFallo{"WrongPassword", Servidor::Normal,
                  [](AjustesCorreo& a) { a.password = "otra-clave-mala"; }, "535"},
        CasoFallo{"UnknownCa", Servidor::Normal,
                  [](AjustesCorreo& a) { a.ficheroCa = (a.ficheroCa.substr(0, a.ficheroCa.rfind('/')) + "/otra-ca.pem"); },
                  "SSL certificate problem"},
        CasoFallo{"CaNotInTheSystemStore", Servidor::Normal,
                  [](AjustesCorreo& a) { a.ficheroCa.clear(); }, "SSL certificate problem"},
        CasoFallo{"CertificateForAnotherName", Servidor::OtroNombre, nada,
                  "no alternative certificate subject name matches target host name 'localhost'"},
        CasoFallo{"CertificateForTheNameButAnotherAddress", Servidor::OtroNombre,
                  [](AjustesCorreo& a) { a.host = "127.0.0.1"; }, "127.0.0.1"},
        CasoFallo{"RefusedPort", Servidor::Ninguno, nada, "Couldn't connect to server"},
        CasoFallo{"UnknownHost", Servidor::Ninguno,
                  [](AjustesCorreo& a) { a.host = "nadie.invalid"; }, "nadie.invalid"},
        CasoFallo{"SilentServer", Servidor::Mudo,
                  [](AjustesCorreo& a) {
                    a.msConexion = 500;
                    a.msTotal = 1000;
                  },
                  "timeout"},
        CasoFallo{"RecipientRejected", Servidor::RechazaRcpt, nada,
                  "RCPT failed: 550 (550 5.1.1 Buzon desconocido)"},
        CasoFallo{"ConnectionDroppedDuringData", Servidor::CortaData, nada, ""},
        CasoFallo{"CancelledByThePupil", Servidor::Mudo, sinPrisa, "Envío cancelado",
                  Cancela::Boton},
        CasoFallo{"CancelledWithEscape", Servidor::Mudo, sinPrisa, "Envío cancelado",
                  Cancela::Escape},
        CasoFallo{"CancelledWithTheCloseBox", Servidor::Mudo, sinPrisa, "Envío cancelado",
                  Cancela::CierraVentana}),
    [](const auto& info) { return std::string(info.param.nombre); });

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
  EXPECT_NE(p.ultimoError().find("falta el ajuste Host"), std::string::npos) << p.ultimoError();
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
      EXPECT_NE(std::string(e.what()).find(std::string("ajuste ") + clave), std::string::npos)
          << e.what();
    }
    EXPECT_THROW(cliente.envia(MensajeCorreo{"Ejercicios de morfemas ", "x\r\n"}), ErrorCorreo);
    cliente.desconecta();
  }
}

TEST(OcultaSecreto, PasswordEchoedByTheServerIsHiddenFromTraceAndErrors) {
  EXPECT_EQ(ocultaSecreto("535 bad secreto c2VjcmV0bw== secreto", "secreto"),
            "535 bad ******** ******** ********");
  EXPECT_EQ(ocultaSecreto("220 ready", ""), "220 ready");
}

}  // namespace
}  // namespace telvio

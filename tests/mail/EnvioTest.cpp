// Sending against a real SMTPS server process (aiosmtpd) with throwaway
// certificates: the whole path of CorreoQt, worker thread and dialog included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "AjustesPrueba.h"
#include "ComposicionCorreo.h"
#include "CorreoQt.h"
#include "ServidorPrueba.h"
#include "Texto.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kUsuario = "envios-telvio";
constexpr const char* kPassword = "Cl4ve-de-prueba!";
constexpr const char* kCuerpo = "Mar\xED" "a Pe\xF1" "a, 6\xBA" "B  palabras.txt = Aciertos: 80 % Fallos: 20 %\r\n";

// Records what the client reports, and on which thread.
class Traza : public ObservadorCorreo {
 public:
  void IdSMTP1Status(const std::string& t) override {
    smtp.push_back(t);
    enOtroHilo |= std::this_thread::get_id() != hiloGui;
  }
  void IdSSLIOHandlerSocket1StatusInfo(const std::string& t) override {
    tls.push_back(t);
    enOtroHilo |= std::this_thread::get_id() != hiloGui;
  }
  std::vector<std::string> smtp, tls;
  bool enOtroHilo = false;
  std::thread::id hiloGui = std::this_thread::get_id();
};

// What the engine does with the client on a press of "Enviar correo": connect,
// send, always disconnect; true when the results count as sent.
struct Resultado {
  bool enviado = false;
  std::string error;  // UTF-8
};

Resultado enviaComoElMotor(ClienteCorreo& c) {
  Resultado r;
  try {
    c.conecta();
    try {
      c.envia(MensajeCorreo{"Ejercicios de morfemas ", kCuerpo});
    } catch (...) {
      try {
        c.desconecta();
      } catch (const ErrorCorreo&) {
      }
      throw;
    }
    c.desconecta();
    r.enviado = true;
  } catch (const ErrorCorreo& e) {
    r.error = cp1252AUtf8(e.what());
  }
  return r;
}

::testing::AssertionResult sinSecretos(const Traza& t, const std::string& error,
                                      const std::string& password) {
  const std::string secretos[] = {password, base64(password), base64(kUsuario)};
  std::vector<std::string> textos = t.smtp;
  textos.insert(textos.end(), t.tls.begin(), t.tls.end());
  textos.push_back(error);
  for (const auto& texto : textos) {
    for (const auto& s : secretos) {
      if (texto.find(s) != std::string::npos) {
        return ::testing::AssertionFailure() << "secret \"" << s << "\" in: " << texto;
      }
    }
  }
  return ::testing::AssertionSuccess();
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
  Traza traza;
  CorreoQt correo(&ventana_, [&] { return ajustes(servidor_->puerto()); });
  correo.ponObservador(&traza);

  const Resultado r = enviaComoElMotor(correo);
  ASSERT_TRUE(r.enviado) << r.error;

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
  EXPECT_EQ(datos.toStdString(), correo.ultimoMensaje());
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  const QByteArray cab = datos.left(fin + 2);
  EXPECT_TRUE(cab.contains("\r\nFrom: telvio@colegio.example\r\n"));
  EXPECT_TRUE(cab.contains("\r\nTo: profesora@colegio.example\r\n"));
  EXPECT_TRUE(cab.contains("\r\nSubject: Ejercicios de morfemas ") ||
              cab.contains("\r\nSubject: =?UTF-8?B?"));
  EXPECT_TRUE(cab.startsWith("Date: "));
  EXPECT_TRUE(cab.contains("\r\nMessage-ID: <"));
  EXPECT_TRUE(cab.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
  EXPECT_TRUE(cab.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
  EXPECT_EQ(decodificaQP(datos.mid(fin + 4)).toStdString(), cp1252AUtf8(kCuerpo));

  // The trace: the server's lines in order, the TLS steps, on the GUI thread.
  ASSERT_FALSE(traza.smtp.empty());
  EXPECT_TRUE(traza.smtp.front().starts_with("220 ")) << traza.smtp.front();
  auto tiene = [](const std::vector<std::string>& v, const std::string& prefijo) {
    return std::any_of(v.begin(), v.end(), [&](const auto& l) { return l.starts_with(prefijo); });
  };
  EXPECT_TRUE(tiene(traza.smtp, "250-AUTH"));
  EXPECT_TRUE(tiene(traza.smtp, "334 "));
  EXPECT_TRUE(tiene(traza.smtp, "235 "));
  EXPECT_TRUE(tiene(traza.smtp, "354 "));
  EXPECT_EQ(traza.smtp.back().substr(0, 4), "221 ");
  EXPECT_TRUE(tiene(traza.tls, "SSL_connect: SSLv3/TLS write client hello"));
  EXPECT_TRUE(tiene(traza.tls, "SSL handshake done: TLSv1.3"));
  EXPECT_FALSE(traza.enOtroHilo);
  EXPECT_TRUE(sinSecretos(traza, r.error, kPassword));
}

enum class Servidor { Normal, OtroNombre, RechazaRcpt, CortaData, Mudo, Ninguno };

struct CasoFallo {
  const char* nombre;
  Servidor servidor;
  std::function<void(AjustesCorreo&)> cambia;
  const char* esperado;  // part of the error text the pupil sees
  bool cancela = false;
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
  Traza traza;
  CorreoQt correo(&ventana_, [&] { return actuales; });
  correo.ponObservador(&traza);
  if (caso.cancela) {
    QObject::connect(&correo, &CorreoQt::envioEmpezado, &correo, [&correo] {
      QTimer::singleShot(300, &correo, [&correo] {
        ASSERT_NE(correo.dialogo(), nullptr);
        EXPECT_TRUE(correo.dialogo()->isVisible());
        // The window behind cannot be used while the mail is on its way.
        EXPECT_EQ(QApplication::activeModalWidget(), correo.dialogo());
        auto* boton = correo.dialogo()->findChild<QPushButton*>();
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->text(), "Cancelar");
        boton->click();
      });
    });
  }

  const int mensajesAntes = servidor->registro().mensajes.size();
  QElapsedTimer reloj;
  reloj.start();
  const Resultado r = enviaComoElMotor(correo);
  const auto ms = reloj.elapsed();

  EXPECT_FALSE(r.enviado);
  EXPECT_TRUE(r.error.starts_with(caso.cancela ? "Envío cancelado" : "No se pudo enviar el correo: "))
      << r.error;
  EXPECT_NE(r.error.find(caso.esperado), std::string::npos) << r.error;
  EXPECT_TRUE(sinSecretos(traza, r.error, actuales.password));
  EXPECT_TRUE(sinSecretos(traza, r.error, kPassword));
  EXPECT_LT(ms, 4000) << "the attempt must end within its time limits";
  if (caso.servidor != Servidor::CortaData) {
    EXPECT_EQ(servidor->registro().mensajes.size(), mensajesAntes);
  }
  EXPECT_EQ(correo.dialogo(), nullptr);

  // A new press, once the teacher has fixed things, goes through.
  actuales = ajustes(servidor_->puerto());
  const int enServidorBueno = servidor_->registro().mensajes.size();
  const Resultado otra = enviaComoElMotor(correo);
  EXPECT_TRUE(otra.enviado) << otra.error;
  EXPECT_EQ(servidor_->registro().mensajes.size(), enServidorBueno + 1);
}

void nada(AjustesCorreo&) {}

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
        CasoFallo{"RecipientRejected", Servidor::RechazaRcpt, nada, "550"},
        CasoFallo{"ConnectionDroppedDuringData", Servidor::CortaData, nada, ""},
        CasoFallo{"CancelledByThePupil", Servidor::Mudo,
                  [](AjustesCorreo& a) {
                    a.msConexion = 10000;
                    a.msTotal = 20000;
                  },
                  "Envío cancelado", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EnvioTest, SettingsAreReadFromTheIniFileAtEveryPress) {
  CarpetasAjustes c;
  CorreoQt correo(&ventana_);
  Traza traza;
  correo.ponObservador(&traza);

  const Resultado sin = enviaComoElMotor(correo);
  EXPECT_FALSE(sin.enviado);
  EXPECT_NE(sin.error.find("falta el ajuste Host"), std::string::npos) << sin.error;
  EXPECT_TRUE(traza.smtp.empty()) << "nothing may be sent without settings";

  const int antes = servidor_->registro().mensajes.size();
  c.escribeUsuario(QString("[correo]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=\"%3\"\n"
                           "From=telvio@colegio.example\nRecipients=profesora@colegio.example\n"
                           "CaFile=%4\nConnectTimeout=2\nTimeout=5\n")
                       .arg(servidor_->puerto())
                       .arg(kUsuario, kPassword, certs_->ca())
                       .toUtf8());
  const Resultado con = enviaComoElMotor(correo);
  EXPECT_TRUE(con.enviado) << con.error;
  EXPECT_EQ(servidor_->registro().mensajes.size(), antes + 1);
}

TEST_F(EnvioTest, AddressWithLineBreakIsRefusedBeforeConnecting) {
  CarpetasAjustes c;
  c.escribeUsuario(QString("[correo]\nHost=localhost\nPort=%1\nUsername=u\nPassword=p\n"
                           "From=telvio@colegio.example\n"
                           "Recipients=\"profesora@colegio.example\\r\\nRCPT TO:<x@y.example>\"\n")
                       .arg(servidor_->puerto())
                       .toUtf8());
  CorreoQt correo(&ventana_);
  Traza traza;
  correo.ponObservador(&traza);
  const Resultado r = enviaComoElMotor(correo);
  EXPECT_FALSE(r.enviado);
  EXPECT_NE(r.error.find("Recipients contiene un salto de línea"), std::string::npos) << r.error;
  EXPECT_TRUE(traza.smtp.empty());
  EXPECT_TRUE(traza.tls.empty());
}

TEST_F(EnvioTest, PasswordEchoedByTheServerIsHiddenFromTraceAndErrors) {
  EXPECT_EQ(ocultaSecreto("535 bad secreto c2VjcmV0bw== secreto", "secreto"),
            "535 bad ******** ******** ********");
  EXPECT_EQ(ocultaSecreto("220 ready", ""), "220 ready");
}

}  // namespace
}  // namespace telvio

#include "AjustesCorreo.h"

#include <gtest/gtest.h>

#include <tuple>

#include "AjustesPrueba.h"
#include "ClienteCorreo.h"
#include "Texto.h"

namespace telvio {
namespace {

using prueba::CarpetasAjustes;

constexpr const char* kCompleto =
    "[correo]\n"
    "Host=smtp.colegio.example\n"
    "Port=2465\n"
    "Username=envios-telvio\n"
    "Password=\"s3creta,;#\"\n"
    "From=telvio@colegio.example\n"
    "Recipients=profesora@colegio.example\n"
    "ConnectTimeout=2.5\n"
    "Timeout=30\n";

// The error text as the pupil reads it, back in UTF-8.
std::string errorDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErrorCorreo& e) {
    return cp1252AUtf8(e.what());
  }
  return "<sin error>";
}

TEST(AjustesCorreo, ReadsEveryKeyOfTheUsersFile) {
  CarpetasAjustes c;
  c.escribeUsuario(kCompleto);
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.host, "smtp.colegio.example");
  EXPECT_EQ(a.puerto, 2465);
  EXPECT_EQ(a.usuario, "envios-telvio");
  EXPECT_EQ(a.password, "s3creta,;#");
  EXPECT_EQ(a.remitente, "telvio@colegio.example");
  EXPECT_EQ(a.destinatarios, std::vector<std::string>{"profesora@colegio.example"});
  EXPECT_EQ(a.ficheroCa, "");
  EXPECT_EQ(a.msConexion, 2500);
  EXPECT_EQ(a.msTotal, 30000);
  EXPECT_TRUE(a.detalle) << "the answers go along unless the school says no";
}

TEST(AjustesCorreo, DetalleTurnsTheAttachmentOff) {
  const std::pair<const char*, bool> casos[] = {
      {"Detalle=no\n", false}, {"Detalle=No\n", false}, {"Detalle=sí\n", true},
      {"Detalle=si\n", true},  {"Detalle=\n", true}};
  for (const auto& [linea, detalle] : casos) {
    SCOPED_TRACE(linea);
    CarpetasAjustes c;
    c.escribeUsuario(QByteArray(kCompleto) + linea);
    EXPECT_EQ(leeAjustesCorreo().detalle, detalle);
  }
}

// Unwritten, Seguridad follows the port as common mail programs do: 587 is a
// submission port with STARTTLS, any other port TLS from the first byte.
TEST(AjustesCorreo, SeguridadIsWrittenOrFollowsThePort) {
  const std::tuple<const char*, const char*, Seguridad> casos[] = {
      {"", "", Seguridad::Ssl},
      {"Port=587\n", "", Seguridad::Starttls},
      {"Port=2525\n", "", Seguridad::Ssl},
      {"Port=587\n", "Seguridad=ssl\n", Seguridad::Ssl},
      {"Port=465\n", "Seguridad=starttls\n", Seguridad::Starttls},
      {"", "Seguridad= STARTTLS \n", Seguridad::Starttls},
      {"Port=587\n", "Seguridad=\n", Seguridad::Starttls},
  };
  for (const auto& [puerto, seguridad, esperada] : casos) {
    SCOPED_TRACE(std::string(puerto) + seguridad);
    CarpetasAjustes c;
    c.escribeSistema(QByteArray("[correo]\nHost=smtp.colegio.example\nUsername=u\nPassword=p\n"
                                "From=telvio@colegio.example\nRecipients=p@colegio.example\n") +
                     puerto);
    c.escribeUsuario(QByteArray("[correo]\n") + seguridad);
    EXPECT_EQ(leeAjustesCorreo().seguridad, esperada);
  }
}

TEST(AjustesCorreo, SchoolFileFillsWhatThePupilsLeavesOutAndDefaultsApply) {
  CarpetasAjustes c;
  c.escribeSistema(
      "[correo]\nHost=smtp.colegio.example\nUsername=centro\nPassword=clave-centro\n"
      "From=telvio@colegio.example\nRecipients=jefatura@colegio.example, tutor@colegio.example\n"
      "[informacion]\nWeb=https://colegio.example/telvio\n");
  c.escribeUsuario("[correo]\nRecipients=tutora@colegio.example\nHost=\n");
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.host, "smtp.colegio.example");  // empty in the pupil's file: the school's
  EXPECT_EQ(a.destinatarios, std::vector<std::string>{"tutora@colegio.example"});
  EXPECT_EQ(a.puerto, 465);
  EXPECT_EQ(a.msConexion, 20000);
  EXPECT_EQ(a.msTotal, 60000);
  EXPECT_EQ(leeWeb(), "https://colegio.example/telvio");

  c.escribeUsuario("");
  EXPECT_EQ(leeAjustesCorreo().destinatarios,
            (std::vector<std::string>{"jefatura@colegio.example", "tutor@colegio.example"}));
}

TEST(AjustesCorreo, ExampleFileReadsAsDocumented) {
  CarpetasAjustes c;
  QFile ejemplo(TELVIO_EJEMPLO_INI);
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  c.escribeSistema(ejemplo.readAll());
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.host, "smtp.colegio.example");
  EXPECT_EQ(a.puerto, 465);
  EXPECT_EQ(a.seguridad, Seguridad::Ssl);
  EXPECT_EQ(a.password, "cambie-esta-contraseña");
  EXPECT_EQ(a.destinatarios, std::vector<std::string>{"profesora@colegio.example"});
  EXPECT_EQ(a.ficheroCa, "");
  EXPECT_EQ(a.msConexion, 20000);
  EXPECT_EQ(a.msTotal, 60000);
  EXPECT_EQ(leeWeb(), "");  // the example leaves it out: the link opens the guide
}

TEST(AjustesCorreo, WebIsEmptyWhenNoFileGivesIt) {
  CarpetasAjustes c;
  EXPECT_EQ(leeWeb(), "");
}

struct CasoMalo {
  const char* nombre;
  const char* quita;     // key removed from the complete file
  const char* anade;     // line added at the end of [correo]
  // The whole text after "No se pudo enviar el correo: "; %u and %s stand for
  // the pupil's file and the school's.
  std::string leido;
};

constexpr const char* kCorrijaUsuario =
    " Pide a tu profesor que lo corrija en la sección [correo] del archivo %u.";

class AjusteMaloTest : public ::testing::TestWithParam<CasoMalo> {};

// The pupil is told, in "tú", which setting is missing or wrong and that the
// teacher mends it, in which file.
TEST_P(AjusteMaloTest, PupilIsSentToTheTeacherWithTheKeyAndTheFile) {
  CarpetasAjustes c;
  std::string texto = kCompleto;
  if (*GetParam().quita) {
    const std::string clave = std::string(GetParam().quita) + "=";
    const auto i = texto.find(clave);
    texto.erase(i, texto.find('\n', i) + 1 - i);
  }
  texto += GetParam().anade;
  c.escribeUsuario(QByteArray::fromStdString(texto));

  std::string esperado = std::string("No se pudo enviar el correo: ") + GetParam().leido;
  for (auto [marca, fichero] : {std::pair{"%u", c.fichUsuario()}, std::pair{"%s", c.fichSistema()}}) {
    if (const auto i = esperado.find(marca); i != std::string::npos) {
      esperado.replace(i, 2, fichero.toStdString());
    }
  }
  const std::string error = errorDe([] { leeAjustesCorreo(); });
  EXPECT_EQ(error, esperado);
  EXPECT_EQ(error.find("s3creta"), std::string::npos) << error;
}

constexpr const char* kFaltaEn =
    " Pide a tu profesor que lo escriba en la sección [correo] del archivo %u (o, para todo "
    "el centro, en %s).";

std::string falta(const char* clave) {
  return std::string("falta el ajuste ") + clave + "." + kFaltaEn;
}
std::string mal(const char* ajusteYMotivo) {
  return std::string("el ajuste ") + ajusteYMotivo + "." + kCorrijaUsuario;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AjusteMaloTest,
    ::testing::Values(
        CasoMalo{"NoHost", "Host", "", falta("Host")},
        CasoMalo{"NoUsername", "Username", "", falta("Username")},
        CasoMalo{"NoPassword", "Password", "", falta("Password")},
        CasoMalo{"EmptyPassword", "Password", "Password=\n", falta("Password")},
        CasoMalo{"NoFrom", "From", "", falta("From")},
        CasoMalo{"BlankFrom", "From", "From=\"   \"\n", falta("From")},
        CasoMalo{"NoRecipients", "Recipients", "", falta("Recipients")},
        CasoMalo{"FromWithLineBreak", "From", "From=\"telvio@colegio.example\\nBcc: x@y.example\"\n",
                 mal("From contiene un salto de línea")},
        CasoMalo{"RecipientWithLineBreak", "Recipients",
                 "Recipients=profesora@colegio.example\\r\\nBcc: x@y.example\n", mal("Recipients contiene un salto de línea")},
        CasoMalo{"RecipientWithName", "Recipients", "Recipients=Profesora <p@colegio.example>\n",
                 mal("Recipients (Profesora <p@colegio.example>) no es una dirección de correo "
                     "sencilla como nombre@dominio.es")},
        CasoMalo{"HostWithPath", "Host", "Host=smtp.colegio.example/x?y\n", mal("Host (smtp.colegio.example/x?y) no es un nombre de servidor")},
        CasoMalo{"HostWithLineBreak", "Host", "Host=\"smtp\\r\\nx\"\n", mal("Host contiene un salto de línea")},
        CasoMalo{"PortNotANumber", "Port", "Port=smtps\n", mal("Port (smtps) no es un número de puerto entre 1 y 65535")},
        CasoMalo{"PortOutOfRange", "Port", "Port=70000\n", mal("Port (70000) no es un número de puerto entre 1 y 65535")},
        CasoMalo{"ZeroTimeout", "Timeout", "Timeout=0\n", mal("Timeout (0) no es un número de segundos entre 0 y 3600")},
        CasoMalo{"MissingCaFile", "", "CaFile=/no/existe/ca.pem\n", mal("CaFile (/no/existe/ca.pem) no es un archivo de certificados que se pueda "
                     "leer")},
        CasoMalo{"SeguridadNeitherSslNorStarttls", "", "Seguridad=tls\n",
                 mal("Seguridad (tls) no es «ssl» ni «starttls»")},
        CasoMalo{"DetalleNeitherYesNorNo", "", "Detalle=quizá\n", mal("Detalle (quizá) no es «sí» ni «no»")},
        CasoMalo{"PasswordWithUnquotedComma", "Password", "Password=s3creta,otra\n",
                 "el ajuste Password del archivo %u contiene una coma. Pide a tu profesor que "
                 "escriba su valor entre comillas dobles."}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(AjustesBuzon, ReadsTheMailboxSectionWithItsDefaults) {
  CarpetasAjustes c;
  c.escribeSistema("[buzon]\nHost=imap.colegio.example\nUsername=profesora\nPassword=\"clave;de,buzón\"\n");
  AjustesBuzon a = leeAjustesBuzon();
  EXPECT_EQ(a.host, "imap.colegio.example");
  EXPECT_EQ(a.puerto, 993);
  EXPECT_EQ(a.usuario, "profesora");
  EXPECT_EQ(a.password, "clave;de,buzón");
  EXPECT_EQ(a.carpeta, "INBOX");
  EXPECT_EQ(a.ficheroCa, "");
  c.escribeUsuario("[buzon]\nPort=1993\nFolder=Resultados/6B\nTimeout=5\n");
  a = leeAjustesBuzon();
  EXPECT_EQ(a.puerto, 1993);
  EXPECT_EQ(a.carpeta, "Resultados/6B");
  EXPECT_EQ(a.msEspera, 5000);
}

TEST(AjustesBuzon, SameRulesAsTheMailWithTheirOwnSection) {
  const std::pair<const char*, const char*> casos[] = {
      {"[correo]\nHost=smtp.colegio.example\n", "No se pudo leer el buzón: falta el ajuste Host. Escríbalo en la sección [buzon]"},
      {"[buzon]\nHost=imap.colegio.example\nUsername=p\n", "falta el ajuste Password"},
      {"[buzon]\nHost=imap/x\nUsername=p\nPassword=q\n", "el ajuste Host (imap/x) no es un nombre de servidor"},
      {"[buzon]\nHost=imap.colegio.example\nUsername=p\nPassword=q\nPort=0\n", "el ajuste Port (0)"},
      {"[buzon]\nHost=imap.colegio.example\nUsername=p\nPassword=q\nFolder=\"a\\\"b\"\n",
       "el ajuste Folder (a\"b) no es un nombre de carpeta"},
  };
  for (const auto& [ini, esperado] : casos) {
    SCOPED_TRACE(ini);
    CarpetasAjustes c;
    c.escribeUsuario(ini);
    const std::string error = errorDe([] { leeAjustesBuzon(); });
    EXPECT_NE(error.find(esperado), std::string::npos) << error;
  }
}

// A wrong value in the school's file sends the teacher to that file.
TEST(AjustesCorreo, WrongValueNamesTheFileItCameFrom) {
  CarpetasAjustes c;
  c.escribeSistema("[correo]\nPort=smtps\n");
  c.escribeUsuario("[correo]\nHost=smtp.colegio.example\n");
  const std::string error = errorDe([] { leeAjustesCorreo(); });
  EXPECT_TRUE(error.ends_with("Pide a tu profesor que lo corrija en la sección [correo] del "
                              "archivo " + c.fichSistema().toStdString() + "."))
      << error;
}

TEST(AjustesCorreo, NoFilesAtAllNamesBothPlaces) {
  CarpetasAjustes c;
  const std::string error = errorDe([] { leeAjustesCorreo(); });
  EXPECT_NE(error.find("falta el ajuste Host"), std::string::npos) << error;
  EXPECT_NE(error.find("[correo]"), std::string::npos) << error;
  EXPECT_NE(error.find(c.fichUsuario().toStdString()), std::string::npos) << error;
  EXPECT_NE(error.find(c.fichSistema().toStdString()), std::string::npos) << error;
}

}  // namespace
}  // namespace telvio

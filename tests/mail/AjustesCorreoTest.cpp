/*
 * Checks how the settings files turn into mail, mailbox, web-link and school-name settings, and
 * the exact text a person reads when a value is missing or wrong. A typical test writes the user's
 * file, the system-wide one or both through CarpetasAjustes, calls one of the reading functions,
 * and compares the fields or the whole message. Expected messages hold %u and %s where the two
 * paths go, filled in once CarpetasAjustes has given them. Mail settings are merged key by key
 * from both files, except an oauth2 account, which stays whole. The mailbox comes from the user's
 * own file alone, and only while other users have no access to it.
 */
#include "AjustesCorreo.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <tuple>

#include "AjustesPrueba.h"
#include "ClienteCorreo.h"
#include "OAuth2.h"
#include "Texto.h"

namespace telvio {
namespace {

using prueba::CarpetasAjustes;

// [correo] is the only section and the text ends in a line break, so a test can append a line such
// as "Detalle=no\n" and have it read as one more key of that section. Password is in quotes
// because an unquoted comma would split the value into a list and a semicolon would start a
// comment.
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
  // Only ErrorCorreo is caught: any other exception leaves the function and fails the test by
  // itself instead of being compared as text.
  try {
    f();
  } catch (const ErrorCorreo& e) {
    // The message is converted because the expected texts here are UTF-8 literals; without it,
    // each accented letter would make the comparison fail.
    return cp1252AUtf8(e.what());
  }
  // Returned when nothing was thrown. It equals none of the expected messages, so a read that
  // wrongly succeeds shows up as a difference in the text.
  return "<sin error>";
}

// Where the settings files are looked for, the user's own first, as the XDG
// base-directory rules put it: relative folders are ignored, and so are
// unset or empty variables, which leave the defaults.
TEST(FicherosAjustes, UsersFolderThenEachSystemFolderInOrder) {
  struct Caso {
    const char* nombre;
    const char* configHome;  // nullptr: unset
    const char* configDirs;
    QStringList carpetas;  // "~" stands for the home folder
  };
  // In RelativeOnesIgnored, "s1:/s2::s3" splits into s1, /s2, an empty piece and s3, and only /s2
  // is absolute, so it alone stays; the relative "conf" gives way to ~/.config. In
  // OnlyRelativeSystemFolders nothing usable is left of the list, and the default /etc/xdg comes
  // back just as if the variable were unset.
  const Caso casos[] = {
      {"BothGiven", "/u/conf", "/s1:/s2", {"/u/conf", "/s1", "/s2"}},
      {"NeitherGiven", nullptr, nullptr, {"~/.config", "/etc/xdg"}},
      {"BothEmpty", "", "", {"~/.config", "/etc/xdg"}},
      {"RelativeOnesIgnored", "conf", "s1:/s2::s3", {"~/.config", "/s2"}},
      {"OnlyRelativeSystemFolders", "/u/conf", "s1", {"/u/conf", "/etc/xdg"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Both variables are set or unset in every row, so no row depends on the environment the tests
    // are started from or on the row before it.
    prueba::VariablesEntorno entorno;
    entorno.pon("XDG_CONFIG_HOME", c.configHome);
    entorno.pon("XDG_CONFIG_DIRS", c.configDirs);
    QStringList esperados;
    // Taken by value because replace() changes the string in place and the table is const.
    // "~/.config" becomes the home folder's .config and then gets /telvio/telvio.ini; the absolute
    // folders have no "~" and only get the ending.
    for (QString carpeta : c.carpetas) {
      esperados << carpeta.replace("~", QDir::homePath()) + "/telvio/telvio.ini";
    }
    EXPECT_EQ(ficherosAjustes(), esperados);
    EXPECT_EQ(ficheroAjustesPropio(), esperados.front());
  }
}

// Pins the units as well as the keys: the file gives seconds, with a fraction allowed, and the
// struct holds milliseconds, so 2.5 becomes 2500 and 30 becomes 30000. CaFile and Detalle are not
// in the text, so their two checks are about defaults.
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
  // Upper and lower case count the same, "sí" is taken with or without its accent, and an empty
  // value counts as unwritten, which leaves the default of true. A word that is neither yes nor no
  // is an error, checked among the wrong values further down.
  const std::pair<const char*, bool> casos[] = {{"Detalle=no\n", false},
                                                {"Detalle=No\n", false},
                                                {"Detalle=sí\n", true},
                                                {"Detalle=si\n", true},
                                                {"Detalle=\n", true}};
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
  // The third row has a port other than 587 and gets Ssl, and so do the rows with no port at all.
  // A written Seguridad wins over the port in both directions, blanks around it and capitals do
  // not matter, and an empty one counts as unwritten, so 587 still gives Starttls.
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
    // The port goes into the school's file and Seguridad into the pupil's on purpose: the default
    // has to follow the port that results from merging both files, not just a port written beside
    // Seguridad.
    c.escribeSistema(QByteArray("[correo]\nHost=smtp.colegio.example\nUsername=u\nPassword=p\n"
                                "From=telvio@colegio.example\nRecipients=p@colegio.example\n") +
                     puerto);
    c.escribeUsuario(QByteArray("[correo]\n") + seguridad);
    EXPECT_EQ(leeAjustesCorreo().seguridad, esperada);
  }
}

// The account's password unless the school says otherwise; a relay that
// trusts the school's network needs no account at all, so neither Username
// nor Password is asked for (nor kept, when a file still has them).
TEST(AjustesCorreo, AutenticacionChoosesTheSignInAndWhatItNeeds) {
  struct Caso {
    const char* linea;
    const char* quita;  // account keys left out
    Autenticacion esperada;
    const char* usuario;
  };
  // The rows with "ninguna" come both without and with the account keys: without them nothing may
  // be reported as missing, and with them the values must still be dropped. The oauth2 row leaves
  // out Username and Password and must read without error too, with both fields empty.
  const Caso casos[] = {
      {"", "", Autenticacion::Contrasena, "u"},
      {"Autenticacion=contrasena\n", "", Autenticacion::Contrasena, "u"},
      {"Autenticacion=Contraseña\n", "", Autenticacion::Contrasena, "u"},
      {"Autenticacion=ninguna\n", "Username=u\nPassword=p\n", Autenticacion::Ninguna, ""},
      {"Autenticacion= NINGUNA \n", "", Autenticacion::Ninguna, ""},
      {"Autenticacion=oauth2\nProveedor=microsoft\nClientId=c\nTokenRenovacion=t\n",
       "Username=u\nPassword=p\n", Autenticacion::OAuth2, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.linea);
    CarpetasAjustes c;
    QByteArray texto(
        "[correo]\nHost=smtp.colegio.example\nUsername=u\nPassword=p\n"
        "From=telvio@colegio.example\nRecipients=p@colegio.example\n");
    // An empty `quita` leaves the text as it is. Otherwise it has to match the two lines exactly
    // as they stand in the text above, line breaks included, or nothing is taken out and the row
    // no longer tests missing keys.
    texto.replace(caso.quita, "");
    c.escribeUsuario(texto + caso.linea);
    const AjustesCorreo a = leeAjustesCorreo();
    EXPECT_EQ(a.autenticacion, caso.esperada);
    EXPECT_EQ(a.usuario, caso.usuario);
    if (caso.esperada != Autenticacion::Contrasena) {
      EXPECT_EQ(a.password, "");
    }
  }
}

// The sending account of Autenticacion=oauth2 is one whole: read from the file
// that chose it, never partly from the pupil's file and partly from the
// school's, and named in that file when a key is missing.
TEST(AjustesCorreo, OAuth2AccountComesFromTheFileThatChoseIt) {
  // The token is quoted because it holds a semicolon and a comma, which would otherwise cut or
  // split it; the first block checks that it comes back unchanged as M.C5;x,y.
  constexpr const char* kCuenta =
      "Autenticacion=oauth2\nProveedor=microsoft\nClientId=c1\nTokenRenovacion=\"M.C5;x,y\"\n";
  {
    CarpetasAjustes c;
    c.escribeSistema(QByteArray("[correo]\nHost=smtp.office365.com\nPort=587\nFrom=envios@colegio.example\n"
                                "Recipients=p@colegio.example\n") +
                     kCuenta);
    // The pupil's file gives only Recipients and does not mention Autenticacion, so the choice of
    // oauth2, and with it the whole account, belongs to the school's file. That is the path
    // ficheroCuenta must hold.
    c.escribeUsuario("[correo]\nRecipients=tutora@colegio.example\n");
    const AjustesCorreo a = leeAjustesCorreo();
    EXPECT_EQ(a.autenticacion, Autenticacion::OAuth2);
    EXPECT_EQ(a.ficheroCuenta, c.fichSistema().toStdString());
    EXPECT_EQ(a.tokenRenovacion, "M.C5;x,y");
    EXPECT_EQ(a.usuario, "");
    EXPECT_EQ(a.password, "");
  }
  {
    // The pupil's file chooses oauth2; the school's account keys do not count.
    CarpetasAjustes c;
    c.escribeSistema(QByteArray("[correo]\nHost=smtp.office365.com\nFrom=envios@colegio.example\n"
                                "Recipients=p@colegio.example\n") +
                     kCuenta);
    // Writing Autenticacion=oauth2 here moves the account to this file, so the three keys the
    // school's file does have are still reported missing. Username can be left out with oauth2, as
    // the block above shows, but when written it must be a full address, so "envios" gets a
    // sentence of its own after the missing keys.
    c.escribeUsuario("[correo]\nAutenticacion=oauth2\nUsername=envios\n");
    try {
      leeAjustesCorreo();
      // Without this, a read that mixed the two files and succeeded would let the test pass, since
      // the check of the message is only reached through the exception.
      FAIL() << "se mezclaron dos archivos";
    } catch (const ErrorCorreo& e) {
      EXPECT_EQ(
          cp1252AUtf8(e.what()),
          ("No se pudo enviar el correo: faltan los ajustes Proveedor, ClientId y TokenRenovacion. Pide a "
           "tu profesor que los escriba en la sección [correo] del archivo " +
           c.fichUsuario() +
           ", junto a Autenticacion=oauth2. El ajuste Username (envios) no es una dirección de correo "
           "sencilla como nombre@dominio.es. Pide a tu profesor que lo corrija en la sección [correo] "
           "del archivo " +
           c.fichUsuario() + ".")
              .toStdString());
    }
  }
}

// A busy server is tried again for two minutes, or for Timeout when written.
TEST(AjustesCorreo, TimeoutWrittenBoundsTheRetriesToo) {
  // The first read has Timeout=30 and the second none. Unwritten, the retries get 120000 ms
  // although one sending is bounded by msTotal at 60000, so the two fields share a value only when
  // Timeout is written.
  CarpetasAjustes c;
  c.escribeUsuario(kCompleto);
  EXPECT_EQ(leeAjustesCorreo().msReintentos, 30000);
  // The second write replaces the file's contents, and the next call reads the files again;
  // nothing is kept from the read before.
  c.escribeUsuario(
      "[correo]\nHost=smtp.colegio.example\nUsername=u\nPassword=p\n"
      "From=telvio@colegio.example\nRecipients=p@colegio.example\n");
  EXPECT_EQ(leeAjustesCorreo().msReintentos, 120000);
}

TEST(AjustesCorreo, SchoolFileFillsWhatThePupilsLeavesOutAndDefaultsApply) {
  CarpetasAjustes c;
  c.escribeSistema(
      "[correo]\nHost=smtp.colegio.example\nUsername=centro\nPassword=clave-centro\n"
      "From=telvio@colegio.example\nRecipients=jefatura@colegio.example, tutor@colegio.example\n"
      "[informacion]\nWeb=https://colegio.example/telvio\n");
  // Recipients shows that a value replaces the school's list and is not added to it: one address
  // results, not three. The empty Host shows that a key without a value does not hide the
  // school's.
  c.escribeUsuario("[correo]\nRecipients=tutora@colegio.example\nHost=\n");
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.host, "smtp.colegio.example");  // empty in the pupil's file: the school's
  EXPECT_EQ(a.destinatarios, std::vector<std::string>{"tutora@colegio.example"});
  // Neither file gives Port, ConnectTimeout or Timeout, so this and the next two lines pin the
  // defaults: port 465, 20 seconds to connect and 60 seconds in all.
  EXPECT_EQ(a.puerto, 465);
  EXPECT_EQ(a.msConexion, 20000);
  EXPECT_EQ(a.msTotal, 60000);
  EXPECT_EQ(leeWeb(), "https://colegio.example/telvio");

  // With the pupil's file emptied, the school's list returns, split at its comma into two
  // addresses with the blank after the comma dropped.
  c.escribeUsuario("");
  EXPECT_EQ(leeAjustesCorreo().destinatarios,
            (std::vector<std::string>{"jefatura@colegio.example", "tutor@colegio.example"}));
}

// Ties the example file to the code that reads it: a change to a value in the example, or to a
// default it relies on, has to be made here as well. It is written as the school's file with no
// pupil's file beside it, so it must be complete on its own.
TEST(AjustesCorreo, ExampleFileReadsAsDocumented) {
  CarpetasAjustes c;
  QFile ejemplo(TELVIO_EJEMPLO_INI);
  // A fatal check, because an example that did not open would read as empty text, and the test
  // would then fail with an error about missing settings instead of the real cause.
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  c.escribeSistema(ejemplo.readAll());
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.host, "smtp.colegio.example");
  EXPECT_EQ(a.puerto, 465);
  EXPECT_EQ(a.seguridad, Seguridad::Ssl);
  EXPECT_EQ(a.autenticacion, Autenticacion::Contrasena);
  EXPECT_EQ(a.password, "cambie-esta-contraseña");
  EXPECT_EQ(a.destinatarios, std::vector<std::string>{"profesora@colegio.example"});
  EXPECT_EQ(a.ficheroCa, "");
  EXPECT_EQ(a.msConexion, 20000);
  EXPECT_EQ(a.msTotal, 60000);
  EXPECT_EQ(leeWeb(), "");            // the example leaves it out: the link opens the guide
  EXPECT_EQ(leeCentro().nombre, "");  // and the program's own names stay
}

// The example's oauth2 block, once its ";" are taken away and the teacher's
// command has written TokenRenovacion: a Microsoft 365 sending account asked
// for the sending scope only.
TEST(AjustesCorreo, ExampleOAuth2BlockReadsAsDocumented) {
  CarpetasAjustes c;
  QFile ejemplo(TELVIO_EJEMPLO_INI);
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  QByteArray texto = ejemplo.readAll();
  // Each pattern starts with a line break and the semicolon, so only a key at the very start of a
  // commented-out line is uncovered. Autenticacion is matched with its value, so a commented line
  // giving it another value would stay a comment.
  for (const char* clave : {"Autenticacion=oauth2", "Proveedor=", "ClientId=", "Tenant=", "TokenRenovacion="})
    texto.replace(QByteArray("\n;") + clave, QByteArray("\n") + clave);
  c.escribeSistema(texto);
  const AjustesCorreo a = leeAjustesCorreo();
  EXPECT_EQ(a.autenticacion, Autenticacion::OAuth2);
  EXPECT_EQ(a.usuario, "resultados-telvio@colegio.example");
  // The example's Password line is still in the text, because only comments were taken away; with
  // oauth2 its value must not be kept. Username, on the other hand, is kept, as the check above
  // shows.
  EXPECT_EQ(a.password, "");
  EXPECT_EQ(a.ficheroCuenta, c.fichSistema().toStdString());
  EXPECT_EQ(a.tokenRenovacion, "(lo escribe telvio-autoriza-envio)");
  // The OAuth2 account is read through a QSettings already placed in the group that holds it, so
  // beginGroup has to come before leeCuentaOAuth. The folder "colegio.example" in the token
  // address comes from the example's Tenant, and offline_access is the standard scope that lets a
  // service hand out refresh tokens.
  QSettings ini(c.fichSistema(), QSettings::IniFormat);
  ini.beginGroup("correo");
  const CuentaOAuth cuenta = leeCuentaOAuth(ini, ServicioOAuth::Smtp);
  EXPECT_EQ(cuenta.token, "https://login.microsoftonline.com/colegio.example/oauth2/v2.0/token");
  EXPECT_EQ(cuenta.ambito, "https://outlook.office.com/SMTP.Send offline_access");
}

// The school's names the example shows, once the school takes away their ";".
TEST(AjustesCorreo, ExampleSchoolNamesReadOnceWritten) {
  CarpetasAjustes c;
  QFile ejemplo(TELVIO_EJEMPLO_INI);
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  QByteArray texto = ejemplo.readAll();
  // Same uncovering as for the oauth2 block: the example keeps these names commented out, and the
  // plain example test relies on that when it expects an empty name.
  for (const char* clave : {"Nombre=", "Departamento=", "Curso=", "Autor="})
    texto.replace(QByteArray("\n;") + clave, QByteArray("\n") + clave);
  c.escribeSistema(texto);
  const AjustesCentro a = leeCentro();
  EXPECT_EQ(a.nombre, "IES Miguel de Cervantes");
  EXPECT_EQ(a.departamento, "Departamento de Lengua");
  EXPECT_EQ(a.curso, "2026/2027");
  EXPECT_EQ(a.autor, QStringLiteral("Elena Mar\u00edn"));
}

// Unlike the mail settings, a missing Web is no error: the call returns an empty text and must not
// throw, even with no file at all.
TEST(AjustesCorreo, WebIsEmptyWhenNoFileGivesIt) {
  CarpetasAjustes c;
  EXPECT_EQ(leeWeb(), "");
}

// The school's names: each from the first file that gives it a value, as
// written (commas and accents kept, blanks around it dropped); empty where
// no file does, and empty when a file cannot be read at all.
struct CasoCentro {
  const char* nombre;
  const char* usuario;  // nullptr: no file
  const char* sistema;
  AjustesCentro esperado;
};

// Keeps failure messages readable: without a printer GoogleTest would show the struct as raw
// bytes. It has to be in the same namespace as the type, where GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const CasoCentro& c, std::ostream* os) { *os << c.nombre; }

class CentroTest : public ::testing::TestWithParam<CasoCentro> {};

TEST_P(CentroTest, EachNameFromTheFirstFileThatGivesIt) {
  const CasoCentro& c = GetParam();
  CarpetasAjustes carpetas;
  // A null pointer means that the file is not written at all, which is a different case from a
  // file that lacks the [centro] section.
  if (c.usuario) carpetas.escribeUsuario(c.usuario);
  if (c.sistema) carpetas.escribeSistema(c.sistema);
  const AjustesCentro a = leeCentro();
  EXPECT_EQ(a.nombre, c.esperado.nombre);
  EXPECT_EQ(a.departamento, c.esperado.departamento);
  EXPECT_EQ(a.curso, c.esperado.curso);
  EXPECT_EQ(a.autor, c.esperado.autor);
}

// In ElDelAlumnoPrimeroYElDelEquipoCompleta, Nombre comes from the pupil's file, the empty Curso
// falls through to the school's 2026/2027, and Departamento, given by neither, stays empty.
// ComasYBlancos keeps a comma even without quotes and reduces the run of blanks inside "Ana
// Ruiz" to one. In UnArchivoQueNoSeLee the section header lacks its closing bracket, and then even
// the Curso of the readable file is not used.
INSTANTIATE_TEST_SUITE_P(
    AjustesCentro, CentroTest,
    ::testing::Values(
        CasoCentro{"NingunArchivo", nullptr, nullptr, {}},
        CasoCentro{
            "ArchivosSinLaSeccion", "[correo]\nHost=smtp.colegio.example\n", "[informacion]\nWeb=x.es\n", {}},
        CasoCentro{"ElDelEquipoParaTodos",
                   nullptr,
                   "[centro]\nNombre=IES Miguel de Cervantes\nDepartamento=Departamento de Lengua\n"
                   "Curso=2026/2027\nAutor=Juan P\xc3\xa9rez\n",
                   {"IES Miguel de Cervantes", "Departamento de Lengua", "2026/2027", "Juan P\u00e9rez"}},
        CasoCentro{"ElDelAlumnoPrimeroYElDelEquipoCompleta",
                   "[centro]\nNombre=Colegio San Jos\xc3\xa9\nCurso=\n",
                   "[centro]\nNombre=IES Cervantes\nCurso=2026/2027\nAutor=Ana\n",
                   {"Colegio San Jos\u00e9", "", "2026/2027", "Ana"}},
        CasoCentro{"ComasYBlancos",
                   nullptr,
                   "[centro]\nNombre=IES Cervantes, Alcal\xc3\xa1\nDepartamento=\"Lengua, Literatura\"\n"
                   "Autor=   Ana   Ruiz  \n",
                   {"IES Cervantes, Alcal\u00e1", "Lengua, Literatura", "", "Ana Ruiz"}},
        CasoCentro{
            "UnArchivoQueNoSeLee", "[centro\nNombre=IES Cervantes\n", "[centro]\nCurso=2026/2027\n", {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// One change to kCompleto and the message it must lead to. `quita` alone tests a missing key,
// `quita` with `anade` a key with another value, and `anade` alone a key that the complete file
// does not have.
struct CasoMalo {
  const char* nombre;
  const char* quita;  // key removed from the complete file
  const char* anade;  // line added at the end of [correo]
  // The whole text after "No se pudo enviar el correo: "; %u and %s stand for
  // the pupil's file and the school's.
  std::string leido;
  friend void PrintTo(const CasoMalo& c, std::ostream* os) { *os << c.nombre; }
};

// Names the pupil's file only, because the rows of this suite write no other file and a wrong
// value is mended where it was read.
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
    // Erases from the key up to and including its line break: for "Port=2465\n" that is 10
    // characters, so no blank line stays behind. `quita` must name a key that kCompleto has; for
    // any other, find() gives npos and erase() throws std::out_of_range.
    const auto i = texto.find(clave);
    texto.erase(i, texto.find('\n', i) + 1 - i);
  }
  texto += GetParam().anade;
  c.escribeUsuario(QByteArray::fromStdString(texto));

  std::string esperado = std::string("No se pudo enviar el correo: ") + GetParam().leido;
  // Each marker is replaced once, which is enough here because no message of this suite repeats
  // one; the 2 is the length of a marker. Messages that name a path twice need sustituye()
  // instead.
  for (auto [marca, fichero] : {std::pair{"%u", c.fichUsuario()}, std::pair{"%s", c.fichSistema()}}) {
    if (const auto i = esperado.find(marca); i != std::string::npos) {
      esperado.replace(i, 2, fichero.toStdString());
    }
  }
  const std::string error = errorDe([] { leeAjustesCorreo(); });
  EXPECT_EQ(error, esperado);
  // The message may quote a wrong value, but not a password. "s3creta" starts both the password of
  // kCompleto and the one in the row with the unquoted comma, so one search covers both.
  EXPECT_EQ(error.find("s3creta"), std::string::npos) << error;
}

// A missing setting could be written in either file, so this ending offers both paths, unlike the
// one for wrong values, which points to a single file.
constexpr const char* kFaltaEn =
    " Pide a tu profesor que lo escriba en la sección [correo] del archivo %u (o, para todos "
    "los alumnos de este equipo, en %s).";

std::string falta(const char* clave) { return std::string("falta el ajuste ") + clave + "." + kFaltaEn; }
// The argument starts with the key, followed by the rejected value in brackets where the message
// shows it, and ends without a full stop, which is added here.
std::string mal(const char* ajusteYMotivo) {
  return std::string("el ajuste ") + ajusteYMotivo + "." + kCorrijaUsuario;
}

// Empty and blank values count as missing, not as wrong. The "\\n" in a row reaches the file as a
// backslash and an n, which QSettings turns into a real line break when it reads; the message then
// leaves out the value, whereas other wrong values are quoted. Timeout=0 is refused although the
// text says "entre 0 y 3600", so zero itself is outside the range. The Password row spells out its
// whole text because its advice is to add quotes, not to correct the value.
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
                 "Recipients=profesora@colegio.example\\r\\nBcc: x@y.example\n",
                 mal("Recipients contiene un salto de línea")},
        CasoMalo{"RecipientWithName", "Recipients", "Recipients=Profesora <p@colegio.example>\n",
                 mal("Recipients (Profesora <p@colegio.example>) no es una dirección de correo "
                     "sencilla como nombre@dominio.es")},
        CasoMalo{"HostWithPath", "Host", "Host=smtp.colegio.example/x?y\n",
                 mal("Host (smtp.colegio.example/x?y) no es un nombre de servidor")},
        CasoMalo{"HostWithLineBreak", "Host", "Host=\"smtp\\r\\nx\"\n",
                 mal("Host contiene un salto de línea")},
        CasoMalo{"PortNotANumber", "Port", "Port=smtps\n",
                 mal("Port (smtps) no es un número de puerto entre 1 y 65535")},
        CasoMalo{"PortOutOfRange", "Port", "Port=70000\n",
                 mal("Port (70000) no es un número de puerto entre 1 y 65535")},
        CasoMalo{"ZeroTimeout", "Timeout", "Timeout=0\n",
                 mal("Timeout (0) no es un número de segundos entre 0 y 3600")},
        CasoMalo{"MissingCaFile", "", "CaFile=/no/existe/ca.pem\n",
                 mal("CaFile (/no/existe/ca.pem) no es un archivo de certificados que se pueda "
                     "leer")},
        CasoMalo{"SeguridadNeitherSslNorStarttls", "", "Seguridad=tls\n",
                 mal("Seguridad (tls) no es «ssl» ni «starttls»")},
        CasoMalo{"UnknownAutenticacion", "", "Autenticacion=kerberos\n",
                 mal("Autenticacion (kerberos) no es «contrasena», «ninguna» ni «oauth2»")},
        CasoMalo{"DetalleNeitherYesNorNo", "", "Detalle=quizá\n", mal("Detalle (quizá) no es «sí» ni «no»")},
        CasoMalo{"PasswordWithUnquotedComma", "Password", "Password=s3creta,otra\n",
                 "el ajuste Password del archivo %u contiene una coma. Pide a tu profesor que "
                 "escriba su valor entre comillas dobles."}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(AjustesBuzon, ReadsTheMailboxSectionWithItsDefaults) {
  CarpetasAjustes c;
  c.escribeUsuario("[buzon]\nHost=imap.colegio.example\nUsername=profesora\nPassword=\"clave;de,buzón\"\n");
  // Needed before reading: a file with a mailbox that other users can read is refused, and the
  // test would end in that error instead of the settings.
  c.permisosUsuario(0600);
  AjustesBuzon a = leeAjustesBuzon();
  EXPECT_EQ(a.host, "imap.colegio.example");
  EXPECT_EQ(a.puerto, 993);
  EXPECT_EQ(a.usuario, "profesora");
  EXPECT_EQ(a.password, "clave;de,buzón");
  EXPECT_EQ(a.carpeta, "INBOX");
  EXPECT_EQ(a.ficheroCa, "");
  // Only the contents change here and the mode is not set again, so the second read also needs the
  // rewritten file to be still private. It covers the keys that were left to their defaults above,
  // with Timeout=5 giving 5000 ms.
  c.escribeUsuario(
      "[buzon]\nHost=imap.colegio.example\nUsername=profesora\nPassword=q\n"
      "Port=1993\nFolder=Resultados/6B\nTimeout=5\n");
  a = leeAjustesBuzon();
  EXPECT_EQ(a.puerto, 1993);
  EXPECT_EQ(a.carpeta, "Resultados/6B");
  EXPECT_EQ(a.msEspera, 5000);
}

TEST(AjustesBuzon, TeachersExampleFileReadsAsDocumented) {
  CarpetasAjustes c;
  QFile ejemplo(TELVIO_EJEMPLO_PROFESOR_INI);
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  // Goes into the user's own file, not the system-wide one as the pupils' example does, because a
  // mailbox in the system-wide file is not used.
  c.escribeUsuario(ejemplo.readAll());
  c.permisosUsuario(0600);
  const AjustesBuzon a = leeAjustesBuzon();
  EXPECT_EQ(a.host, "imap.colegio.example");
  EXPECT_EQ(a.puerto, 993);
  EXPECT_EQ(a.usuario, "profesora@colegio.example");
  EXPECT_EQ(a.password, "cambie-esta-contraseña");
  EXPECT_EQ(a.carpeta, "INBOX");
}

// The pupils' example has no mailbox in it: its file is read by every pupil.
TEST(AjustesBuzon, PupilsExampleHoldsNoMailbox) {
  QFile ejemplo(TELVIO_EJEMPLO_INI);
  ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
  const QByteArray texto = ejemplo.readAll();
  // The line break before the bracket limits the search to a real section header, so a comment in
  // the example may still mention [buzon].
  EXPECT_FALSE(texto.contains("\n[buzon]")) << "the [buzon] section belongs in the teacher's own file";
  EXPECT_TRUE(texto.contains("\n[correo]"));
  EXPECT_TRUE(texto.contains("\n[informacion]"));
}

// Where the teacher's mailbox is read from: her own file only. %u and %s
// stand for her file and the system-wide one; "" expects the settings read.
struct CasoOrigen {
  const char* nombre;
  const char* sistema;  // the system-wide file, nullptr: none
  const char* usuario;  // the user's file (mode 0600), nullptr: none
  std::string error;
  friend void PrintTo(const CasoOrigen& c, std::ostream* os) { *os << c.nombre; }
};

constexpr const char* kBuzonCompleto =
    "[buzon]\nHost=imap.colegio.example\nUsername=profesora\nPassword=clave-comun\n";
// A std::string and not a const char*, so that the rows below can join it to literals with +; two
// plain literals cannot be added. It names the teacher's file twice, once as the place to write
// and once in the chmod command.
const std::string kEscribalosPropio =
    " Escríbalos en la sección [buzon] de su propio archivo de ajustes, %u, que solo usted debe "
    "poder leer (chmod 600 %u).";
const std::string kComunNoSeUsa =
    " La sección [buzon] del archivo común %s no se usa: ese archivo lo pueden leer todos los "
    "usuarios del equipo, también los alumnos, y la contraseña de su buzón no debe estar en él. "
    "Borre de allí esa sección.";

class OrigenBuzonTest : public ::testing::TestWithParam<CasoOrigen> {};

// Replaces every occurrence, since the teacher's messages repeat %u. Each search starts again from
// the front of the text, so a path must not contain its own marker, or the inner loop would not
// end.
std::string sustituye(std::string texto, const CarpetasAjustes& c) {
  for (auto [marca, fichero] : {std::pair{"%u", c.fichUsuario()}, std::pair{"%s", c.fichSistema()}}) {
    for (auto i = texto.find(marca); i != std::string::npos; i = texto.find(marca)) {
      texto.replace(i, 2, fichero.toStdString());
    }
  }
  return texto;
}

TEST_P(OrigenBuzonTest, OnlyTheTeachersOwnFileCounts) {
  const CasoOrigen& caso = GetParam();
  CarpetasAjustes c;
  if (caso.sistema) c.escribeSistema(caso.sistema);
  if (caso.usuario) {
    c.escribeUsuario(caso.usuario);
    // Keeps the check of permissions out of these cases, so that a row fails or passes only by
    // which file holds the settings.
    c.permisosUsuario(0600);
  }
  if (caso.error.empty()) {
    const AjustesBuzon a = leeAjustesBuzon();
    EXPECT_EQ(a.host, "imap.propio.example");
    EXPECT_EQ(a.password, "clave-propia");
    EXPECT_EQ(a.puerto, 993) << "the system-wide Port is not used either";
  } else {
    const std::string error = errorDe([] { leeAjustesBuzon(); });
    EXPECT_EQ(error, sustituye(caso.error, c));
    // "clave-comun" is the password in the system-wide file. The message tells the teacher to
    // delete that section, but must not repeat what is in it.
    EXPECT_EQ(error.find("clave-comun"), std::string::npos) << error;
  }
}

// The note about the common file is expected only where that file has a [buzon] section and
// something is missing: OneMissingInTheTeachersFile has just [correo] there and gets no note, and
// with a complete file of her own the system-wide section is ignored silently. In
// SystemFileDoesNotFillTheGaps, Host and Username are reported missing although the system-wide
// file gives both.
INSTANTIATE_TEST_SUITE_P(
    Casos, OrigenBuzonTest,
    ::testing::Values(
        CasoOrigen{"OnlyTheSystemFileHasIt", kBuzonCompleto, nullptr,
                   "No se pudo leer el buzón: faltan los ajustes Host, Username y Password." +
                       kEscribalosPropio + kComunNoSeUsa},
        CasoOrigen{"SystemFileDoesNotFillTheGaps", kBuzonCompleto, "[buzon]\nPassword=clave-propia\n",
                   "No se pudo leer el buzón: faltan los ajustes Host y Username." + kEscribalosPropio +
                       kComunNoSeUsa},
        CasoOrigen{
            "NoFilesAtAll", nullptr, nullptr,
            "No se pudo leer el buzón: faltan los ajustes Host, Username y Password." + kEscribalosPropio},
        CasoOrigen{"OneMissingInTheTeachersFile", "[correo]\nHost=smtp.colegio.example\n",
                   "[buzon]\nHost=imap.propio.example\nUsername=p\n",
                   "No se pudo leer el buzón: falta el ajuste Password. Escríbalo en la sección [buzon] "
                   "de su propio archivo de ajustes, %u, que solo usted debe poder leer (chmod 600 %u)."},
        CasoOrigen{"TeachersFileWinsAndTheSystemOneIsIgnored",
                   "[buzon]\nHost=imap.colegio.example\nPort=143\n"
                   "Username=profesora\nPassword=clave-comun\n",
                   "[buzon]\nHost=imap.propio.example\nUsername=p\nPassword=clave-propia\n", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Like ssh with a private key: while other users may read or change the
// teacher's file, its password is not used, and she is told the command that
// mends it.
TEST(AjustesBuzon, FileOthersCanReadOrChangeIsRefusedWithTheCommandThatMendsIt) {
  // One bit for group or others is enough to be refused, whether for reading (0640, 0604) or for
  // writing (0620, 0602). 0400 is accepted: the owner need not be able to write. The second value
  // is the mode as the message prints it, without the leading zero; nullptr marks the modes that
  // are accepted.
  const std::pair<mode_t, const char*> casos[] = {{0644, "644"},   {0640, "640"},  {0604, "604"},
                                                  {0620, "620"},   {0602, "602"},  {0666, "666"},
                                                  {0600, nullptr}, {0400, nullptr}};
  for (const auto& [modo, permisos] : casos) {
    SCOPED_TRACE(permisos ? permisos : "accepted");
    CarpetasAjustes c;
    c.escribeUsuario("[buzon]\nHost=imap.colegio.example\nUsername=profesora\nPassword=clave-privada\n");
    c.permisosUsuario(modo);
    if (!permisos) {
      EXPECT_EQ(leeAjustesBuzon().password, "clave-privada");
      continue;
    }
    const std::string u = c.fichUsuario().toStdString();
    EXPECT_EQ(errorDe([] { leeAjustesBuzon(); }),
              "No se pudo leer el buzón: otros usuarios del equipo pueden leer o cambiar su archivo de "
              "ajustes " +
                  u + " (permisos " + permisos +
                  "), que guarda la contraseña de su buzón, así "
                  "que no se usa. Para que solo usted pueda leerlo y cambiarlo, escriba en un terminal: "
                  "chmod 600 " +
                  u);
  }
}

// A shared file of the teacher's without a mailbox yet is not refused: she is
// told what to write, and that the file must become hers alone.
TEST(AjustesBuzon, OpenFileWithoutMailboxAsksForTheSettings) {
  CarpetasAjustes c;
  c.escribeUsuario("[correo]\nHost=smtp.colegio.example\n");
  // Mode 0644 is refused in the test above, but there the file held a mailbox password. Here it
  // has no [buzon] section, so the missing settings must be reported and not the permissions.
  c.permisosUsuario(0644);
  EXPECT_EQ(
      errorDe([] { leeAjustesBuzon(); }),
      sustituye("No se pudo leer el buzón: faltan los ajustes Host, Username y Password." + kEscribalosPropio,
                c));
}

// Every missing and wrong setting of the section in one message, in the
// teacher's words.
TEST(AjustesBuzon, EveryProblemOfTheSectionInOneMessage) {
  // Wrong values of one file share a sentence, joined by semicolons, and the verb follows their
  // number: "Corríjalos" for two, "Corríjalo" for one. In the last row the missing settings come
  // first, and the wrong Timeout starts a sentence of its own.
  const std::pair<const char*, const char*> casos[] = {
      {"[buzon]\nHost=imap/x\nUsername=p\nPassword=q\nPort=0\n",
       "No se pudo leer el buzón: el ajuste Host (imap/x) no es un nombre de servidor; el ajuste Port (0) no "
       "es un número de puerto entre 1 y 65535. Corríjalos en la sección [buzon] del archivo %u."},
      {"[buzon]\nHost=imap.colegio.example\nUsername=p\nPassword=q\nFolder=\"a\\\"b\"\n",
       "No se pudo leer el buzón: el ajuste Folder (a\"b) no es un nombre de carpeta válido. Corríjalo en "
       "la sección [buzon] del archivo %u."},
      {"[buzon]\nHost=imap.colegio.example\nTimeout=nunca\n",
       "No se pudo leer el buzón: faltan los ajustes Username y Password. Escríbalos en la sección [buzon] "
       "de su propio archivo de ajustes, %u, que solo usted debe poder leer (chmod 600 %u). El ajuste "
       "Timeout (nunca) no es un número de segundos entre 0 y 3600. Corríjalo en la sección [buzon] del "
       "archivo %u."},
  };
  for (const auto& [ini, esperado] : casos) {
    SCOPED_TRACE(ini);
    CarpetasAjustes c;
    c.escribeUsuario(ini);
    c.permisosUsuario(0600);
    EXPECT_EQ(errorDe([] { leeAjustesBuzon(); }), sustituye(esperado, c));
  }
}

// Every missing and wrong mail setting in one message, in the pupil's words.
TEST(AjustesCorreo, EveryProblemOfTheSectionInOneMessage) {
  struct Caso {
    const char* sistema;
    const char* usuario;
    const char* esperado;
  };
  // In the last row Port and Timeout are wrong in the school's file and Detalle in the pupil's, so
  // there is one sentence ending in %s and another in %u. Password=a,b is kept apart from both,
  // because its remedy is to add quotes, and the message does not show the value.
  const Caso casos[] = {
      {nullptr,
       "[correo]\nHost=smtp.colegio.example\nFrom=telvio@colegio.example\nRecipients=p@colegio.example\n",
       "No se pudo enviar el correo: faltan los ajustes Username y Password. Pide a tu profesor que los "
       "escriba en la sección [correo] del archivo %u (o, para todos los alumnos de este equipo, en %s)."},
      {nullptr,
       "[correo]\nHost=smtp/x\nPort=0\nUsername=u\nPassword=p\nFrom=yo\nRecipients=p@colegio.example\n",
       "No se pudo enviar el correo: el ajuste Host (smtp/x) no es un nombre de servidor; el ajuste Port (0) "
       "no es un número de puerto entre 1 y 65535; el ajuste From (yo) no es una dirección de correo "
       "sencilla como nombre@dominio.es. Pide a tu profesor que los corrija en la sección [correo] del "
       "archivo %u."},
      // Each wrong value is mended in the file it came from, file by file;
      // the missing ones go first, and a comma needs quotes.
      {"[correo]\nPort=smtps\nTimeout=0\n",
       "[correo]\nHost=smtp.colegio.example\nPassword=a,b\nDetalle=quizá\n",
       "No se pudo enviar el correo: faltan los ajustes Username, From y Recipients. Pide a tu profesor que "
       "los escriba en la sección [correo] del archivo %u (o, para todos los alumnos de este equipo, en %s). "
       "El ajuste Port "
       "(smtps) no es un número de puerto entre 1 y 65535; el ajuste Timeout (0) no es un número de "
       "segundos entre 0 y 3600. Pide a tu profesor que los corrija en la sección [correo] del archivo %s. "
       "El ajuste Detalle (quizá) no es «sí» ni «no». Pide a tu profesor que lo corrija en la sección "
       "[correo] del archivo %u. El ajuste Password del archivo %u contiene una coma. Pide a tu profesor que "
       "escriba su "
       "valor entre comillas dobles."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.esperado);
    CarpetasAjustes c;
    if (caso.sistema) c.escribeSistema(caso.sistema);
    c.escribeUsuario(caso.usuario);
    EXPECT_EQ(errorDe([] { leeAjustesCorreo(); }), sustituye(caso.esperado, c));
  }
}

// A wrong value in the school's file sends the teacher to that file.
TEST(AjustesCorreo, WrongValueNamesTheFileItCameFrom) {
  CarpetasAjustes c;
  c.escribeSistema("[correo]\nPort=smtps\n");
  c.escribeUsuario("[correo]\nHost=smtp.colegio.example\n");
  // Several required settings are missing too, and they are reported first, so only the end of the
  // message is compared: the part about Port, which must name the school's file even though the
  // pupil's file exists.
  const std::string error = errorDe([] { leeAjustesCorreo(); });
  EXPECT_TRUE(
      error.ends_with("Pide a tu profesor que lo corrija en la sección [correo] del "
                      "archivo " +
                      c.fichSistema().toStdString() + "."))
      << error;
}

// Lists the five settings that the default sign-in with a password cannot do without. Port,
// Seguridad, the timeouts and the rest have defaults and so are not asked for.
TEST(AjustesCorreo, NoFilesAtAllNamesBothPlaces) {
  CarpetasAjustes c;
  EXPECT_EQ(errorDe([] { leeAjustesCorreo(); }),
            sustituye("No se pudo enviar el correo: faltan los ajustes Host, Username, Password, From y "
                      "Recipients. Pide a tu profesor que los escriba en la sección [correo] del archivo %u "
                      "(o, para todos los alumnos de este equipo, en %s).",
                      c));
}

}  // namespace
}  // namespace telvio

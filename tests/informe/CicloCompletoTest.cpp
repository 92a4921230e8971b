// The whole loop a school has: the pupils' program sends its results through
// Postfix, which signs the sending account in through Dovecot and delivers to
// the teacher's Maildir; Dovecot serves that Maildir over IMAPS, and
// telvio-informe reads the mails back from it and reports each pupil.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "AjustesPrueba.h"
#include "PuestoPrueba.h"
#include "ResultadosCsv.h"
#include "ServidorImap.h"
#include "ServidorPostfix.h"
#include "ServidorPrueba.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kCuentaEnvios = "resultados-telvio";
constexpr const char* kClaveEnvios =
    "Env\xC3\xAD"
    "os;2026";  // UTF-8, as the INI file gives it
constexpr const char* kProfesora = "profesora";
constexpr const char* kClaveProfesora = "Buz\xC3\xB3n, de la profesora";
constexpr int kMsEntrega = 15000;

TEST(CicloCompleto, PupilsSendThroughPostfixAndTheReportReadsThemFromDovecot) {
  if (const QString motivo = ServidorPostfix::imposible(); !motivo.isEmpty())
    GTEST_SKIP() << motivo.toStdString();
  Certificados certs;
  ServidorImap dovecot(certs.cert(), certs.clave(), kProfesora, kClaveProfesora,
                       {{kCuentaEnvios, kClaveEnvios}});
  ServidorPostfix postfix(certs.cert(), certs.clave(), dovecot);

  // The school's file for every pupil's computer sends through the submission
  // port; one pupil's own file says SMTPS instead. The two forms a school's
  // mail administrator gives.
  CarpetasAjustes pupilos;
  pupilos.escribeSistema(QString("[correo]\nHost=localhost\nPort=%1\nSeguridad=starttls\nUsername=%2\n"
                                 "Password=\"%3\"\nFrom=resultados-telvio@colegio.example\nRecipients=%4\n"
                                 "CaFile=%5\n")
                             .arg(postfix.puertoSubmission())
                             .arg(kCuentaEnvios, kClaveEnvios, postfix.direccionBuzon(), certs.ca())
                             .toUtf8());
  {
    Puesto maria;  // María Peña, 6ºB: three of four right
    maria.analizaDosPalabras();
    maria.motor.CorreoClick();
    ASSERT_TRUE(maria.enviado()) << maria.ultimoError();
  }
  pupilos.escribeUsuario(QString("[correo]\nPort=%1\nSeguridad=ssl\n").arg(postfix.puertoSmtps()).toUtf8());
  {
    Puesto luis("Luis",
                "6\xBA"
                "B");
    luis.analizaDosPalabras(true);
    luis.motor.CorreoClick();
    ASSERT_TRUE(luis.enviado()) << luis.ultimoError();
  }
  ASSERT_TRUE(postfix.esperaColaVacia(kMsEntrega)) << postfix.registro().toStdString();
  ASSERT_EQ(QDir(dovecot.maildir() + "/new").entryList(QDir::Files).size(), 2)
      << postfix.registro().toStdString();
  const QStringList sesiones = postfix.esperaSesiones(2, kMsEntrega);
  ASSERT_EQ(sesiones.size(), 2);
  EXPECT_TRUE(sesiones[0].startsWith("ehlo=2 starttls=1 auth=1 mail=1")) << sesiones[0].toStdString();
  EXPECT_TRUE(sesiones[1].startsWith("ehlo=1 auth=1 mail=1")) << sesiones[1].toStdString();

  // The teacher's own file, readable by her alone, names her mailbox.
  QTemporaryDir profesora, sistema, salida;
  QDir().mkpath(profesora.filePath("telvio"));
  QFile ini(profesora.filePath("telvio/telvio.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QString("[buzon]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=\"%3\"\nCaFile=%4\n")
                .arg(dovecot.puerto())
                .arg(kProfesora, kClaveProfesora, certs.ca())
                .toUtf8());
  ini.close();
  ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

  QProcess informe;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", profesora.path());
  entorno.insert("XDG_CONFIG_DIRS", sistema.path());
  informe.setProcessEnvironment(entorno);
  informe.start(TELVIO_INFORME, {"--buzon", salida.filePath("informe")});
  ASSERT_TRUE(informe.waitForFinished(30000));
  const std::string err = informe.readAllStandardError().toStdString();
  ASSERT_EQ(informe.exitCode(), 0) << err;

  QFile tabla(salida.filePath("informe/prueba/informe.csv"));
  ASSERT_TRUE(tabla.open(QIODevice::ReadOnly)) << tabla.fileName().toStdString() << "\n" << err;
  std::vector<std::vector<std::string>> filas;
  ASSERT_TRUE(leeCsv(tabla.readAll().toStdString(), filas));
  ASSERT_EQ(filas.size(), 3u) << "the heading and the two pupils";
  std::map<std::string, std::vector<std::string>> porAlumno;
  for (std::size_t i = 1; i < filas.size(); ++i) porAlumno[filas[i].at(0)] = filas[i];
  // Alumno, Grupo, Aciertos %, Fallos %, Fecha, Envíos, Categoría más débil
  ASSERT_TRUE(porAlumno.count("María Peña"));
  ASSERT_TRUE(porAlumno.count("Luis"));
  const auto& maria = porAlumno["María Peña"];
  EXPECT_EQ(maria[1], "6ºB");
  EXPECT_EQ(maria[2], "75");
  EXPECT_EQ(maria[3], "25");
  EXPECT_EQ(maria[5], "1");
  EXPECT_EQ(maria[6], "GÉNERO 0 % (0 de 1)");
  const auto& luis = porAlumno["Luis"];
  EXPECT_EQ(luis[2], "100");
  EXPECT_EQ(luis[3], "0");
  EXPECT_EQ(luis[5], "1");

  // Read without changing the mailbox: both mails are still new and unseen.
  EXPECT_EQ(QDir(dovecot.maildir() + "/new").entryList(QDir::Files).size(), 2);
  for (const QString& flags : dovecot.flags()) EXPECT_EQ(flags.toStdString(), "");
}

}  // namespace
}  // namespace telvio

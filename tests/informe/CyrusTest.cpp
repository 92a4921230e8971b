// The teacher's mailbox on a second IMAP server implementation: Cyrus IMAP
// beside Dovecot, the same results mails in both, signed in with a password.
// The report must not depend on which server the school runs: the files
// telvio-informe writes, the report computed from each folder, the sign-in's
// failure, and a later run with the cache are compared between the two.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>

#include "AjustesPrueba.h"
#include "BuzonImap.h"
#include "CorreosPrueba.h"
#include "FuenteCorreos.h"
#include "Informe.h"
#include "PaginaInforme.h"
#include "ServidorCyrus.h"
#include "ServidorImap.h"
#include "ServidorPrueba.h"
#include "TablaInforme.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kUsuario = "profesora";
constexpr const char* kPassword = "Cl4ve \"del\" buz\xC3\xB3n";  // UTF-8, a blank and quotes
constexpr const char* kCarpetaClase = "Clase6B";
constexpr const char* kCarpetaAsuntos = "Asuntos";
// Two requests' worth (25, then 50), both in flight at once.
constexpr int kCorreosClase = 60;

// The inbox of a school week: three pupils on one word file (Luis twice,
// Eva's school sends the plain one-part mail), one on another, a results mail
// without its results line, one whose MIME parameters are garbled, a staff
// meeting.
std::vector<std::string> correosBandeja() {
  std::string rotos;
  EXPECT_TRUE(leeFichero(TELVIO_CORREOS_PRUEBA "/parametros-rotos.eml", rotos));
  // Cyrus refuses a message with NUL characters or a line ended by LF alone
  // ("NO Message contains NUL characters", "NO Message contains bare
  // newlines"), as IMAP lets it: the garbled mail goes to both servers without
  // them, as an MTA that delivers to Cyrus would have made it.
  std::replace(rotos.begin(), rotos.end(), '\0', '?');
  for (std::size_t i = rotos.find('\n'); i != std::string::npos; i = rotos.find('\n', i + 2)) {
    if (i == 0 || rotos[i - 1] != '\r') rotos.insert(i++, 1, '\r');
  }
  return {
      correoResultados(ejercicioDe("Ana Ruiz", "6\xBA B", 4, 5), "palabras1.txt",
                       "Tue, 15 Dec 2026 09:00:00 +0100"),
      correoResultados(ejercicioDe("Luis", "6\xBA B", 4, 2), "palabras1.txt",
                       "Tue, 15 Dec 2026 09:10:00 +0100"),
      "Subject: Claustro del jueves\r\nDate: Tue, 15 Dec 2026 08:00:00 +0100\r\n\r\nA las cinco.\r\n",
      correoResultados(ejercicioDe("Luis", "6\xBA B", 4, 8), "palabras1.txt",
                       "Tue, 15 Dec 2026 09:40:00 +0100"),
      correoResultados(ejercicioDe("Eva", "6\xBA B", 4, 8), "palabras1.txt",
                       "Tue, 15 Dec 2026 10:00:00 +0100", false, 50, 50),
      correoResultados(ejercicioDe("Mar\xED\x61 Pe\xF1\x61", "6\xBA A", 6, 9), "sufijos.txt",
                       "Wed, 16 Dec 2026 11:00:00 +0100"),
      "Subject: Ejercicios de morfemas 15/12/26\r\nDate: Wed, 16 Dec 2026 12:00:00 +0100\r\n\r\n"
      "Ana sin coma\r\n",
      rotos,
  };
}

// Subjects the servers' searches may take differently, each on a results
// mail: the report must still see in them what it sees from Dovecot.
std::vector<std::string> correosAsuntos() {
  const char* asuntos[] = {
      "Re: Ejercicios de morfemas 15/12/26 10:31",                         // a reply: found, not counted
      "EJERCICIOS DE MORFEMAS 15/12/26 10:31",                             // another case
      "=?UTF-8?B?RWplcmNpY2lvcyBkZSBtb3JmZW1hcyAxNS8xMi8yNiAxMDozMQ==?=",  // an encoded word
      "=?ISO-8859-1?Q?Ejercicios_de_morfemas_15/12/26_10:31?=",            // another charset
      "Ejercicios  de morfemas 15/12/26 10:31",                            // two blanks
      "Ejercicios de\r\n morfemas 15/12/26 10:31",                         // folded
  };
  std::vector<std::string> r;
  int n = 0;
  for (const char* asunto : asuntos) {
    std::string c = correoResultados(ejercicioDe("Alumno " + std::to_string(++n), "1A", 2, 3), "asuntos.txt",
                                     "Thu, 17 Dec 2026 09:00:00 +0100");
    const auto desde = c.find("Subject: ") + 9;
    c.replace(desde, c.find("\r\n", desde) - desde, asunto);
    r.push_back(c);
  }
  return r;
}

// Each copy a mail of its own: the same Message-ID twice would count once.
std::vector<std::string> correosClase() {
  const std::string modelo = correoResultados(ejercicioDe("Ana", "6\xBA B", 4, 5), "palabras1.txt",
                                              "Tue, 15 Dec 2026 09:00:00 +0100");
  std::vector<std::string> r;
  for (int i = 0; i < kCorreosClase; ++i) {
    std::string copia = modelo;
    const auto id = copia.find("Message-ID: <");
    if (id != std::string::npos) copia.insert(id + 13, "copia" + std::to_string(i) + ".");
    r.push_back(copia);
  }
  return r;
}

class CyrusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!ServidorCyrus::disponible()) return;
    certs_ = new Certificados;
    dovecot_ = new ServidorImap(certs_->cert(), certs_->clave(), kUsuario, kPassword);
    cyrus_ = new ServidorCyrus(certs_->cert(), certs_->clave(), certs_->ca(), kUsuario, kPassword);
    // Into the Maildir in mailbox order, so that both servers number the mails alike.
    int n = 0;
    for (const std::string& c : correosBandeja())
      dovecot_->entrega(c, QString("1765791%1.M1.equipo").arg(100 + ++n));
    cyrus_->anade(correosBandeja());
    dovecot_->creaCarpeta(kCarpetaClase);
    cyrus_->creaCarpeta(kCarpetaClase);
    for (const std::string& c : correosClase())
      dovecot_->entrega(c, QString("1765792%1.M1.equipo").arg(100 + ++n), kCarpetaClase);
    cyrus_->anade(correosClase(), kCarpetaClase);
    dovecot_->creaCarpeta(kCarpetaAsuntos);
    cyrus_->creaCarpeta(kCarpetaAsuntos);
    for (const std::string& c : correosAsuntos())
      dovecot_->entrega(c, QString("1765793%1.M1.equipo").arg(100 + ++n), kCarpetaAsuntos);
    cyrus_->anade(correosAsuntos(), kCarpetaAsuntos);
  }
  static void TearDownTestSuite() {
    delete cyrus_;
    delete dovecot_;
    delete certs_;
    cyrus_ = nullptr;
    dovecot_ = nullptr;
    certs_ = nullptr;
  }
  void SetUp() override {
    if (!ServidorCyrus::disponible())
      GTEST_SKIP() << "Cyrus IMAP is not installed (scripts/setup installs it)";
  }

  static AjustesBuzon ajustes(int puerto, const std::string& carpeta = "INBOX") {
    AjustesBuzon a;
    a.host = "localhost";
    a.puerto = puerto;
    a.usuario = kUsuario;
    a.password = kPassword;
    a.carpeta = carpeta;
    a.ficheroCa = certs_->ca().toStdString();
    a.msConexion = 2000;
    a.msEspera = 5000;
    return a;
  }

  static Certificados* certs_;
  static ServidorImap* dovecot_;
  static ServidorCyrus* cyrus_;
};

Certificados* CyrusTest::certs_ = nullptr;
ServidorImap* CyrusTest::dovecot_ = nullptr;
ServidorCyrus* CyrusTest::cyrus_ = nullptr;

// Every file of a folder by its path inside it, with its bytes.
std::map<QString, QByteArray> ficheros(const QString& carpeta) {
  std::map<QString, QByteArray> r;
  for (QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile f(it.next());
    f.open(QIODevice::ReadOnly);
    r[QDir(carpeta).relativeFilePath(f.fileName())] = f.readAll();
  }
  return r;
}

struct Ejecucion {
  int salida = -1;
  QString stdout_, stderr_;
  std::map<QString, QByteArray> escritos;
};

// telvio-informe --buzon as the teacher runs it, her own file naming the server.
Ejecucion ejecutaInforme(const AjustesBuzon& a) {
  QTemporaryDir salida;
  CarpetasAjustes carpetas;
  QString password = QString::fromStdString(a.password);
  password.replace('"', "\\\"");
  carpetas.escribeUsuario(
      QString("[buzon]\nHost=%1\nPort=%2\nUsername=%3\nPassword=\"%4\"\nCaFile=%5\n")
          .arg(QString::fromStdString(a.host))
          .arg(a.puerto)
          .arg(QString::fromStdString(a.usuario), password, QString::fromStdString(a.ficheroCa))
          .toUtf8());
  carpetas.permisosUsuario(0600);
  QProcess p;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // No cache between the two servers' runs: each reads its mailbox whole.
  entorno.insert("XDG_CACHE_HOME", salida.filePath("cache"));
  p.setProcessEnvironment(entorno);
  p.start(TELVIO_INFORME, {"--buzon", salida.filePath("informe")});
  Ejecucion e;
  if (!p.waitForFinished(60000)) return e;
  e.salida = p.exitCode();
  e.stdout_ = QString::fromUtf8(p.readAllStandardOutput()).replace(salida.path(), "SALIDA");
  e.stderr_ = QString::fromUtf8(p.readAllStandardError());
  e.escritos = ficheros(salida.filePath("informe"));
  return e;
}

TEST_F(CyrusTest, TelvioInformeWritesTheSameReportFromDovecotAndFromCyrus) {
  const Ejecucion deDovecot = ejecutaInforme(ajustes(dovecot_->puerto()));
  const Ejecucion deCyrus = ejecutaInforme(ajustes(cyrus_->puerto()));
  ASSERT_EQ(deDovecot.salida, 0) << deDovecot.stderr_.toStdString();
  ASSERT_EQ(deCyrus.salida, 0) << deCyrus.stderr_.toStdString();

  // What Dovecot gives is the report as it has always been; Cyrus must give it too.
  EXPECT_EQ(deDovecot.stdout_.toStdString(),
            "8 correos leídos: 5 de resultados, 1 de otro asunto (no se usa) y 2 que no se pudieron leer.\n"
            "Informe: SALIDA/informe/index.html\n");
  EXPECT_EQ(deCyrus.stdout_, deDovecot.stdout_);
  EXPECT_EQ(deCyrus.stderr_, deDovecot.stderr_) << "the unreadable mails, named by folder and UID alike";
  std::vector<QString> nombres;
  for (const auto& [nombre, bytes] : deDovecot.escritos) nombres.push_back(nombre);
  EXPECT_EQ(nombres, (std::vector<QString>{"index.html", "palabras1/informe.csv", "palabras1/informe.html",
                                           "palabras1/informe.xlsx", "sufijos/informe.csv",
                                           "sufijos/informe.html", "sufijos/informe.xlsx"}));
  ASSERT_EQ(deCyrus.escritos.size(), deDovecot.escritos.size());
  for (const auto& [nombre, bytes] : deDovecot.escritos) {
    SCOPED_TRACE(nombre.toStdString());
    ASSERT_TRUE(deCyrus.escritos.count(nombre));
    // A workbook carries the moment it was written; its sheets are the table's.
    if (nombre.endsWith(".xlsx")) continue;
    EXPECT_TRUE(deCyrus.escritos.at(nombre) == bytes) << "differs from Dovecot's";
  }
  const QString tabla = QString::fromUtf8(deCyrus.escritos.at("palabras1/informe.csv"));
  EXPECT_TRUE(tabla.contains("Ana Ruiz;6º B;62;38;")) << tabla.toStdString();
  EXPECT_TRUE(tabla.contains("Luis;6º B;100;0;")) << tabla.toStdString();
  EXPECT_TRUE(tabla.contains("Eva;6º B;50;50;")) << tabla.toStdString();

  for (const QString& f : cyrus_->flags()) EXPECT_FALSE(f.contains("\\Seen")) << "no mail marked as read";
}

// The report of every word file of a mailbox, as written, in one text.
std::string informeCompleto(const Informe& informe) {
  std::string s = indiceInforme(informe, {});
  for (const std::string& f : informe.ficheros()) {
    const InformeFichero i = informe.calcula(f);
    s += paginaInforme(i) + tablaInforme(i);
  }
  return s;
}

struct Lectura {
  std::size_t total = 0, saltados = 0, descargados = 0;
  std::string resumen, informe;
  std::vector<std::string> descartados;  // subject, reason and where, of each mail left out
};

Lectura lee(const AjustesBuzon& a, const std::string& carpetaCache = {}) {
  BuzonImap buzon(a, nullptr, carpetaCache);
  Informe informe;
  EXPECT_TRUE(leeFuente(buzon, informe));
  Lectura l;
  l.total = buzon.total();
  l.saltados = buzon.saltados();
  l.descargados = buzon.descargados();
  l.resumen = resumenLectura(informe);
  l.informe = informeCompleto(informe);
  for (const CorreoDescartado& d : informe.defectuosos())
    l.descartados.push_back(d.asunto + " | " + d.motivo + " | " + d.origen);
  return l;
}

// The report computed from each folder, with and without a cache: the same
// from both servers, the class folder fetched in two requests side by side.
TEST_F(CyrusTest, TheSameReportFromEachFolderOfBothServers) {
  struct Caso {
    const char* carpeta;
    std::size_t total, saltados;  // found by the search, left out by it
    std::string resumen;
  };
  const Caso casos[] = {
      {"INBOX", 7, 1,
       "8 correos leídos: 5 de resultados, 1 de otro asunto (no se usa) y 2 que no se pudieron leer."},
      {kCarpetaClase, kCorreosClase, 0,
       "60 correos leídos: 60 de resultados, 0 de otros asuntos (no se usan) y 0 que no se pudieron leer."},
      // The reply, the capitals and the two blanks are found by both servers and are not results mails.
      {kCarpetaAsuntos, 6, 0,
       "6 correos leídos: 3 de resultados, 3 de otros asuntos (no se usan) y 0 que no se pudieron leer."},
  };
  for (const Caso& c : casos) {
    for (bool conCache : {false, true}) {
      SCOPED_TRACE(std::string(c.carpeta) + (conCache ? ", con caché" : ", sin caché"));
      QTemporaryDir cacheDovecot, cacheCyrus;
      const Lectura d =
          lee(ajustes(dovecot_->puerto(), c.carpeta), conCache ? cacheDovecot.path().toStdString() : "");
      const Lectura y =
          lee(ajustes(cyrus_->puerto(), c.carpeta), conCache ? cacheCyrus.path().toStdString() : "");
      EXPECT_EQ(d.total, c.total);
      EXPECT_EQ(d.saltados, c.saltados);
      EXPECT_EQ(y.total, d.total);
      EXPECT_EQ(y.saltados, d.saltados);
      EXPECT_EQ(y.descargados, c.total);
      EXPECT_EQ(d.resumen, c.resumen);
      EXPECT_EQ(y.resumen, d.resumen);
      EXPECT_EQ(y.descartados, d.descartados);
      EXPECT_TRUE(y.informe == d.informe) << "the report from Cyrus differs from Dovecot's";
    }
  }
}

// A wrong password: refused by both, explained to the teacher alike.
TEST_F(CyrusTest, AWrongPasswordIsExplainedAlike) {
  CarpetasAjustes carpetas;
  std::map<std::string, std::string> errores;
  for (const auto& [servidor, puerto] :
       {std::pair<std::string, int>{"Dovecot", dovecot_->puerto()}, {"Cyrus", cyrus_->puerto()}}) {
    AjustesBuzon a = ajustes(puerto);
    a.password = "otra-clave";
    try {
      BuzonImap buzon(a);
      ADD_FAILURE() << servidor << " let a wrong password in";
    } catch (const std::runtime_error& e) {
      errores[servidor] = e.what();
    }
  }
  EXPECT_TRUE(errores["Dovecot"].starts_with(
      "No se pudo leer el buzón: el servidor no ha aceptado el usuario o la contraseña de la cuenta de "
      "correo. Revise los ajustes Username y Password en la sección [buzon] del archivo " +
      carpetas.fichUsuario().toStdString() + "."))
      << errores["Dovecot"];
  EXPECT_EQ(errores["Cyrus"], errores["Dovecot"]);
}

// A later run against Cyrus fetches only what is new, and its report is the
// report without a cache.
TEST_F(CyrusTest, CacheMakesALaterRunOnCyrusFetchOnlyNewMail) {
  constexpr const char* kCarpeta = "Cache";
  cyrus_->creaCarpeta(kCarpeta);
  cyrus_->anade(correosBandeja(), kCarpeta);
  const AjustesBuzon a = ajustes(cyrus_->puerto(), kCarpeta);
  QTemporaryDir cache;
  const Lectura sinCache = lee(a);
  const Lectura primera = lee(a, cache.path().toStdString());
  EXPECT_EQ(primera.descargados, 7u) << "the staff meeting is left out by the search";
  EXPECT_EQ(primera.informe, sinCache.informe);

  const Lectura nadaNuevo = lee(a, cache.path().toStdString());
  EXPECT_EQ(nadaNuevo.descargados, 0u);
  EXPECT_EQ(nadaNuevo.informe, sinCache.informe);
  EXPECT_EQ(nadaNuevo.descartados, sinCache.descartados);

  cyrus_->anade({correoResultados(ejercicioDe("Luis", "6\xBA B", 4, 6), "sufijos.txt",
                                  "Thu, 17 Dec 2026 12:00:00 +0100")},
                kCarpeta);
  const Lectura unoNuevo = lee(a, cache.path().toStdString());
  EXPECT_EQ(unoNuevo.descargados, 1u);
  const Lectura todo = lee(a);
  EXPECT_EQ(unoNuevo.informe, todo.informe);
  EXPECT_EQ(unoNuevo.resumen, todo.resumen);
  EXPECT_NE(unoNuevo.informe, sinCache.informe) << "the new mail is in the report";
  for (const QString& f : cyrus_->flags(kCarpeta)) EXPECT_FALSE(f.contains("\\Seen"));
}

// A folder the teacher names as her mail program shows it, with a letter
// outside ASCII: IMAP names it in modified UTF-7 on the wire ("Ex&AOE-menes").
TEST_F(CyrusTest, AFolderWithAnAccentIsReadFromBothServers) {
  const QString enImap = "Ex&AOE-menes";
  dovecot_->creaCarpeta(enImap);
  cyrus_->creaCarpeta(enImap);
  int n = 0;
  for (const std::string& c : correosBandeja())
    dovecot_->entrega(c, QString("1765794%1.M1.equipo").arg(100 + ++n), enImap);
  cyrus_->anade(correosBandeja(), enImap);
  const Lectura d = lee(ajustes(dovecot_->puerto(), "Ex\xC3\xA1menes"));
  const Lectura y = lee(ajustes(cyrus_->puerto(), "Ex\xC3\xA1menes"));
  EXPECT_EQ(d.resumen, lee(ajustes(dovecot_->puerto())).resumen) << "the inbox's mails";
  EXPECT_EQ(y.resumen, d.resumen);
  EXPECT_EQ(y.descartados, d.descartados);
  EXPECT_TRUE(y.informe == d.informe);
}

}  // namespace
}  // namespace telvio

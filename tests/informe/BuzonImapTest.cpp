// The teacher's mailbox over IMAPS, against a real Dovecot whose Maildir holds
// results mails that the program itself sent through a real SMTPS server.
#include "BuzonImap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <set>

#include "AjustesPrueba.h"
#include "InformeEscritorio.h"

#include "ClienteSmtps.h"
#include "CorreosPrueba.h"
#include "Informe.h"
#include "PaginaInforme.h"
#include "TablaInforme.h"
#include "ServidorImap.h"
#include "CacheBuzon.h"
#include <QDir>
#include <QTemporaryDir>
#include "ServidorPrueba.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kUsuario = "profesora";
// The same bytes go to the server and into the client's settings, so each login here also tests a
// password outside ASCII. The letter after `\xB3` must not be a hexadecimal digit, because a hex
// escape takes in as many digits as follow it.
constexpr const char* kPassword = "Cl4ve-del-buz\xC3\xB3n";  // UTF-8, as the INI file gives it
// A folder apart from INBOX, so its mails stay out of the counts that the INBOX tests expect.
constexpr const char* kCarpetaClase = "Clase6B";
// Four requests' worth (25, 50, 100, then the rest), two of them in flight at
// a time, which the server may answer side by side.
constexpr int kCorreosClase = 200;

// Base of three suites: its own tests, FalloBuzonTest and EscritorioTest. googletest runs the
// inherited SetUpTestSuite and TearDownTestSuite once for each of them, so each starts with a new
// server and the same mails. Within a suite the mailbox is shared: a test that delivers mail must
// use a folder of its own or it changes the counts of the others.
class BuzonImapTest : public ::testing::Test {
 protected:
  // Leaves six mails in INBOX: four results mails, a staff meeting and a broken results mail. The
  // search by subject finds five of them and skips one; those are the totals the tests below
  // check. The certificates come first because both servers are started with them.
  static void SetUpTestSuite() {
    certs_ = new Certificados;
    imap_ = new ServidorImap(certs_->cert(), certs_->clave(), kUsuario, kPassword);
    // Needed just long enough to receive the four mails; it ends with this function, while the
    // IMAP server lives on for the suite.
    ServidorSmtp smtp(certs_->cert(), certs_->clave(), "envios", "clave-envios");

    // Three pupils send; Luis twice, better the second time; Eva's school
    // sends the plain one-part message.
    auto envia = [&](const Ejercicio& e, bool detalle) {
      // Settings are built anew for each mail because `detalle`, which decides whether the answers
      // go as an attachment, changes between pupils.
      AjustesCorreo a;
      a.host = "localhost";
      a.puerto = smtp.puerto();
      a.usuario = "envios";
      a.password = "clave-envios";
      a.remitente = "telvio@colegio.example";
      a.destinatarios = {"profesora@colegio.example"};
      a.ficheroCa = certs_->ca().toStdString();
      a.detalle = detalle;
      ClienteSmtps cliente([a] { return a; });
      cliente.conecta();
      // The text line gives 50 for everybody, whatever the exercise holds. A report that shows 62
      // or 100 must therefore have used the attachment, and one that shows 50 the text line.
      const std::string cuerpo =
          lineaResultados(e.NombreAlumno, e.CursoAlumno, resumenResultados("palabras1.txt", 50, 50)) + "\r\n";
      cliente.envia(MensajeCorreo{std::string(kPrefijoAsunto), cuerpo, e, "palabras1.txt"});
      cliente.desconecta();
    };
    // With 4 as third argument an exercise has 8 answers, and the fourth says how many are right:
    // Ana 5 of 8, Luis 2 of 8 and later 8 of 8. Eva also has 8 of 8, but without detail her report
    // can show just the 50 of the text line. `\xBA` is º in Latin-1; the report is expected to
    // give it back in UTF-8.
    envia(ejercicioDe("Ana", "6\xBA B", 4, 5), true);
    envia(ejercicioDe("Luis", "6\xBA B", 4, 2), true);
    envia(ejercicioDe("Luis", "6\xBA B", 4, 8), true);
    envia(ejercicioDe("Eva", "6\xBA B", 4, 8), false);
    const auto recibidos = smtp.registro().mensajes;
    // Both `%1` take the same number, so the first file is 1765791010.M10.equipo and the next
    // 1765791011.M11.equipo. Each Maildir file needs a name of its own.
    for (int i = 0; i < recibidos.size(); ++i)
      imap_->entrega(recibidos[i].datos.toStdString(), QString("17657910%1.M%1.equipo").arg(10 + i));
    // Its subject is not that of a results mail, so the reader counts it as skipped without
    // fetching it for the report.
    imap_->entrega(
        "Subject: Claustro del jueves\r\nDate: Tue, 15 Dec 2026 08:00:00 +0100\r\n\r\nA las cinco.\r\n",
        "1765791000.M0.equipo");
    // The subject matches, so the search finds it, but the body has no results line: it counts in
    // the total and ends up among the defective mails.
    imap_->entrega("Subject: Ejercicios de morfemas 15/12/26\r\n\r\nAna sin coma\r\n",
                   "1765791099.M9.equipo");

    imap_->creaCarpeta(kCarpetaClase);
    // Each copy a mail of its own: the same Message-ID twice would count once.
    for (int i = 0; i < kCorreosClase; ++i) {
      // Every copy starts from Ana's mail, so the folder's report has one pupil with 200 sendings.
      std::string copia = recibidos[0].datos.toStdString();
      const auto id = copia.find("Message-ID: <");
      // 13 is the length of `Message-ID: <`, so the addition falls just inside the angle bracket:
      // `<abc` becomes `<copia0.abc`, then `<copia1.abc`.
      if (id != std::string::npos) copia.insert(id + 13, "copia" + std::to_string(i) + ".");
      imap_->entrega(copia, QString("17657920%1.M%1.equipo").arg(10 + i), kCarpetaClase);
    }
  }
  static void TearDownTestSuite() {
    // The reverse of the order of creation: the server goes before the certificates it was started
    // with. The pointers are set again by the next suite's SetUpTestSuite before a test uses them.
    delete imap_;
    delete certs_;
  }

  // Settings that work against the shared server. Tests take a copy and change the one field they
  // are about. `carpeta` keeps its default, which the first test sees as INBOX.
  AjustesBuzon ajustes() const {
    AjustesBuzon a;
    a.host = "localhost";
    a.puerto = imap_->puerto();
    a.usuario = kUsuario;
    a.password = kPassword;
    a.ficheroCa = certs_->ca().toStdString();
    a.msConexion = 2000;
    a.msEspera = 5000;
    return a;
  }

  static Certificados* certs_;
  static ServidorImap* imap_;
};

Certificados* BuzonImapTest::certs_ = nullptr;
ServidorImap* BuzonImapTest::imap_ = nullptr;

TEST_F(BuzonImapTest, ReadsTheClassWithoutChangingTheMailbox) {
  // The second pass opens a new connection and must find exactly what the first found, which would
  // not hold if reading altered what the search returns.
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez == 1 ? "first reading" : "second reading: the same");
    BuzonImap buzon(ajustes());
    // Both counts are known once the constructor returns, before any mail is handed to the report.
    EXPECT_EQ(buzon.total(), 5u) << "the four results mails and the broken one";
    EXPECT_EQ(buzon.saltados(), 1u) << "the staff meeting";
    Informe informe;
    std::size_t ultimo = 0;
    // The callback gets the mail's number and the total. The total stays at 5 throughout, since
    // skipped mails are not part of the progress.
    ASSERT_TRUE(leeFuente(buzon, informe, [&](std::size_t n, std::size_t total) {
      EXPECT_EQ(total, 5u);
      ultimo = n;
      return true;
    }));
    EXPECT_EQ(ultimo, 5u);
    // Five mails fetched plus the one skipped: `leeFuente` also carries the skipped count into the
    // report, where it appears as `otros`.
    EXPECT_EQ(informe.leidos(), 6);
    EXPECT_EQ(informe.otros(), 1);
    ASSERT_EQ(informe.defectuosos().size(), 1u);
    EXPECT_EQ(informe.defectuosos()[0].asunto, "Ejercicios de morfemas 15/12/26");
    // The server assigns the UID, so the pattern accepts any number, while folder, user and host
    // must be exact. This is what lets the teacher find the mail.
    const QRegularExpression donde(QString("^el correo con UID [0-9]+ de la carpeta INBOX \\(buzón de ") +
                                   kUsuario + " en localhost\\)$");
    EXPECT_TRUE(donde.match(QString::fromStdString(informe.defectuosos()[0].origen)).hasMatch())
        << informe.defectuosos()[0].origen;

    // The pupils come in alphabetical order, not in order of arrival: Eva's mail was the last one
    // sent but stands before Luis. The indexes below depend on it.
    const InformeFichero f = informe.calcula("palabras1.txt");
    ASSERT_EQ(f.alumnos.size(), 3u);
    EXPECT_EQ(f.alumnos[0].alumno, "Ana");
    EXPECT_EQ(f.alumnos[0].grupo, "6º B");
    EXPECT_EQ(f.alumnos[0].pa, 62) << "5 of 8 from the attachment, 62.5 to even";
    EXPECT_EQ(f.alumnos[1].alumno, "Eva");
    EXPECT_EQ(f.alumnos[1].pa, 50) << "no attachment: the text line's figure";
    EXPECT_EQ(textoCategoriaDebil(f.alumnos[1]), "—");
    EXPECT_EQ(f.alumnos[2].alumno, "Luis");
    EXPECT_EQ(f.alumnos[2].envios, 2);
    EXPECT_EQ(f.alumnos[2].pa, 100) << "the later of Luis's two mails counts";
    EXPECT_EQ(f.sinDetalle, 1);
  }
  // Checked after both readings, so a `\Seen` flag set by either of them would show.
  for (const QString& flags : imap_->flags()) EXPECT_EQ(flags.toStdString(), "") << "no mail marked as read";
}

TEST_F(BuzonImapTest, AnotherFolderAndMoreMailsThanOneRequest) {
  AjustesBuzon a = ajustes();
  a.carpeta = kCarpetaClase;
  QTemporaryDir cache;
  // Without a cache, with an empty one (read on a second thread) and with a full one.
  for (const std::string& carpetaCache :
       {std::string(), cache.path().toStdString(), cache.path().toStdString()}) {
    SCOPED_TRACE(carpetaCache.empty() ? "sin caché" : "con caché");
    // The second argument is the cancel flag, null here because nobody cancels; an empty third
    // argument means no cache.
    BuzonImap buzon(a, nullptr, carpetaCache);
    EXPECT_EQ(buzon.total(), static_cast<std::size_t>(kCorreosClase));
    Informe informe;
    ASSERT_TRUE(leeFuente(buzon, informe));
    EXPECT_EQ(informe.deResultados(), kCorreosClase);
    const InformeFichero f = informe.calcula("palabras1.txt");
    ASSERT_EQ(f.alumnos.size(), 1u);
    EXPECT_EQ(f.alumnos[0].envios, kCorreosClase);
  }
  for (const QString& flags : imap_->flags(kCarpetaClase)) EXPECT_EQ(flags.toStdString(), "");
}

// The report of every word file of a mailbox, as written, in one text.
std::string informeCompleto(const Informe& informe) {
  // Index, then page and table of each word file, joined so that two readings can be compared with
  // a single equality. A difference in any figure, name or order shows up.
  std::string s = indiceInforme(informe, {});
  for (const std::string& f : informe.ficheros()) {
    const InformeFichero i = informe.calcula(f);
    s += paginaInforme(i) + tablaInforme(i);
  }
  return s;
}

// With a cache a later run fetches only what is new, and its report is byte
// for byte the report without one; a damaged cache starts over.
TEST_F(BuzonImapTest, CacheMakesALaterRunFetchOnlyNewMail) {
  // A folder of its own, since this test goes on delivering mail halfway through.
  constexpr const char* kCarpeta = "Cache";
  imap_->creaCarpeta(kCarpeta);
  int numero = 0;
  auto entrega = [&](const std::string& correo) {
    ++numero;
    imap_->entrega(correo, QString("17657930%1.M%1.equipo").arg(10 + numero), kCarpeta);
  };
  // The mix tries what could differ between fresh and stored mail: one name written with other
  // capitals and spacing, a broken mail, one with another subject, and the same mail delivered
  // twice. The repeated mail has two UIDs and is fetched twice, hence 5 downloads: two from Ana,
  // the broken one and two from Eva.
  entrega(correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  entrega(correoResultados(ejercicioDe("ana  ruiz", "1A", 4, 7), "f.txt", "Tue, 15 Dec 2026 10:00:00 +0100"));
  entrega("Subject: Ejercicios de morfemas 15/12/26\r\n\r\nAna sin coma\r\n");
  entrega("Subject: Claustro\r\n\r\nA las cinco.\r\n");
  const std::string repetido =
      correoResultados(ejercicioDe("Eva", "1B", 4, 2), "g.txt", "Tue, 15 Dec 2026 11:00:00 +0100");
  entrega(repetido);
  entrega(repetido);

  AjustesBuzon a = ajustes();
  a.carpeta = kCarpeta;
  QTemporaryDir cache;
  struct Lectura {
    std::string informe;
    std::size_t descargados;
  };
  // Each call builds a new BuzonImap, so the cache folder is the one thing a run can take over
  // from an earlier one.
  auto lee = [&](bool conCache) {
    BuzonImap buzon(a, nullptr, conCache ? cache.path().toStdString() : std::string());
    Informe informe;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a lambda that returns a Lectura.
    EXPECT_TRUE(leeFuente(buzon, informe));
    return Lectura{informeCompleto(informe), buzon.descargados()};
  };
  // The yardstick for the cached runs. It leaves no cache file in the folder, as the count of one
  // file further down confirms.
  const Lectura sinCache = lee(false);
  EXPECT_EQ(sinCache.descargados, 5u) << "the other-subject mail is left out by the search";
  const Lectura primera = lee(true);
  EXPECT_EQ(primera.descargados, 5u);
  EXPECT_EQ(primera.informe, sinCache.informe);
  // One mailbox and folder give one file. The assertion is fatal because the next line takes the
  // first entry.
  const QStringList ficheros = QDir(cache.path()).entryList({"buzon-*.cache"});
  ASSERT_EQ(ficheros.size(), 1);
  const QString ruta = cache.filePath(ficheros[0]);
  EXPECT_EQ(QFile::permissions(ruta) &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFileDevice::Permissions())
      << "readable by the teacher alone";
  QFile contenido(ruta);
  ASSERT_TRUE(contenido.open(QIODevice::ReadOnly));
  // The mails with an attachment are MIME and carry this header, so its presence would mean that
  // raw mail had been stored.
  EXPECT_FALSE(contenido.readAll().contains("Content-Type")) << "what the report needs, not the mails";
  contenido.close();

  const Lectura nadaNuevo = lee(true);
  EXPECT_EQ(nadaNuevo.descargados, 0u);
  EXPECT_EQ(nadaNuevo.informe, sinCache.informe);

  // The mailbox now holds six results mails, five of them in the cache, so one is fetched. The
  // comparison needs a new reading without cache, because `sinCache` describes the mailbox before
  // Luis's mail.
  entrega(correoResultados(ejercicioDe("Luis", "1A", 4, 8), "f.txt", "Tue, 15 Dec 2026 12:00:00 +0100"));
  const Lectura unoNuevo = lee(true);
  EXPECT_EQ(unoNuevo.descargados, 1u);
  EXPECT_EQ(unoNuevo.informe, lee(false).informe);

  // Damaged in three ways: cut short, one byte changed, rubbish.
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Taken after the sixth mail was stored, and kept in memory so that each kind of damage starts
  // from the same good content.
  const QByteArray bueno = f.readAll();
  f.close();
  QByteArray cambiado = bueno;
  // Flips the lowest bit of the middle byte. The length stays the same, so this damage can be
  // noticed only from the content.
  cambiado[cambiado.size() / 2] = static_cast<char>(cambiado[cambiado.size() / 2] ^ 1);
  for (const QByteArray& malo : {bueno.left(bueno.size() / 2), cambiado, QByteArray("\x01\x02 nada")}) {
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(malo);
    // Closed before reading, so that the damaged bytes are on disk when the new BuzonImap opens
    // the file.
    f.close();
    const Lectura trasDano = lee(true);
    // A damaged file counts for nothing, not even the part that might still be read: all six mails
    // are fetched again, and the teacher gets the same report with no error.
    EXPECT_EQ(trasDano.descargados, 6u);
    EXPECT_EQ(trasDano.informe, unoNuevo.informe);
  }
}

// The cache goes under XDG_CACHE_HOME when it names a folder from the root,
// otherwise under ~/.cache.
TEST(CacheBuzon, FolderOfTheUsersCache) {
  // A null first value stands for an unset variable. The relative `cache` falls back to the home
  // folder like the unset one, whereas an absolute path is used with `telvio` added to it.
  const std::pair<const char*, std::string> casos[] = {
      {"/var/cache/profesora", "/var/cache/profesora/telvio"},
      {nullptr, "/home/profesora/.cache/telvio"},
      {"", "/home/profesora/.cache/telvio"},
      {"cache", "/home/profesora/.cache/telvio"},
  };
  for (const auto& [cache, carpeta] : casos) {
    SCOPED_TRACE(cache ? cache : "(unset)");
    VariablesEntorno entorno;
    entorno.pon("HOME", "/home/profesora");
    entorno.pon("XDG_CACHE_HOME", cache);
    EXPECT_EQ(carpetaCacheUsuario(), carpeta);
  }
}

// A cache of another UIDVALIDITY, mailbox or program is no cache.
TEST(CacheBuzon, KeptOnlyForItsMailboxAndUidValidity) {
  QTemporaryDir d;
  CacheBuzon c(d.path().toStdString(), "imap.colegio.example", 993, "profesora", "INBOX");
  // Loading comes first even with nothing on disk: it gives the cache the UIDVALIDITY, 7, under
  // which the entries below are saved.
  c.carga(7);
  CorreoInterpretado correo = interpretaCorreo(
      correoResultados(ejercicioDe("Ana", "1A", 2, 3), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  ASSERT_EQ(correo.tipo, TipoCorreo::Resultados);
  c.anade(41, correo);
  // Defective mails are stored too; otherwise each run would have to fetch them again to list
  // them.
  CorreoInterpretado roto;
  roto.tipo = TipoCorreo::Defectuoso;
  roto.asunto = "Ejercicios de morfemas x";
  roto.error = "no tiene la línea de resultados";
  roto.remitente = "Ana Ruiz <ana@colegio.example>";
  roto.fecha = "15/12/2026 09:00";
  c.anade(42, roto);
  // Entries reach the disk here; `misma`, a separate object on the same folder, could not see them
  // before.
  c.guarda();

  CacheBuzon misma(d.path().toStdString(), "imap.colegio.example", 993, "profesora", "INBOX");
  // `carga` returns how many entries it accepted: UIDs 41 and 42.
  ASSERT_EQ(misma.carga(7), 2u);
  const CorreoInterpretado* leido = misma.busca(41);
  // Fatal, because the pointer is followed in the next lines.
  ASSERT_NE(leido, nullptr);
  EXPECT_EQ(leido->envio.alumno, "Ana");
  // The exercise was made with 2, which gives 4 rows, the same two to one as the 8 answers of the
  // exercises made with 4.
  EXPECT_EQ(leido->envio.filas.size(), 4u);
  EXPECT_EQ(leido->envio.filas[2].esperada, correo.envio.filas[2].esperada);
  EXPECT_EQ(leido->envio.idMensaje, correo.envio.idMensaje);
  EXPECT_EQ(misma.busca(42)->error, "no tiene la línea de resultados");
  EXPECT_EQ(misma.busca(42)->remitente, roto.remitente) << "the teacher can still find it";
  EXPECT_EQ(misma.busca(42)->fecha, roto.fecha);
  // Compares the whole serialized text, so a field that is not checked above would also show if it
  // were lost or changed.
  EXPECT_EQ(misma.texto(), c.texto()) << "read back whole";

  // IMAP guarantees a UID only under its UIDVALIDITY. Once that changes, 41 may be another mail,
  // and using the stored entry would credit a pupil with someone else's results.
  EXPECT_EQ(CacheBuzon(d.path().toStdString(), "imap.colegio.example", 993, "profesora", "INBOX").carga(8),
            0u)
      << "another UIDVALIDITY";
  EXPECT_EQ(CacheBuzon(d.path().toStdString(), "imap.colegio.example", 993, "profesora", "Clase").carga(7),
            0u)
      << "another folder";
}

struct CasoFallo {
  const char* nombre;
  // Receives settings that work and spoils one thing, so the error can come from nothing else. The
  // certificates are passed for the case that needs a CA which did not sign the server's.
  std::function<void(AjustesBuzon&, const Certificados&)> cambia;
  const char* esperado;  // %u stands for the teacher's own settings file
};
// googletest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const CasoFallo& c, std::ostream* os) { *os << c.nombre; }

// The teacher reads these: never the pupil's advice, the sending words or "tú".
void compruebaQueHablaDeUsted(const std::string& error) {
  // The search distinguishes capitals, hence both `revisa ` and `Revisa `. The formal `Revise` and
  // `Compruebe` are not matched.
  for (const char* tu : {"pide a tu profesor", "enviado", "Comprueba ", "Inténtalo", "revisa ", "Revisa "}) {
    EXPECT_EQ(error.find(tu), std::string::npos) << "«" << tu << "» in: " << error;
  }
}

// BuzonImapTest already derives from `testing::Test`, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FalloBuzonTest : public BuzonImapTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(FalloBuzonTest, StopsWithTheReason) {
  // Set up before the mailbox is opened, because the error names the user's settings file and the
  // expected text takes the path from here.
  CarpetasAjustes carpetas;
  std::string esperado = GetParam().esperado;
  if (const auto i = esperado.find("%u"); i != std::string::npos) {
    esperado.replace(i, 2, carpetas.fichUsuario().toStdString());
  }
  AjustesBuzon a = ajustes();
  GetParam().cambia(a, *certs_);
  // Chosen by the case's name: renaming `Cancelled` would leave the flag false, and the mailbox
  // would be read. The flag is already set when the constructor starts, and it must outlive
  // `buzon`, which gets its address.
  std::atomic<bool> cancelado{std::string(GetParam().nombre) == "Cancelled"};
  try {
    // The constructor connects, logs in and opens the folder, so each of these failures is thrown
    // here, before any report exists.
    BuzonImap buzon(a, &cancelado);
    ADD_FAILURE() << "the mailbox was read";
  } catch (const std::runtime_error& e) {
    const std::string error = e.what();
    EXPECT_NE(error.find(esperado), std::string::npos) << error;
    // `a` has already been changed, so in WrongPassword the text searched for is the rejected
    // `otra-clave`, the one that was really sent.
    EXPECT_EQ(error.find(a.password), std::string::npos) << "the password never shows: " << error;
    compruebaQueHablaDeUsted(error);
  }
}

// Names become part of the test names, so they must be unique and made of letters, digits or
// underscores. `nadie.invalid` cannot exist, since that top-level domain is reserved, and clearing
// `ficheroCa` leaves the system's store, which does not know the test CA.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalloBuzonTest,
    ::testing::Values(
        CasoFallo{
            "WrongPassword", [](AjustesBuzon& a, const Certificados&) { a.password = "otra-clave"; },
            "No se pudo leer el buzón: el servidor no ha aceptado el usuario o la contraseña de la cuenta "
            "de correo. Revise los ajustes Username y Password en la sección [buzon] del archivo %u."},
        CasoFallo{"UntrustedCertificate",
                  [](AjustesBuzon& a, const Certificados& c) { a.ficheroCa = c.otraCa().toStdString(); },
                  "no es de confianza, así que no se ha leído ningún correo. Revise el servidor y el ajuste "
                  "CaFile en la sección [buzon] del archivo %u."},
        CasoFallo{"CaNotInTheSystemStore", [](AjustesBuzon& a, const Certificados&) { a.ficheroCa.clear(); },
                  "no es de confianza, así que no se ha leído ningún correo. Revise el servidor y el ajuste "
                  "CaFile en la sección [buzon] del archivo %u."},
        CasoFallo{"UnknownHost", [](AjustesBuzon& a, const Certificados&) { a.host = "nadie.invalid"; },
                  "no se encuentra el servidor nadie.invalid. Compruebe que el ordenador tiene conexión a "
                  "internet; si la tiene, revise el ajuste Host en la sección [buzon] del archivo %u."},
        CasoFallo{
            "RefusedPort", [](AjustesBuzon& a, const Certificados&) { a.puerto = puertoLibre(); },
            "Inténtelo de nuevo dentro de un rato; si vuelve a pasar, revise los ajustes Host y Port en "
            "la sección [buzon] del archivo %u."},
        CasoFallo{"MissingFolder", [](AjustesBuzon& a, const Certificados&) { a.carpeta = "NoExiste"; },
                  "no se puede abrir la carpeta NoExiste"},
        CasoFallo{"Cancelled", [](AjustesBuzon&, const Certificados&) {}, "Lectura cancelada."}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Records what the browser would have been asked to open.
class Navegador : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> abiertas;
 public slots:
  // Qt calls it by the name given to `setUrlHandler`, so it has to stay a slot that takes one
  // QUrl; the compiler would not notice a rename.
  void abre(const QUrl& url) { abiertas << url; }
};

// The desktop entry: HOME and the settings in temporary folders, the browser
// replaced, the progress window watched while it reads.
class EscritorioTest : public BuzonImapTest {
 protected:
  // HOME points to a temporary folder before anything runs, so the report and the cache land
  // there. XDG_CACHE_HOME is removed because an absolute path in it would win over HOME.
  EscritorioTest() {
    casaAntes_ = qgetenv("HOME");
    cacheAntes_ = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", casa_.path().toUtf8());
    qunsetenv("XDG_CACHE_HOME");
    QDesktopServices::setUrlHandler("file", &navegador_, "abre");
  }
  ~EscritorioTest() override {
    // The handler is removed while `navegador_` still exists: members are destroyed after this
    // body.
    QDesktopServices::unsetUrlHandler("file");
    qputenv("HOME", casaAntes_);
    // `qgetenv` gives a null array for an unset variable, which tells it apart from one set to
    // nothing, so each state is put back as it was.
    if (cacheAntes_.isNull())
      qunsetenv("XDG_CACHE_HOME");
    else
      qputenv("XDG_CACHE_HOME", cacheAntes_);
  }

  void escribeBuzon(const AjustesBuzon& a) {
    // The last three values go in a single `arg` call, so a percent sign in one of them is not
    // taken for the place of another. The password is quoted, as in the teacher's own file.
    ajustes_.escribeUsuario(QString("[buzon]\nHost=%1\nPort=%2\nUsername=%3\nPassword=\"%4\"\nCaFile=%5\n")
                                .arg(QString::fromStdString(a.host))
                                .arg(a.puerto)
                                .arg(QString::fromStdString(a.usuario), QString::fromStdString(a.password),
                                     QString::fromStdString(a.ficheroCa))
                                .toUtf8());
    // The file holds a password, and the program tells the teacher that she alone should be able
    // to read it.
    ajustes_.permisosUsuario(0600);
  }

  // Every label the progress window showed, and a press of Cancelar on the
  // first one that `cancelaEn` accepts.
  ResultadoEscritorio ejecuta(std::function<bool(const QString&)> cancelaEn = {}) {
    // `informeDelBuzon` does not return until the reading is over, so the dialog can be watched
    // only from a timer that fires in the event loop running meanwhile.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      // Null when no modal window is open or when it is of another kind; that tick is then
      // skipped.
      auto* d = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      etiquetas_.insert(d->labelText());
      titulo_ = d->windowTitle();
      if (cancelaEn && cancelaEn(d->labelText())) {
        if (auto* b = d->findChild<QPushButton*>()) b->click();
        // The press changes the label at once; the dialog may be gone before the next look.
        etiquetas_.insert(d->labelText());
        // Emptied so that Cancelar is pressed once, even if a later label would also be accepted.
        cancelaEn = {};
      }
    });
    vigia.start(1);
    return informeDelBuzon();
  }

  QTemporaryDir casa_;
  QByteArray casaAntes_;
  QByteArray cacheAntes_;
  CarpetasAjustes ajustes_;
  Navegador navegador_;
  // A set, because the timer sees the same label many times.
  std::set<QString> etiquetas_;
  QString titulo_;
};

TEST_F(EscritorioTest, ReadsTheMailboxWritesUnderDocumentsAndOpensTheBrowser) {
  escribeBuzon(ajustes());
  const ResultadoEscritorio r = ejecuta();
  ASSERT_TRUE(r.hecho) << r.error.toStdString();
  // One word file: the report opens on its page.
  const QString indice = casa_.path() + "/Documents/Informe de la clase/palabras1/informe.html";
  EXPECT_EQ(r.indice, indice);
  // The index is written as well, although with a single word file the browser goes straight to
  // that file's page.
  EXPECT_TRUE(QFile::exists(casa_.path() + "/Documents/Informe de la clase/index.html"));
  EXPECT_EQ(navegador_.abiertas, QList<QUrl>{QUrl::fromLocalFile(indice)});
  EXPECT_EQ(titulo_, "Informe de la clase");
  // The watcher samples, so not every count is seen; the form and the total are.
  const QRegularExpression leyendo("^Leyendo el buzón… [1-5] de 5 correos$");
  // It is enough to catch one label of the form `3 de 5`; which ones are caught depends on timing.
  EXPECT_TRUE(std::any_of(etiquetas_.begin(), etiquetas_.end(),
                          [&](const QString& e) { return leyendo.match(e).hasMatch(); }))
      << "seen: " << QStringList(etiquetas_.begin(), etiquetas_.end()).join(" | ").toStdString();
}

TEST_F(EscritorioTest, CancelWritesNothing) {
  // It accepts the connection and says nothing, so the window stays at the connecting label until
  // the watcher presses Cancelar. A server that answered could finish first.
  ServidorMudo mudo;
  AjustesBuzon a = ajustes();
  a.host = "127.0.0.1";
  a.puerto = mudo.puerto();
  escribeBuzon(a);
  const ResultadoEscritorio r =
      ejecuta([](const QString& etiqueta) { return etiqueta == "Conectando con el buzón…"; });
  // Cancelling has a result of its own, neither done nor an error to be shown.
  EXPECT_TRUE(r.cancelado);
  EXPECT_FALSE(r.hecho);
  EXPECT_TRUE(etiquetas_.count("Cancelando la lectura…"));
  EXPECT_FALSE(QFile::exists(casa_.path() + "/Documents/Informe de la clase"));
  EXPECT_TRUE(navegador_.abiertas.isEmpty());
}

TEST_F(EscritorioTest, MissingSettingsAreTheReason) {
  // No settings file has been written, so the reason comes from the settings themselves, without a
  // connection.
  const ResultadoEscritorio r = ejecuta();
  EXPECT_FALSE(r.hecho);
  EXPECT_EQ(r.error,
            "No se pudo leer el buzón: faltan los ajustes Host, Username y Password. Escríbalos en la "
            "sección [buzon] de su propio archivo de ajustes, " +
                ajustes_.fichUsuario() + ", que solo usted debe poder leer (chmod 600 " +
                ajustes_.fichUsuario() + ").");
  EXPECT_TRUE(navegador_.abiertas.isEmpty());
}

// Started from the menu with the mailbox set up, "Leer el buzón" in the first
// question reads it and opens the report, like every text of the toolkit's
// in Spanish.
TEST_F(EscritorioTest, FromTheMenuTheFirstQuestionReadsTheMailbox) {
  escribeBuzon(ajustes());
  QStringList botones;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // `botones` is also the mark that the first question has been answered: once it has texts,
    // later boxes are left alone.
    if (!caja || !botones.isEmpty()) return;
    // The texts are collected in a loop of their own, before the click that closes the box.
    for (QAbstractButton* b : caja->buttons()) botones << b->text();
    for (QAbstractButton* b : caja->buttons())
      if (b->text() == "Leer el buzón") b->click();
  });
  vigia.start(1);
  EXPECT_EQ(informeEscritorio(*qApp), 0);
  // The order of the buttons in a QMessageBox depends on the platform's style, so they are
  // compared sorted.
  botones.sort();
  EXPECT_EQ(botones, QStringList({"Autorizar la cuenta de envío de los alumnos…", "Cancelar",
                                  "Elegir correos guardados…", "Leer el buzón"}));
  EXPECT_TRUE(QFile::exists(casa_.path() + "/Documents/Informe de la clase/palabras1/informe.html"));
  ASSERT_EQ(navegador_.abiertas.size(), 1);
  EXPECT_TRUE(
      navegador_.abiertas.front().toLocalFile().startsWith(casa_.path() + "/Documents/Informe de la clase/"));
}

// A server that hangs up during the TLS handshake, closing the stream or
// resetting it, or one that answers without TLS: explained like the other
// failures, libcurl's words kept.
TEST(BuzonImap, HandshakeThatNeverStartsIsExplained) {
  struct Caso {
    ServidorCuelga::Modo modo;
    bool sinTls;           // the server answered, but not in TLS
    const char* original;  // a piece of libcurl's words
  };
  // The third value is looked for in libcurl's part of the message; `sinTls` chooses which of the
  // two explanations is expected before it.
  const Caso casos[] = {{ServidorCuelga::Modo::Cierra, false, "SSL_ERROR_SYSCALL"},
                        {ServidorCuelga::Modo::Reinicia, false, ""},
                        {ServidorCuelga::Modo::HablaSinTls, true, "wrong version number"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.modo));
    CarpetasAjustes carpetas;
    ServidorCuelga cuelga(c.modo);
    AjustesBuzon a;
    a.host = "127.0.0.1";
    a.puerto = cuelga.puerto();
    a.usuario = "u";
    a.password = "clave-colgada";
    a.msConexion = 2000;
    a.msEspera = 2000;
    try {
      BuzonImap buzon(a);
      ADD_FAILURE() << "read a server that never started TLS";
    } catch (const std::runtime_error& e) {
      const std::string error = e.what();
      const std::string puerto = std::to_string(cuelga.puerto());
      const std::string fichero = carpetas.fichUsuario().toStdString();
      // The whole message up to the opening bracket. What follows must be libcurl's text and the
      // closing bracket.
      const std::string causa =
          c.sinTls
              ? "No se pudo leer el buzón: el servidor 127.0.0.1 no responde con TLS desde el primer byte "
                "en el puerto " +
                    puerto +
                    " (quizá ese puerto pide STARTTLS), así que no se ha leído ningún correo. Revise el "
                    "ajuste Port en la sección [buzon] del archivo " +
                    fichero + ". ("
              : "No se pudo leer el buzón: la conexión cifrada (TLS) con el servidor 127.0.0.1 no llegó a "
                "empezar: el servidor cortó la conexión o no respondió con TLS, así que no se ha leído "
                "ningún correo. Puede que el servidor no admita conexiones cifradas por el puerto " +
                    puerto +
                    " o que esté ocupado. Inténtelo de nuevo dentro de un rato; si vuelve a pasar, revise "
                    "los ajustes Host y Port en la sección [buzon] del archivo " +
                    fichero + ". (";
      EXPECT_TRUE(error.starts_with(causa)) << error;
      EXPECT_TRUE(error.ends_with(")")) << error;
      // libcurl's own words, whatever they are for this way of hanging up.
      EXPECT_GT(error.size(), causa.size() + 1) << error;
      // The search starts after the prefix, so the program's own explanation cannot satisfy it.
      EXPECT_NE(error.find(c.original, causa.size()), std::string::npos) << error;
      compruebaQueHablaDeUsted(error);
    }
    // Shows that the server was really reached: a refused connection would be another failure with
    // another message.
    EXPECT_GE(cuelga.atendidas(), 1);
  }
}

TEST(BuzonImap, SilentServerEndsWithinItsTimeLimit) {
  ServidorMudo mudo;
  AjustesBuzon a;
  a.host = "127.0.0.1";
  a.puerto = mudo.puerto();
  a.usuario = "u";
  a.password = "clave-muda";
  // Short limits for connecting and for waiting, in milliseconds. The server never speaks, so
  // these limits are what ends the constructor.
  a.msConexion = 300;
  a.msEspera = 300;
  try {
    BuzonImap buzon(a);
    ADD_FAILURE() << "read a silent server";
  } catch (const std::runtime_error& e) {
    // The wording shows that the time limit ended the attempt and not some other connection
    // failure.
    EXPECT_NE(std::string(e.what()).find("no ha respondido a tiempo"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace telvio

#include "BuzonImapTest.moc"

// The local sources: mbox, Maildir, .eml files; and the report written to a folder.
#include "FuenteCorreos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

#include "CorreosPrueba.h"
#include "EscribeInforme.h"
#include "Informe.h"
#include "PaginaInforme.h"

namespace telvio {
namespace {

using prueba::correoResultados;
using prueba::ejercicioDe;

// Tests the path from a local file or folder to the finished report: abreFuenteLocal chooses a
// reader from what the path holds, leeFuente passes its mails to an Informe, and the
// telvio-informe program does the whole as a child process. Each test writes its input with
// escribe into a QTemporaryDir of its own, so the tests share no files and can run in any order.
// The program tests also point XDG_CONFIG_HOME into that folder, since the settings of whoever
// runs them would otherwise change the results.
constexpr const char* kFecha = "Tue, 15 Dec 2026 10:31:05 +0100";

// Makes the missing parent folders first, so a test can name a nested file directly, and replaces
// a file that exists. The bytes go out untranslated, which keeps CRLF and LF as the test wrote
// them. ASSERT_TRUE needs a void function and leaves only this one: after a failed open the
// calling test goes on, already marked as failed.
void escribe(const QString& ruta, const std::string& texto) {
  QDir().mkpath(QFileInfo(ruta).path());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
  f.write(texto.data(), static_cast<qint64>(texto.size()));
}

// Reads until siguiente returns false, so the source is used up afterwards. The mails keep the
// order in which the source gave them, which the callers compare.
std::vector<std::string> todos(FuenteCorreos& f) {
  std::vector<std::string> r;
  std::string crudo;
  while (f.siguiente(crudo)) r.push_back(crudo);
  return r;
}

std::string sinCr(std::string s) {
  std::erase(s, '\r');
  return s;
}

// mbox as mail clients export it: LF line ends, a blank line before each
// "From " line, and body lines that began with "From " escaped as ">From ".
TEST(FuenteCorreos, MboxGivesEachMailWithItsFromLinesUnescaped) {
  QTemporaryDir d;
  const std::string uno = sinCr(correoResultados(ejercicioDe("Ana", "1A", 2, 3), "f.txt", kFecha));
  const std::string dos = "Subject: Hola\n\n>From el principio\n>>From dos\nFrom: no es separador?\n";
  escribe(d.filePath("buzon.mbox"), "From MAILER-DAEMON Tue Dec 15 10:31:05 2026\n" + uno + "\n" +
                                        "From ana@x.example Tue Dec 15 10:32:05 2026\n" + dos);
  auto f = abreFuenteLocal(d.filePath("buzon.mbox").toStdString());
  const auto correos = todos(*f);
  ASSERT_EQ(correos.size(), 2u);
  // The blank line before the next separator stays with the first mail; the last mail of the file
  // gets nothing added.
  EXPECT_EQ(correos[0], uno + "\n");
  // One ">" is taken off each escaped line, so ">>From dos" becomes ">From dos". "From:" has a
  // colon where a separator has a blank, so that line neither splits the mail nor changes.
  EXPECT_EQ(correos[1], "Subject: Hola\n\nFrom el principio\n>From dos\nFrom: no es separador?\n");
  Informe informe;
  informe.anade(correos[0]);
  EXPECT_EQ(informe.deResultados(), 1);
}

TEST(FuenteCorreos, MaildirAndEmlFoldersAndOneEml) {
  QTemporaryDir d;
  const std::string a = correoResultados(ejercicioDe("Ana", "1A", 2, 3), "f.txt", kFecha);
  const std::string b = correoResultados(ejercicioDe("Eva", "1A", 2, 1), "f.txt", kFecha);
  // The ":2,S" ending is how Maildir marks a mail as seen; it must be read like an unseen one in
  // new/.
  escribe(d.filePath("Maildir/cur/1765791065.M1P1.equipo:2,S"), a);
  escribe(d.filePath("Maildir/new/1765791066.M2P1.equipo"), b);
  // Maildir keeps deliveries still in progress in tmp/, so a file there may be half a mail.
  escribe(d.filePath("Maildir/tmp/1765791067.M3P1.equipo"), "a medio entregar");
  // A folder inside cur/ is not a mail and must not raise the total above 2.
  QDir().mkpath(d.filePath("Maildir/cur/.oculta"));
  escribe(d.filePath("eml/b.eml"), b);
  escribe(d.filePath("eml/a.EML"), a);
  escribe(d.filePath("eml/notas.txt"), "no es un correo");

  auto maildir = abreFuenteLocal(d.filePath("Maildir").toStdString());
  EXPECT_EQ(maildir->total(), 2u);
  EXPECT_EQ(todos(*maildir), (std::vector<std::string>{a, b})) << "new/ counts, tmp/ does not";
  auto eml = abreFuenteLocal(d.filePath("eml").toStdString());
  // b.eml was written first, so the expected order a, b comes from the names. The extension counts
  // in capitals too, and notas.txt is passed over.
  EXPECT_EQ(todos(*eml), (std::vector<std::string>{a, b}));
  auto una = abreFuenteLocal(d.filePath("eml/b.eml").toStdString());
  EXPECT_EQ(todos(*una), std::vector<std::string>{b});
}

TEST(FuenteCorreos, WhatIsNotASourceIsRefusedWithTheReason) {
  QTemporaryDir d;
  QDir().mkpath(d.filePath("vacia"));
  escribe(d.filePath("notas.txt"), "Querida profesora:\n");
  // Three different refusals: a path that does not exist, a folder with no mails of either kind,
  // and a file that does not begin with a "From " line. Only a fragment of each message is
  // compared, so the words around it can change.
  const std::pair<QString, std::string> casos[] = {
      {d.filePath("no-existe"), "No existe"},
      {d.filePath("vacia"), "no es un Maildir"},
      {d.filePath("notas.txt"), "no es un buzón mbox"},
  };
  for (const auto& [ruta, motivo] : casos) {
    SCOPED_TRACE(ruta.toStdString());
    try {
      // The refusal has to come from opening the source; no mail is asked for here.
      abreFuenteLocal(ruta.toStdString());
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(motivo), std::string::npos) << e.what();
    }
  }
}

TEST(FuenteCorreos, ProgressCanStopTheReading) {
  QTemporaryDir d;
  for (int i = 0; i < 5; ++i)
    escribe(d.filePath(QString("eml/%1.eml").arg(i)),
            correoResultados(ejercicioDe("Ana", "1A", 1, 1), "f.txt", kFecha));
  auto f = abreFuenteLocal(d.filePath("eml").toStdString());
  Informe informe;
  std::vector<std::pair<std::size_t, std::size_t>> avisos;
  // Returning false at n = 3 ends the reading with two mails left, and leeFuente passes that on as
  // false. The third mail still counts, so leidos() is 3 and not 2.
  EXPECT_FALSE(leeFuente(*f, informe, [&](std::size_t n, std::size_t total) {
    avisos.emplace_back(n, total);
    return n < 3;
  }));
  // The count starts at 1 and the total is the full 5 from the first call.
  EXPECT_EQ(avisos, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 5}, {2, 5}, {3, 5}}));
  EXPECT_EQ(informe.leidos(), 3);
}

// A mail that cannot be read is named by where it is, who sent it and when,
// whatever the source; its reason reads once ("el correo es de varias
// partes…", never "el correo el correo…").
TEST(FuenteCorreos, UnreadableMailsNamedSoTheTeacherCanFindThem) {
  QTemporaryDir d;
  // The type says multipart but gives no boundary, so the body cannot be divided. The subject is
  // that of a results mail, which makes this one an unreadable mail and not one of another
  // subject.
  const std::string roto =
      "From: Eva Sanz <eva@colegio.example>\n"
      "Date: Tue, 15 Dec 2026 12:00:00 +0100\n"
      "Subject: Ejercicios de morfemas 15/12/26\n"
      "Content-Type: multipart/mixed\n\n"
      "sin partes\n";
  // The broken mail goes second, behind a good one, to show that the number in its origin counts
  // from 1 and includes the mails that were read well.
  escribe(d.filePath("buzon.mbox"),
          "From a@b Tue Dec 15 10:31:05 2026\n" +
              sinCr(correoResultados(ejercicioDe("Ana", "1A", 1, 1), "f.txt", kFecha)) +
              "\nFrom b@c Tue Dec 15 12:00:00 2026\n" + roto);
  escribe(d.filePath("eml/a.eml"), roto);
  struct Caso {
    QString ruta;
    std::string origen;
  };
  const Caso casos[] = {
      {d.filePath("buzon.mbox"), "el correo n.º 2 del archivo " + d.filePath("buzon.mbox").toStdString()},
      {d.filePath("eml"), "el archivo " + d.filePath("eml/a.eml").toStdString()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.origen);
    Informe informe;
    auto fuente = abreFuenteLocal(c.ruta.toStdString());
    // True although a mail was unreadable: a bad mail is noted in defectuosos() and does not stop
    // the reading.
    ASSERT_TRUE(leeFuente(*fuente, informe));
    ASSERT_EQ(informe.defectuosos().size(), 1u);
    const CorreoDescartado& m = informe.defectuosos()[0];
    EXPECT_EQ(m.origen, c.origen);
    EXPECT_EQ(m.remitente, "Eva Sanz <eva@colegio.example>");
    EXPECT_EQ(m.fecha, "15/12/2026 12:00");
    EXPECT_EQ(m.motivo, "es de varias partes pero no dice bien dónde empieza cada una");
    EXPECT_EQ(senasCorreo(m), " (de Eva Sanz <eva@colegio.example>, 15/12/2026 12:00; " + c.origen + ")");
    const std::string indice = indiceInforme(informe, {});
    // The page must escape the angle brackets of the address, or a browser would take it for a tag
    // and not show it.
    EXPECT_NE(indice.find("<td>" + c.origen +
                          "</td><td>Eva Sanz &lt;eva@colegio.example&gt;</td>"
                          "<td>15/12/2026 12:00</td>"),
              std::string::npos)
        << indice;
    EXPECT_EQ(indice.find("el correo el correo"), std::string::npos);
  }
}

// The command line end to end: a Maildir in, a folder of reports out; bad mails
// are named on stderr with their subject and the rest is written.
TEST(TelvioInforme, CommandLineWritesOneReportPerWordFile) {
  QTemporaryDir d;
  escribe(d.filePath("Maildir/cur/1"),
          correoResultados(ejercicioDe("Ana", "1A", 2, 3), "palabras 1.txt", kFecha));
  escribe(d.filePath("Maildir/cur/2"), correoResultados(ejercicioDe("Eva", "1A", 2, 3), "otro.txt", kFecha));
  // The subject begins like a results mail but the body has no results line, so the mail is
  // reported as unreadable. The sender's name is an encoded word, and the message must show it
  // decoded.
  escribe(d.filePath("Maildir/cur/3"),
          "From: =?UTF-8?Q?Luc=C3=ADa?= <lucia@colegio.example>\r\nDate: Tue, 15 Dec 2026 10:31:05 +0100\r\n"
          "Subject: Ejercicios de morfemas roto\r\n\r\nnada\r\n");
  QProcess p;
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", d.filePath("config"));
  p.setProcessEnvironment(entorno);
  p.start(TELVIO_INFORME, {d.filePath("Maildir"), d.filePath("salida")});
  // False if the program did not start or ran past ten seconds; the exit code means something only
  // once it has finished.
  ASSERT_TRUE(p.waitForFinished(10000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // One unreadable mail does not make the run fail: the other reports are written and the status
  // stays 0.
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  // Named so that the teacher can find it: sender, date and file.
  EXPECT_TRUE(
      err.contains("No se pudo leer el correo «Ejercicios de morfemas roto» (de Lucía "
                   "<lucia@colegio.example>, 15/12/2026 10:31; el archivo " +
                   d.filePath("Maildir/cur/3") + "): la línea de resultados no tiene la forma"))
      << err.toStdString();
  EXPECT_TRUE(QFile::exists(d.filePath("salida/palabras_1/informe.html")));
  EXPECT_TRUE(QFile::exists(d.filePath("salida/palabras_1/informe.csv")));
  EXPECT_TRUE(QFile::exists(d.filePath("salida/otro/informe.html")));
  QFile indice(d.filePath("salida/index.html"));
  ASSERT_TRUE(indice.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(indice.readAll());
  // The blank in "palabras 1.txt" becomes an underscore in the folder and the link, while the text
  // the teacher reads keeps the file's own name.
  EXPECT_TRUE(html.contains("href=\"palabras_1/informe.html\">palabras 1.txt</a>")) << html.toStdString();
  EXPECT_TRUE(html.contains("<td>el archivo " + d.filePath("Maildir/cur/3") +
                            "</td><td>Lucía &lt;lucia@colegio.example&gt;</td><td>15/12/2026 10:31</td><td>"
                            "Ejercicios de morfemas roto</td>"))
      << html.toStdString();

  QProcess malo;
  malo.setProcessEnvironment(entorno);
  malo.start(TELVIO_INFORME, {d.filePath("no-existe"), d.filePath("salida2")});
  ASSERT_TRUE(malo.waitForFinished(10000));
  EXPECT_EQ(malo.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(malo.readAllStandardError()).contains("No existe"));
  // A source that cannot be opened must fail before the output folder is made.
  EXPECT_FALSE(QFile::exists(d.filePath("salida2")));
}

// A command line the report cannot follow ends with status 2, before any
// mail is read: what is wrong, or the usage; --help wins over the rest.
TEST(TelvioInforme, CommandLineThatCannotBeFollowed) {
  QTemporaryDir d;
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", d.filePath("config"));
  // salida and errores are the expected beginnings of the two output streams; an empty one means
  // that the stream must be empty, not that it goes unchecked.
  struct Caso {
    QStringList args;
    int estado;
    const char* salida;
    const char* errores;
  } casos[] = {
      {{"--nota"}, 2, "", "Falta el valor de --nota.\n"},
      {{"a", "--orden"}, 2, "", "Falta el valor de --orden.\n"},
      {{"--nota=peor", "a", "b"}, 2, "", "La opción --nota no admite «peor»"},
      {{"--desconocida", "a", "b"}, 2, "", "Uso: telvio-informe"},
      {{"a"}, 2, "", "Uso: telvio-informe"},
      {{"--buzon", "a", "b"}, 2, "", "Uso: telvio-informe"},
      {{"-h", "a"}, 0, "Uso: telvio-informe", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    p.setProcessEnvironment(entorno);
    // Arguments such as "a" and "b" are relative paths, so anything written by mistake would land
    // in this folder, where the last check looks for it.
    p.setWorkingDirectory(d.path());
    p.start(TELVIO_INFORME, c.args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), c.estado);
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    const QString errores = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(*c.salida ? salida.startsWith(c.salida) : salida.isEmpty()) << salida.toStdString();
    EXPECT_TRUE(*c.errores ? errores.startsWith(c.errores) : errores.isEmpty()) << errores.toStdString();
  }
  EXPECT_EQ(QDir(d.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

// Without [buzon] settings, --buzon says what is missing and where, in UTF-8
// like every other message of the command line, and writes nothing.
TEST(TelvioInforme, MailboxWithoutSettingsSaysWhatIsMissing) {
  QTemporaryDir d;
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", d.filePath("config"));
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.start(TELVIO_INFORME, {"--buzon", d.filePath("salida")});
  ASSERT_TRUE(p.waitForFinished(10000));
  // Kept as bytes, not decoded to a QString, so that the comparison also checks that the program
  // wrote UTF-8.
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(err.startsWith("No se pudo leer el buzón: faltan los ajustes Host, Username y Password. "
                             "Escríbalos en la sección [buzon]"))
      << err.toStdString();
  EXPECT_FALSE(QFile::exists(d.filePath("salida")));
}

// The grade and the threshold: the teacher's [informe] settings, and the
// command line over them; a bad value names where it came from.
TEST(TelvioInforme, GradeAndThresholdFromSettingsAndCommandLine) {
  QTemporaryDir d;
  const char* fechas[] = {"Tue, 15 Dec 2026 09:00:00 +0100", "Tue, 15 Dec 2026 10:00:00 +0100",
                          "Tue, 15 Dec 2026 11:00:00 +0100"};
  // Two words with two solutions each make 4 answers, hence the percentages. They neither rise nor
  // fall steadily, so the first attempt (25), the best (75) and the mean, (25 + 75 + 50) / 3 = 50,
  // are three different grades.
  const int aciertos[] = {1, 3, 2};  // of 4: 25, 75, 50 %
  for (int i = 0; i < 3; ++i)
    escribe(d.filePath(QString("eml/%1.eml").arg(i)),
            correoResultados(ejercicioDe("Ana", "1A", 2, aciertos[i]), "f.txt", fechas[i]));
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", d.filePath("config"));
  // Runs the program with the given settings file and options, and returns the exit code with the
  // fields of the pupil's row in the CSV. The earlier output is removed first, so a CSV found
  // afterwards belongs to this run; with no CSV the list is empty. args is a copy because the two
  // paths are appended to it.
  auto ejecuta = [&](const QString& ajustes, QStringList args, QString& err) {
    escribe(d.filePath("config/telvio/telvio.ini"), ajustes.toStdString());
    QDir(d.filePath("salida")).removeRecursively();
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(TELVIO_INFORME, args << d.filePath("eml") << d.filePath("salida"));
    // EXPECT and not ASSERT, because ASSERT leaves with a plain return and this lambda returns a
    // value.
    EXPECT_TRUE(p.waitForFinished(10000));
    err = QString::fromUtf8(p.readAllStandardError());
    QFile csv(d.filePath("salida/f/informe.csv"));
    if (!csv.open(QIODevice::ReadOnly)) return std::make_pair(p.exitCode(), QStringList());
    // value(1) takes the line after the headings and gives an empty string if there is none, where
    // an index would be out of range.
    return std::make_pair(p.exitCode(), QString::fromUtf8(csv.readAll()).split("\r\n").value(1).split(';'));
  };
  struct Caso {
    QString ajustes;
    QStringList args;
    QString nota, bajo;
  };
  // With Umbral=80 the best grade, 75, is below the threshold: "sí". In the next case the same
  // settings stay in the file but the options win: the first grade, 25, is not below 20, so "no".
  // The options come both as --nota=primera and as --umbral 20, since both forms have to work.
  const Caso casos[] = {
      {"", {}, "50", "no"},
      {"[informe]\nNota=mejor\nUmbral=80\n", {}, "75", "sí"},
      {"[informe]\nNota=mejor\nUmbral=80\n", {"--nota=primera", "--umbral", "20"}, "25", "no"},
      {"[informe]\nNota=media\n", {}, "50", "no"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE((c.ajustes + c.args.join(' ')).toStdString());
    QString err;
    const auto [codigo, fila] = ejecuta(c.ajustes, c.args, err);
    ASSERT_EQ(codigo, 0) << err.toStdString();
    // Has to stop the test here, as the fields are read by index up to 8.
    ASSERT_EQ(fila.size(), 9);
    EXPECT_EQ(fila[2], c.nota);
    // The attempts are listed in full and by date, whichever of them gives the grade.
    EXPECT_EQ(fila[7], "25 → 75 → 50");
    EXPECT_EQ(fila[8], c.bajo);
  }
  // One bad value for each place it can come from. 101 is just past the top of a percentage.
  const std::pair<QString, QStringList> malos[] = {
      {"[informe]\nNota=peor\n", {}},
      {"", {"--umbral", "101"}},
  };
  for (const auto& [ajustes, args] : malos) {
    QString err;
    const auto [codigo, fila] = ejecuta(ajustes, args, err);
    EXPECT_EQ(codigo, 2);
    // Empty settings mean that the bad value came from the command line, so the message must name
    // the option; otherwise it must name the setting and its section.
    EXPECT_TRUE(err.contains(ajustes.isEmpty() ? "La opción --umbral no admite «101»"
                                               : "El ajuste Nota de la sección [informe]"))
        << err.toStdString();
  }
}

}  // namespace
}  // namespace telvio

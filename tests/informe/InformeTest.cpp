// Reading results mails back and gathering them into the class report.
#include "Informe.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "CorreoMime.h"
#include "CorreosPrueba.h"
#include "PaginaInforme.h"
#include "TablaInforme.h"

namespace telvio {
namespace {

using prueba::correoResultados;
using prueba::ejercicioDe;

// Doubles as an expected value: tests look for "15/12/2026 10:31" in the figures and in the table,
// so a change here must be carried there. Mails that share this Date stand at the same moment, and
// then the order in which they are read decides which counts as the latest.
constexpr const char* kFecha = "Tue, 15 Dec 2026 10:31:05 +0100";

// Turns the CRLF line ends of a composed mail into bare LF by dropping each CR, wherever it
// stands.
std::string sinCr(std::string s) {
  std::erase(s, '\r');
  return s;
}

// Replaces the first occurrence alone, so a boundary changed this way differs in the header while
// the delimiter lines of the body stay as they were. When `de` is not found the text comes back
// unchanged and nothing reports it, so each `de` must follow the exact wording of the composed
// mail.
std::string cambia(std::string s, const std::string& de, const std::string& a) {
  const auto p = s.find(de);
  if (p != std::string::npos) s.replace(p, de.size(), a);
  return s;
}

// A results mail of pupil Ana with one attachment, as a hand-edited or foreign
// attachment would come.
std::string correoConAdjunto(const std::string& asunto, const Adjunto& adjunto) {
  DatosMensaje d;
  d.remitente = "a@b.example";
  d.destinatarios = {"c@d.example"};
  d.asunto = asunto;
  // A well-formed text line, so that when one of these mails is refused the cause is its
  // attachment. The line runs pupil, comma, group, two blanks, file, then the two percentages.
  d.cuerpo = "Ana, 1A  f.txt = Aciertos: 50% Fallos:50%\r\n";
  d.fecha = kFecha;
  d.idMensaje = "<a@b.example>";
  d.adjuntos = {adjunto};
  return componeMensaje(d);
}

// A mail another client wrote: ISO-8859-1 Q-encoded subject, base64 body in Latin-1.
std::string correoDeOtroCliente() {
  // The subject comes in two encoded words. The blank between them is dropped in decoding, and the
  // one before the date comes from the underscore that ends the first word, which gives
  // "Ejercicios de morfemas 15/12/26". The Date has neither weekday nor seconds, which are
  // optional in mail dates.
  return "Date: 15 Dec 2026 11:00 +0000\r\n"
         "Subject: =?ISO-8859-1?Q?Ejercicios_de_morfemas_?= =?ISO-8859-1?Q?15/12/26?=\r\n"
         "Content-Type: text/plain; charset=ISO-8859-1\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         base64EnLineas(
             "Mar\xED"
             "a, 6\xBA"
             "B  palabras1.txt = Aciertos: 38% Fallos:62%\r\n");
}

std::string correoConNombre2231() {
  // The text sits in a multipart/alternative inside the multipart/mixed, so a reader must go down
  // two levels to find it. In the attachment's name %C3%AD is the UTF-8 form of í. Its content
  // "a;b" is no results table, so the mail ends as Defectuoso, and the error text is where the
  // decoded name can be checked.
  return "Date: 15 Dec 2026 11:00 +0000\r\nSubject: Ejercicios de morfemas 15/12/26\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"a\"\r\n\r\n"
         "--a\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
         "Mar\xED"
         "a, 6\xBA"
         "B  palabras1.txt = Aciertos: 38% Fallos:62%\r\n--b--\r\n"
         "--a\r\nContent-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment; filename*=UTF-8''resultados-Mar%C3%ADa.csv\r\n\r\n"
         "a;b\r\n--a--\r\n";
}

// An aggregate filled by position: the order of the members is part of every case in the list
// below, and a new member in the middle would shift the values after it. Members with a default
// can be left off at the end, as the "OtherSubject" case does after its type.
struct CasoCorreo {
  const char* nombre;
  // A function rather than a text, so the mail is composed when the test calls it and not while
  // the list of cases is being built.
  std::function<std::string()> correo;
  TipoCorreo tipo;
  // For results: pupil, group, file, hit and failure percentages, rows.
  std::string alumno = {}, grupo = {}, fichero = {};
  int pa = 0, pf = 0;
  // Zero stands for a mail without an attachment; the test derives the expected `conDetalle` from
  // it.
  std::size_t filas = 0;
  std::string error = {};  // part of the reason of a Defectuoso one
  // GoogleTest finds this by argument-dependent lookup and shows the case by its name; without it
  // a failure would print the raw bytes of the struct.
  friend void PrintTo(const CasoCorreo& c, std::ostream* os) { *os << c.nombre; }
};

class InterpretaTest : public ::testing::TestWithParam<CasoCorreo> {};

// The type is settled first because it decides what else can be checked: a Defectuoso mail has a
// reason and no send to look at, one of type Otro has nothing more, and the rest of the checks are
// for results mails.
TEST_P(InterpretaTest, ReadsWhatTheMailSays) {
  const CasoCorreo& c = GetParam();
  const CorreoInterpretado r = interpretaCorreo(c.correo());
  // Fatal, because with the wrong type the checks that follow would compare fields that do not
  // belong to this mail. The reader's own reason is shown with the failure.
  ASSERT_EQ(r.tipo, c.tipo) << r.error;
  if (c.tipo == TipoCorreo::Defectuoso) {
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    return;
  }
  if (c.tipo != TipoCorreo::Resultados) return;
  EXPECT_TRUE(r.asunto.starts_with("Ejercicios de morfemas ")) << r.asunto;
  EXPECT_EQ(r.envio.alumno, c.alumno);
  EXPECT_EQ(r.envio.grupo, c.grupo);
  EXPECT_EQ(r.envio.fichero, c.fichero);
  EXPECT_EQ(r.envio.pa, c.pa);
  EXPECT_EQ(r.envio.pf, c.pf);
  EXPECT_EQ(r.envio.filas.size(), c.filas);
  // Detail and rows go together: a mail known by its text line alone gives percentages but no
  // rows, so the class figures per word and category cannot use it.
  EXPECT_EQ(r.envio.conDetalle, c.filas > 0);
}

// In Windows-1252 bytes, unlike the expected values, which are UTF-8. The literals are cut after
// \xED and \xF1 because a hex escape takes in every hex digit that follows, and the "a" of the
// name is one; in "6\xBA B" the blank ends the escape, so no cut is needed.
const Ejercicio kMaria = ejercicioDe(
    "Mar\xED"
    "a Pe\xF1"
    "a",
    "6\xBA B", 4, 3);  // 3 of 8 right

// The last two arguments of `correoResultados` are the percentages of the text line. With an
// attachment the rows win: the first case says 90 and 10 in its text, and yet 38 and 62 are
// expected from 3 right of 8. Without one the text's 77 and 23 are taken as they stand. A text
// line that cannot be read still makes the mail Defectuoso, even with a good attachment, as
// "TextLineChanged" shows.
INSTANTIATE_TEST_SUITE_P(
    Casos, InterpretaTest,
    ::testing::Values(
        // 3 of 8 is 37.5: halves to even gives 38 and 62.
        CasoCorreo{"WithAttachment",
                   [] { return correoResultados(kMaria, "palabras1.txt", kFecha, true, 90, 10); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "palabras1.txt", 38, 62, 8},
        CasoCorreo{"OlderMailWithoutAttachment",
                   [] { return correoResultados(kMaria, "palabras1.txt", kFecha, false, 77, 23); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "palabras1.txt", 77, 23, 0},
        CasoCorreo{"BareLineFeeds", [] { return sinCr(correoResultados(kMaria, "p.txt", kFecha)); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "p.txt", 38, 62, 8},
        CasoCorreo{"NoGroupNoFile",
                   [] { return correoResultados(ejercicioDe("Ana", "", 0, 0), "", kFecha, false); },
                   TipoCorreo::Resultados, "Ana", "", "", 0, 0, 0},
        // Without the attachment the text line alone names the pupil.
        CasoCorreo{"CommaInTheNameWithoutAttachment",
                   [] {
                     // The name and the file hold a comma and the group holds two blanks, the same
                     // marks that separate the fields of the text line. Cutting at the first comma
                     // would give the pupil "Núñez", and cutting at the first pair of blanks would
                     // give the group "6º".
                     return correoResultados(ejercicioDe("N\xFA\xF1"
                                                         "ez, Luc\xED"
                                                         "a",
                                                         "6\xBA  B", 0, 0),
                                             "tema 1, palabras.txt", kFecha, false, 0, 100);
                   },
                   TipoCorreo::Resultados, "Núñez, Lucía", "6º  B", "tema 1, palabras.txt", 0, 100, 0},
        CasoCorreo{"AnotherClientsEncodings", correoDeOtroCliente, TipoCorreo::Resultados, "María", "6ºB",
                   "palabras1.txt", 38, 62, 0},
        CasoCorreo{"OtherSubject",
                   [] {
                     // The mail still carries its whole text and attachment. The subject alone, no
                     // longer starting with "Ejercicios de morfemas", makes it one of type Otro,
                     // which is counted but not used.
                     return cambia(correoResultados(kMaria, "p.txt", kFecha), "Subject: Ejercicios",
                                   "Subject: Re: Ejercicios");
                   },
                   TipoCorreo::Otro},
        CasoCorreo{"NoHeaders", [] { return std::string("solo texto, sin cabeceras"); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "no tiene cabeceras"},
        CasoCorreo{
            "TextLineChanged",
            [] { return cambia(correoResultados(kMaria, "p.txt", kFecha), "Aciertos: 0%", "Aciertos: 0"); },
            TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "línea de resultados"},
        CasoCorreo{"PercentOver100", [] { return correoResultados(kMaria, "p.txt", kFecha, false, 101, 0); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "línea de resultados"},
        CasoCorreo{"MultipartWithoutBoundary",
                   [] {
                     // Only the parameter goes; the type stays multipart and the delimiter lines
                     // stay in the body. Nothing then says where a part begins, and the mail is
                     // refused as a whole instead of being read from its text.
                     return cambia(correoResultados(kMaria, "p.txt", kFecha),
                                   " boundary=\"=_telvio_resultados\"", "");
                   },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "varias partes"},
        // Found by the fuzzer: a boundary with a bare CR in it, which the
        // mail library drops as it unfolds the header.
        CasoCorreo{"BoundaryWithCarriageReturn",
                   [] {
                     // The delimiter lines of the body have no CR, so the parts are found only if
                     // the boundary is compared after the CR is dropped. The expected values are
                     // those of the unchanged mail: if the text to replace ever stopped matching,
                     // this case would still pass without testing anything.
                     return cambia(correoResultados(kMaria, "p.txt", kFecha),
                                   "boundary=\"=_telvio_resultados\"", "boundary=\"=_telvio\r_resultados\"");
                   },
                   TipoCorreo::Resultados, "María Peña", "6º B", "p.txt", 38, 62, 8},
        CasoCorreo{"BoundaryMissingFromTheBody",
                   [] {
                     // Here the header does announce a boundary, but no line of the body uses it,
                     // which is told with a different reason from that of a missing boundary.
                     return cambia(correoResultados(kMaria, "p.txt", kFecha),
                                   "boundary=\"=_telvio_resultados\"", "boundary=\"otra\"");
                   },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "no dice bien dónde empieza"},
        // A name given only in the RFC 2231 form, in another client's mail
        // nested one level deeper, with its text in Windows-1252.
        CasoCorreo{"NameOnlyInRfc2231Form", correoConNombre2231, TipoCorreo::Defectuoso, "", "", "", 0, 0, 0,
                   "el adjunto resultados-María.csv no se puede leer"},
        CasoCorreo{
            "AttachmentNotOurs",
            [] {
              return correoConAdjunto("Ejercicios de morfemas x", {"r.csv", "text/csv", "a;b\r\n1;2\r\n"});
            },
            TipoCorreo::Defectuoso, "", "", "", 0, 0, 0,
            "el adjunto r.csv no se puede leer: no empieza por la fila de títulos"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The date a send shows is the Date header's moment on the sender's own clock,
// across day, month, year and leap-day boundaries and on either side of 1970.
TEST(InterpretaCorreo, DateAsTheSendersClockShowedIt) {
  // Showing these moments in UTC would give other days: 29 February 23:59:59 at -1200 is already 1
  // March there, and 1 March 00:00 at +1400 is still 29 February. The last two entries around 1970
  // lie before the epoch, at -60 and -1800 seconds, where a division that rounds towards zero
  // would land on the wrong day. The year 2000 is a leap year although it ends a century.
  const std::pair<const char*, const char*> casos[] = {
      {"Tue, 15 Dec 2026 10:31:05 +0100", "15/12/2026 10:31"},
      {"Thu, 29 Feb 2024 23:59:59 -1200", "29/02/2024 23:59"},
      {"Fri, 1 Mar 2024 00:00:00 +1400", "01/03/2024 00:00"},
      {"Thu, 31 Dec 2026 23:30:00 -0030", "31/12/2026 23:30"},
      {"Wed, 31 Dec 1969 23:59:00 +0000", "31/12/1969 23:59"},
      {"Thu, 1 Jan 1970 00:30:00 +0100", "01/01/1970 00:30"},
      {"Mon, 28 Feb 2000 12:00:00 +0000", "28/02/2000 12:00"},
      {"Tue, 29 Feb 2000 12:00:00 +0000", "29/02/2000 12:00"},
  };
  for (const auto& [cabecera, mostrada] : casos) {
    SCOPED_TRACE(cabecera);
    // Sent without the attachment, whose rows have a date column of their own, so the date shown
    // has to come from the header under test.
    const CorreoInterpretado c = interpretaCorreo(correoResultados(kMaria, "p.txt", cabecera, false, 50, 50));
    ASSERT_EQ(c.tipo, TipoCorreo::Resultados) << c.error;
    EXPECT_EQ(c.envio.fecha, mostrada);
  }
}

// Found by the fuzzer: a multipart mail whose Content-Type parameters the
// mail library cannot read. Asking that library for the boundary made one up
// and wrote the header anew, which on these parameters grew until the program
// was stopped for want of memory. It is one mail that cannot be read.
TEST(InterpretaCorreo, GarbledContentTypeParametersAreOneUnreadableMail) {
  QFile f(QStringLiteral(TELVIO_CORREOS_PRUEBA "/parametros-rotos.eml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray correo = f.readAll();
  // The view is given its size, so a NUL among the bytes would not cut the mail short. It points
  // into `correo`, which has to stay alive while the mail is read.
  const CorreoInterpretado c = interpretaCorreo(std::string_view(correo.constData(), correo.size()));
  EXPECT_EQ(c.tipo, TipoCorreo::Defectuoso);
  EXPECT_NE(c.error.find("varias partes"), std::string::npos) << c.error;
}

// Attachments broken in the ways a hand-edited or cut file would be.
TEST(InterpretaCorreo, BrokenAttachmentIsReportedWithItsSubjectAndRow) {
  // The nine titles an attachment must start with. They count as row 1, so the first row of data
  // is the "fila 2" of the reasons below.
  const std::string cabecera =
      "Alumno;Grupo;Fichero;Fecha;Palabra;Categoría;Respuesta esperada;Respuesta del alumno;Acierto\r\n";
  // One fault to each entry: an unknown category, a word other than "sí" or "no" at the end, a row
  // of seven columns, and a quote that is opened and never closed, which takes the separators
  // after it into the same field.
  const std::pair<std::string, std::string> casos[] = {
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;RAÍZ;cas;cas;sí\r\n",
       "la fila 2 tiene una categoría desconocida (RAÍZ)"},
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;LEXEMA;cas;cas;quizá\r\n",
       "la fila 2 no dice «sí» ni «no»"},
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;LEXEMA;cas\r\n", "la fila 2 no tiene 9 columnas"},
      {cabecera + "Ana;1A;f.txt;2026;\"casa;LEXEMA;cas;cas;sí\r\n", "comillas"},
  };
  for (const auto& [csv, motivo] : casos) {
    SCOPED_TRACE(motivo);
    Informe informe;
    informe.anade(
        correoConAdjunto("Ejercicios de morfemas 15/12/26",
                         {"resultados-f-Ana.csv", "text/csv; charset=UTF-8", std::string(kBom) + csv}));
    // Fatal, because the next checks read element 0.
    ASSERT_EQ(informe.defectuosos().size(), 1u);
    EXPECT_EQ(informe.defectuosos()[0].asunto, "Ejercicios de morfemas 15/12/26");
    EXPECT_NE(informe.defectuosos()[0].motivo.find(motivo), std::string::npos)
        << informe.defectuosos()[0].motivo;
    EXPECT_TRUE(informe.ficheros().empty()) << "nothing of a bad mail counts";
  }
}

// Text parts come out in UTF-8 through iconv with every byte kept (a NUL
// too, found by the fuzzer); a charset iconv does not know leaves the bytes.
TEST(LeeCorreoMime, TextInUtf8WithEveryByteKept) {
  // The texts with a NUL are built with their length, 5, since a string made from the plain
  // literal would end at the NUL. Bytes \x80 and \xA4 are both € in their own charsets but not in
  // ISO-8859-1, so reading everything as Latin-1 would fail here.
  const std::tuple<const char*, std::string, std::string> casos[] = {
      {"utf-8", std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5)},
      {"windows-1252",
       "Mar\xED"
       "a \x80\r\n",
       "María €\r\n"},
      {"iso-8859-15", "\xA4\r\n", "€\r\n"},
      {"x-desconocido", "\xED\r\n", "\xED\r\n"},
  };
  for (const auto& [charset, cuerpo, esperado] : casos) {
    SCOPED_TRACE(charset);
    CorreoMime m;
    std::string error;
    ASSERT_TRUE(leeCorreoMime(std::string("Subject: x\r\nContent-Type: text/plain; charset=") + charset +
                                  "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + cuerpo,
                              m, error))
        << error;
    ASSERT_EQ(m.partes.size(), 1u);
    EXPECT_EQ(m.partes[0].datos, esperado);
  }
}

TEST(LeeFechaCorreo, ReadsTheFormsMailProgramsWrite) {
  // The seconds are counted in UTC and the offset comes apart, in minutes. 10:31:05 at +0100 and
  // 09:31:05 at +0000 are one moment and give the same 1797327065. The third form has a
  // small-letter month, a two-digit year read as 2026 and no seconds, so 04:31 at -0500 comes out
  // 5 seconds lower, at 1797327060.
  const std::tuple<const char*, long long, int> casos[] = {
      {"Tue, 15 Dec 2026 10:31:05 +0100", 1797327065LL, 60},
      {"15 Dec 2026 09:31:05 +0000", 1797327065LL, 0},
      {"Tue, 15 dec 26 04:31 -0500", 1797327060LL, -300},
      {"Sat, 29 Feb 2020 23:59:59 +0000", 1583020799LL, 0},
  };
  for (const auto& [texto, segundos, desfase] : casos) {
    SCOPED_TRACE(texto);
    long long s = 0;
    // An offset that none of the entries expects, so a call that leaves it unset is noticed.
    int d = 99;
    ASSERT_TRUE(leeFechaCorreo(texto, s, &d));
    EXPECT_EQ(s, segundos);
    EXPECT_EQ(d, desfase);
  }
  long long s;
  // An empty text, one without a date, an unknown month and a day out of range are all refused.
  // The offset is left out of the call, as it is optional.
  for (const char* malo : {"", "ayer", "15 Foo 2026 10:00 +0000", "32 Dec 2026 10:00"}) {
    EXPECT_FALSE(leeFechaCorreo(malo, s)) << malo;
  }
}

// Same pupil, group and file twice: both sends are kept in date order, the
// latest by its Date counts by default, whatever the order the mails are read in.
TEST(Informe, LatestMailOfEachPupilCountsAndSendsAreCounted) {
  const Ejercicio primero = ejercicioDe("Luis", "1A", 4, 2);
  const Ejercicio segundo = ejercicioDe("Luis", "1A", 4, 7);
  // The clock times mislead: 09:00 at +0100 is 08:00 UTC, while 08:30 at +0000 is half an hour
  // later. Ordering by the hour as written would swap the two sends, so the offset has to take
  // part in the comparison.
  const std::string temprano = correoResultados(primero, "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100");
  const std::string tarde = correoResultados(segundo, "f.txt", "Tue, 15 Dec 2026 08:30:00 +0000");
  for (bool alReves : {false, true}) {
    SCOPED_TRACE(alReves ? "latest read first" : "latest read last");
    Informe informe;
    informe.anade(alReves ? tarde : temprano);
    informe.anade(alReves ? temprano : tarde);
    // The same name in another group is another pupil, which is why two pupils are expected and
    // the one in 1A has only two sends.
    informe.anade(correoResultados(ejercicioDe("Luis", "1B", 4, 8), "f.txt", kFecha));  // another group
    const InformeFichero f = informe.calcula("f.txt");
    ASSERT_EQ(f.alumnos.size(), 2u);
    EXPECT_EQ(f.alumnos[0].grupo, "1A");
    EXPECT_EQ(f.alumnos[0].envios, 2);
    EXPECT_EQ(f.alumnos[0].pa, 88) << "7 of 8 is 87.5, halves to even";
    EXPECT_EQ(f.alumnos[0].pf, 12);
    ASSERT_EQ(f.alumnos[0].intentos.size(), 2u);
    // The sends are listed oldest first in both reading orders: 2 of 8 is 25, then 7 of 8 is 88.
    EXPECT_EQ(f.alumnos[0].intentos[0].pa, 25);
    EXPECT_EQ(f.alumnos[0].intentos[1].pa, 88);
    EXPECT_EQ(f.alumnos[1].envios, 1);
  }
}

// A results mail forwarded as an attachment, as a teacher keeps one.
std::string reenviado(const std::string& original) {
  // The outer subject starts with "Fwd:", so by itself this mail would not count as results; what
  // counts is the whole mail inside the message/rfc822 part. The outer mail has a Message-ID of
  // its own, so it cannot be told as a repeat by that.
  return "From: profesora@colegio.example\r\nSubject: Fwd: Ejercicios de morfemas\r\n"
         "Message-ID: <reenvio.1@colegio.example>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"fw\"\r\n\r\n--fw\r\n"
         "Content-Type: text/plain; charset=UTF-8\r\n\r\nLo reenvío.\r\n--fw\r\n"
         "Content-Type: message/rfc822\r\n\r\n" +
         original + "\r\n--fw--\r\n";
}

// One pupil who went 100 % → 12 % → 38 %, typing the name three ways, with the
// same mails read again in a copy and a forward: three sends, and the figure
// the teacher chooses.
TEST(Informe, EverySendOfOnePupilAndTheChosenGrade) {
  // The three spellings differ in capitals, accents and blanks but have to be taken for one pupil,
  // and likewise "6º B" and "6º b" for one group. The dates set the order 100, 12, 38, whichever
  // way the mails are read.
  const std::string cien = correoResultados(ejercicioDe("Luc\xED"
                                                        "a N\xFA\xF1"
                                                        "ez",
                                                        "6\xBA B", 4, 8),
                                            "f.txt", "Mon, 14 Dec 2026 09:00:00 +0100");
  const std::string doce = correoResultados(ejercicioDe("lucia nu\xF1"
                                                        "ez ",
                                                        "6\xBA B", 4, 1),
                                            "f.txt", "Mon, 14 Dec 2026 10:00:00 +0100");
  const std::string treinta = correoResultados(ejercicioDe("  LUC\xCD"
                                                           "A  N\xDA\xD1"
                                                           "EZ",
                                                           "6\xBA b", 4, 3),
                                               "f.txt", "Tue, 15 Dec 2026 11:00:00 +0100");
  // `bajo` says whether the chosen figure falls under the threshold of 50 used below. A mean of
  // exactly 50 is not marked, so the comparison is strict.
  struct Caso {
    NotaElegida nota;
    int pa;
    bool bajo;
  };
  // The mean of 100, 12.5 → 12 and 37.5 → 38 is 50.
  for (const Caso c : {Caso{NotaElegida::Ultima, 38, true}, Caso{NotaElegida::Mejor, 100, false},
                       Caso{NotaElegida::Primera, 100, false}, Caso{NotaElegida::Media, 50, false}}) {
    SCOPED_TRACE(textoNota(c.nota));
    Informe informe;
    // Read out of date order and with one mail twice. With the forward that makes five mails read:
    // three results and two repeats, the second `treinta` and the forwarded `doce`.
    for (const std::string* m : {&treinta, &cien, &doce, &treinta}) informe.anade(*m);
    informe.anade(reenviado(doce));
    EXPECT_EQ(informe.leidos(), 5);
    EXPECT_EQ(informe.deResultados(), 3);
    EXPECT_EQ(informe.repetidos(), 2);
    const InformeFichero f = informe.calcula("f.txt", {c.nota, 50, OrdenAlumnos::Apellido});
    ASSERT_EQ(f.alumnos.size(), 1u);
    const auto& a = f.alumnos[0];
    EXPECT_EQ(a.alumno, "Lucía Núñez")
        << "each form typed once: the one with capitals, accents and small letters";
    EXPECT_EQ(a.grupo, "6º B") << "typed so twice of three";
    EXPECT_EQ(a.envios, 3);
    ASSERT_EQ(a.intentos.size(), 3u);
    EXPECT_EQ(a.intentos[0].pa, 100);
    EXPECT_EQ(a.intentos[1].pa, 12);
    EXPECT_EQ(a.intentos[2].pa, 38);
    EXPECT_EQ(a.pa, c.pa);
    EXPECT_EQ(a.bajoUmbral, c.bajo);
    const std::string html = paginaInforme(f);
    EXPECT_NE(html.find(textoNota(c.nota)), std::string::npos) << "the page says which figure it shows";
    EXPECT_NE(html.find("3: 100 → 12 → 38 %"), std::string::npos);
  }
  // A forward alone is the mail it carries.
  Informe solo;
  // With no other copy read before it, the forwarded mail is not a repeat and counts as a results
  // mail.
  solo.anade(reenviado(doce));
  EXPECT_EQ(solo.deResultados(), 1);
  ASSERT_EQ(solo.calcula("f.txt").alumnos.size(), 1u);
}

TEST(Informe, NamesFoldedForComparisonAndSortedBySurname) {
  // The comparison key has no blanks at the ends, a single one between words, no accents and only
  // capitals.
  EXPECT_EQ(claveAlumno("  Lucía   Núñez "), "LUCIA NUNEZ");
  EXPECT_EQ(claveAlumno("LUCÍA NÚÑEZ"), claveAlumno("lucia nuñez"));
  EXPECT_NE(claveAlumno("李 明"), claveAlumno("王 明")) << "letters with no plain form stay themselves";
  // Three- and four-byte characters are themselves too, never taken for a letter.
  EXPECT_NE(claveAlumno("王 明"), claveAlumno("琪 明"));
  EXPECT_EQ(claveAlumno("o’brien"), "O’BRIEN");
  EXPECT_EQ(claveAlumno("Ana 😀"), "ANA 😀");
  // A byte that is no UTF-8 is read as Windows-1252, and the blank after it kept.
  EXPECT_EQ(claveAlumno("Jos\xE9 luis"), "JOSE LUIS");
  // The first word is taken for the given name and moved to the end, so "Lucía Núñez Gil" sorts
  // under N. A name of one word is its own key.
  EXPECT_EQ(claveApellido("Lucía Núñez Gil"), "NUNEZ GIL LUCIA");
  EXPECT_EQ(claveApellido("Luis"), "LUIS");
  NotaElegida n{};
  // The word is recognised whatever its capitals, and an unknown one is refused with false.
  EXPECT_TRUE(leeNotaElegida("Última", n));
  EXPECT_EQ(n, NotaElegida::Ultima);
  EXPECT_TRUE(leeNotaElegida("media", n));
  EXPECT_EQ(n, NotaElegida::Media);
  EXPECT_FALSE(leeNotaElegida("peor", n));
}

// Two groups, each its own section with mean and median, pupils by surname
// (or by name), those under the threshold marked.
TEST(Informe, GroupsAtAGlance) {
  Informe informe;
  informe.anade(correoResultados(ejercicioDe("Zoe Abad", "1A", 4, 2), "f.txt", kFecha));  // 25
  informe.anade(correoResultados(ejercicioDe("Luis", "1A", 4, 8), "f.txt", kFecha));      // 100
  informe.anade(correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", kFecha));  // 62
  // With the Date tied, the mail read last counts. It matters for the threshold of 60 used below:
  // 62 would leave her above it, while 50 puts her under.
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 4), "f.txt", kFecha));  // same moment, read last: 50
  informe.anade(correoResultados(ejercicioDe("Eva Sanz", "1B", 4, 3), "f.txt", kFecha));  // 38
  informe.anade(correoResultados(ejercicioDe("Blas Gil", "1B", 4, 6), "f.txt", kFecha));  // 75
  const InformeFichero f = informe.calcula("f.txt", {NotaElegida::Ultima, 60, OrdenAlumnos::Apellido});
  ASSERT_EQ(f.grupos.size(), 2u);
  std::vector<std::string> orden;
  for (const auto& a : f.alumnos) orden.push_back(a.alumno);
  // Groups come first and the surname orders the pupils inside each: ABAD, LUIS, RUIZ in 1A, then
  // GIL, SANZ in 1B. The list is a single one for the whole class.
  EXPECT_EQ(orden, (std::vector<std::string>{"Zoe Abad", "Luis", "Ana Ruiz", "Blas Gil", "Eva Sanz"}));
  EXPECT_EQ(f.grupos[0].nombre, "1A");
  // A group is a range of positions in `f.alumnos`, with `hasta` one past its last pupil, so the
  // difference is the number of pupils. The ranges hold only for the order in which this result
  // was calculated.
  EXPECT_EQ(f.grupos[0].hasta - f.grupos[0].desde, 3u);
  EXPECT_EQ(f.grupos[0].media, 58) << "(25 + 100 + 50) / 3 = 58.3";
  // The middle one of 25, 50 and 100. Group 1B has two pupils, so its median is the mean of both,
  // rounded like the other figures.
  EXPECT_EQ(f.grupos[0].mediana, 50);
  EXPECT_EQ(f.grupos[0].bajoUmbral, 2);
  EXPECT_EQ(f.grupos[1].media, 56) << "(38 + 75) / 2 = 56.5, halves to even";
  EXPECT_EQ(f.grupos[1].mediana, 56);
  EXPECT_EQ(f.grupos[1].bajoUmbral, 1);
  // Calculated again from the mails already gathered; only the order changes, and inside 1A the
  // full name puts Ana before Luis and Zoe.
  const InformeFichero porNombre = informe.calcula("f.txt", {NotaElegida::Ultima, 60, OrdenAlumnos::Nombre});
  EXPECT_EQ(porNombre.alumnos[0].alumno, "Ana Ruiz");
  const std::string html = paginaInforme(f);
  EXPECT_NE(html.find("<h2>Grupo 1A</h2>"), std::string::npos);
  EXPECT_NE(html.find("3 alumnos · media 58 % · mediana 50 % · 2 por debajo del 60 %"), std::string::npos);
  EXPECT_LT(html.find("<h2>Grupo 1A</h2>"), html.find("<h2>Grupo 1B</h2>"));
  EXPECT_LT(html.find("Zoe Abad"), html.find(">Luis<"));
  std::size_t marcas = 0;
  // Counts the marked rows of the page: two of 1A, with 25 and 50, and one of 1B, with 38. Each
  // search starts one character after the last match, so no row is counted twice.
  for (std::size_t p = html.find("<tr class=\"bajo\""); p != std::string::npos;
       p = html.find("<tr class=\"bajo\"", p + 1))
    ++marcas;
  EXPECT_EQ(marcas, 3u);
}

// A pupil's name and group as shown: the spelling typed most often; of
// spellings typed as often, the one with capitals, then more accents, then
// capitals and small letters over all capitals; then the latest.
TEST(Informe, NameAndGroupAsTypedMostOften) {
  struct Caso {
    std::vector<std::pair<const char*, const char*>> envios;  // name and group, oldest first (Windows-1252)
    const char *alumno, *grupo;
  };
  // Name and group are chosen apart from each other. In the seventh case both spellings of the
  // name have capitals and no accents, so the latest wins and gives "Ana Gil ruiz", with its extra
  // blanks removed; for the group "1A" beats the later "1a" because it has a capital. In the third
  // and fourth cases the result is the same in either order, since the tie is settled before the
  // dates are looked at.
  const Caso casos[] = {
      {{{"Luc\xED"
         "a N\xFA\xF1"
         "ez Prieto",
         "1\xBA ESO A"},
        {"Luc\xED"
         "a N\xFA\xF1"
         "ez Prieto",
         "1\xBA ESO A"},
        {"lucia nu\xF1"
         "ez prieto",
         "1\xBA eso a"}},
       "Lucía Núñez Prieto",
       "1º ESO A"},
      {{{"lucia nu\xF1"
         "ez",
         "1\xBA eso a"},
        {"lucia nu\xF1"
         "ez",
         "1\xBA eso a"},
        {"Luc\xED"
         "a N\xFA\xF1"
         "ez",
         "1\xBA ESO A"}},
       "lucia nuñez",
       "1º eso a"},
      {{{"lucia nu\xF1"
         "ez",
         "1\xBA eso a"},
        {"Luc\xED"
         "a N\xFA\xF1"
         "ez",
         "1\xBA ESO A"}},
       "Lucía Núñez",
       "1º ESO A"},
      {{{"Luc\xED"
         "a N\xFA\xF1"
         "ez",
         "1\xBA ESO A"},
        {"lucia nu\xF1"
         "ez",
         "1\xBA eso a"}},
       "Lucía Núñez",
       "1º ESO A"},
      {{{"LUC\xCD"
         "A N\xDA\xD1"
         "EZ",
         "6\xBA B"},
        {"Luc\xED"
         "a N\xFA\xF1"
         "ez",
         "6\xBA b"}},
       "Lucía Núñez",
       "6º B"},
      {{{"Lucia Nunez", "6B"},
        {"Luc\xED"
         "a N\xFA\xF1"
         "ez",
         "6B"},
        {"Lucia Nunez", "6B"}},
       "Lucia Nunez",
       "6B"},
      {{{"Ana Gil Ruiz", "1A"}, {"Ana  Gil ruiz ", "1a"}}, "Ana Gil ruiz", "1A"},
      {{{"Ana Gil ruiz", "1a"}, {"Ana Gil Ruiz", "1A"}}, "Ana Gil Ruiz", "1A"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.alumno);
    Informe informe;
    // Each send is dated an hour after the one before, so the order of the list is the order in
    // time on which the last tie-break depends. From 9 there is room for fifteen sends in the day.
    int hora = 9;
    for (const auto& [alumno, grupo] : c.envios)
      informe.anade(correoResultados(ejercicioDe(alumno, grupo, 2, 3), "f.txt",
                                     "Tue, 15 Dec 2026 " + std::to_string(hora++) + ":00:00 +0100"));
    const InformeFichero f = informe.calcula("f.txt");
    ASSERT_EQ(f.alumnos.size(), 1u);
    EXPECT_EQ(f.alumnos[0].alumno, c.alumno);
    EXPECT_EQ(f.alumnos[0].grupo, c.grupo);
    ASSERT_EQ(f.grupos.size(), 1u);
    EXPECT_EQ(f.grupos[0].nombre, c.grupo);
    const std::string html = paginaInforme(f), csv = tablaInforme(f);
    EXPECT_NE(html.find("<td>" + std::string(c.alumno) + "</td>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Grupo " + std::string(c.grupo) + "</h2>"), std::string::npos);
    // The line end in front ties the match to the start of a row, where the name is the first
    // column, followed by the group.
    EXPECT_NE(csv.find("\r\n" + std::string(c.alumno) + ";" + c.grupo + ";"), std::string::npos) << csv;
  }
}

// With two groups, each group's figures are its pupils' alone, and the class's
// are all of them.
TEST(Informe, EachGroupHasItsOwnFigures) {
  Informe informe;
  informe.anade(correoResultados(ejercicioDe("Ana", "1A", 2, 4), "f.txt", kFecha));
  informe.anade(correoResultados(ejercicioDe("Eva", "1A", 2, 1), "f.txt", kFecha));
  informe.anade(correoResultados(ejercicioDe("Ivo", "1B", 3, 0), "f.txt", kFecha));
  const InformeFichero f = informe.calcula("f.txt");
  ASSERT_EQ(f.grupos.size(), 2u);
  // Puts names, counts and order into one text, so a single comparison checks all three.
  auto categorias = [](const InformeFichero::Cifras& c) {
    std::string s;
    for (const auto& t : c.categorias)
      s += t.nombre + " " + std::to_string(t.aciertos) + "/" + std::to_string(t.total) + " ";
    return s;
  };
  // Ana has both words right and Eva only the LEXEMA of the first: 2 + 1 of 4 and 2 + 0 of 4.
  // Ivo's three words, all wrong, add 3 to each total of the class and nothing to its right
  // answers.
  EXPECT_EQ(categorias(f.grupos[0].cifras), "LEXEMA 3/4 SUFIJO 2/4 ");
  EXPECT_EQ(categorias(f.grupos[1].cifras), "LEXEMA 0/3 SUFIJO 0/3 ");
  EXPECT_EQ(categorias(f.clase), "LEXEMA 3/7 SUFIJO 2/7 ");
  EXPECT_EQ(f.grupos[0].cifras.palabras.size(), 2u);
  EXPECT_EQ(f.grupos[1].cifras.palabras.size(), 3u) << "palabra3 only in 1B";
  // The words are ordered hardest first, and palabra3, which only Ivo was asked, has no right
  // answer.
  EXPECT_EQ(f.clase.palabras.front().nombre, "palabra3");
  ASSERT_FALSE(f.grupos[0].cifras.preguntas.empty());
  EXPECT_EQ(f.grupos[0].cifras.preguntas.front().total, 2);
  const std::string html = paginaInforme(f);
  EXPECT_NE(html.find("<h3>Aciertos del grupo 1B por categoría</h3>"), std::string::npos);
  EXPECT_NE(html.find("<h2>Toda la clase</h2>"), std::string::npos);
}

// What the class gets wrong, per word and category: hardest first, ties
// sharing their place, the wrong answers most frequent first; weakest
// categories with their counts, ties named together.
TEST(Informe, WhatTheClassGetsWrong) {
  // Starts from two words with all four answers right and turns the second into "panes", pan + es,
  // with the answers given. In these tables the first index is the category, 1 for the LEXEMA and
  // 4 for the SUFIJO, and the second is the word.
  auto pupila = [](const std::string& nombre, const std::string& lexema, const std::string& sufijo) {
    Ejercicio e = ejercicioDe(nombre, "1A", 2, 4);
    e.Palabras[1] = "panes";
    e.Soluciones[1][1] = "pan";
    e.Soluciones[4][1] = "es";
    e.Respuestas[1][1] = lexema;
    e.Respuestas[4][1] = sufijo;
    // The marks have to be worked out again after the solutions and answers change; otherwise the
    // ones `ejercicioDe` set would remain and a wrong answer would still count as right.
    for (int k : {1, 4}) e.Corregidas[k][1] = corrigeRespuesta(e.Soluciones[k][1], e.Respuestas[k][1]);
    return e;
  };
  Informe informe;
  informe.anade(correoResultados(pupila("Ana", "pan", "s"), "f.txt", kFecha));
  informe.anade(correoResultados(pupila("Eva", "pan", "s"), "f.txt", kFecha));
  informe.anade(correoResultados(pupila("Ivo", "pa", "nes"), "f.txt", kFecha));
  informe.anade(correoResultados(pupila("Olga", "pane", "es"), "f.txt", kFecha));
  const InformeFichero f = informe.calcula("f.txt");
  // Two words with two categories each. The suffix of "panes" was answered s, s, nes and es, so 1
  // of 4 is right and it comes first; its stem was answered pan, pan, pa and pane, 2 of 4.
  ASSERT_EQ(f.clase.preguntas.size(), 4u);
  EXPECT_EQ(f.clase.preguntas[0].palabra, "panes");
  EXPECT_EQ(f.clase.preguntas[0].categoria, "SUFIJO");
  EXPECT_EQ(f.clase.preguntas[0].esperada, "es");
  EXPECT_EQ(f.clase.preguntas[0].aciertos, 1);
  EXPECT_EQ(f.clase.preguntas[0].total, 4);
  EXPECT_EQ(f.clase.preguntas[0].puesto, 1);
  // Only the wrong answers are listed, each with the number of pupils who gave it; the right "es"
  // is not among them.
  EXPECT_EQ(f.clase.preguntas[0].errores, (std::vector<std::pair<std::string, int>>{{"s", 2}, {"nes", 1}}));
  EXPECT_EQ(f.clase.preguntas[1].categoria, "LEXEMA");
  EXPECT_EQ(f.clase.preguntas[1].porcentaje, 50);
  EXPECT_EQ(f.clase.preguntas[1].puesto, 2);
  // palabra2's two categories: all right, tied.
  EXPECT_EQ(f.clase.preguntas[2].puesto, 3);
  EXPECT_EQ(f.clase.preguntas[3].puesto, 3);
  EXPECT_TRUE(f.clase.preguntas[3].errores.empty());
  const std::string html = paginaInforme(f);
  EXPECT_NE(
      html.find("<td><span class=\"w\">panes</span></td><td>SUFIJO</td><td><span class=\"w\">es</span></td>"
                "<td class=\"n\" data-v=\"25\">25 % (1 de 4)</td>"
                "<td><span class=\"w\">«s»</span> ×2, <span class=\"w\">«nes»</span> ×1</td>"),
      std::string::npos);
  // Ana: LEXEMA 2 of 2, SUFIJO 1 of 2. Olga: LEXEMA 1 of 2, SUFIJO 2 of 2. Ivo: both 1 of 2, a tie.
  std::map<std::string, std::string> debil;
  // Kept by name, so the checks do not depend on the order of the pupils.
  for (const auto& a : f.alumnos) debil[a.alumno] = textoCategoriaDebil(a);
  EXPECT_EQ(debil["Ana"], "SUFIJO 50 % (1 de 2)");
  EXPECT_EQ(debil["Olga"], "LEXEMA 50 % (1 de 2)");
  EXPECT_EQ(debil["Ivo"], "LEXEMA 50 % (1 de 2), SUFIJO 50 % (1 de 2)");
  EXPECT_NE(
      html.find("<td><span class=\"w\">LEXEMA 50 % (1 de 2)</span>, <span class=\"w\">SUFIJO 50 % (1 de "
                "2)</span></td>"),
      std::string::npos);
}

// A row with no expected answer (the word has no solution there, the pupil
// wrote one): a failure of the pupil, nothing to re-teach.
TEST(Informe, AnswerWhereNoneWasExpectedCountsAsAFailure) {
  const std::string csv =
      std::string(kBom) +
      "Alumno;Grupo;Fichero;Fecha;Palabra;Categoría;Respuesta esperada;Respuesta del alumno;Acierto\r\n"
      "Ana;1A;f.txt;2026-12-15 10:31:05;casa;LEXEMA;cas;cas;sí\r\n"
      "Ana;1A;f.txt;2026-12-15 10:31:05;casa;PREFIJO;;re;no\r\n";
  Informe informe;
  informe.anade(
      correoConAdjunto("Ejercicios de morfemas x", {"resultados-f-Ana.csv", "text/csv; charset=UTF-8", csv}));
  // The text after << is evaluated only when the assertion fails, and then there is an element 0
  // to read.
  ASSERT_TRUE(informe.defectuosos().empty()) << informe.defectuosos()[0].motivo;
  const InformeFichero f = informe.calcula("f.txt");
  ASSERT_EQ(f.alumnos.size(), 1u);
  EXPECT_EQ(f.alumnos[0].pa, 50);
  EXPECT_EQ(textoCategoriaDebil(f.alumnos[0]), "PREFIJO 0 % (0 de 1)");
  // The row without an expected answer lowers the pupil's figure to 1 of 2 and counts in its
  // category, but makes no question of the class. That is why there is one question here and two
  // categories below.
  ASSERT_EQ(f.clase.preguntas.size(), 1u);
  EXPECT_EQ(f.clase.preguntas[0].categoria, "LEXEMA");
  ASSERT_EQ(f.clase.categorias.size(), 2u);
}

TEST(Informe, ClassFiguresPerCategoryWordAndPupil) {
  Informe informe;
  // Ana gets the first 5 answers right: words 1, 2 whole and word 3's LEXEMA.
  informe.anade(correoResultados(ejercicioDe("Ana", "1A", 4, 5), "f.txt", kFecha));
  // Álvaro gets the first 1 right.
  informe.anade(correoResultados(ejercicioDe("\xC1lvaro", "1A", 4, 1), "f.txt", kFecha));
  // Zoe's older program sent no attachment.
  informe.anade(correoResultados(ejercicioDe("Zoe", "1A", 4, 0), "f.txt", kFecha, false, 75, 25));
  informe.anade(correoResultados(ejercicioDe("Eva", "2B", 2, 4), "otro.txt", kFecha));
  // A mail with another subject is counted as read and gives neither a pupil nor a file: five
  // read, four of results, one other.
  informe.anade("Subject: Reunión de claustro\r\n\r\nNada que ver.\r\n");

  EXPECT_EQ(informe.leidos(), 5);
  EXPECT_EQ(informe.deResultados(), 4);
  EXPECT_EQ(informe.otros(), 1);
  EXPECT_EQ(informe.ficheros(), (std::vector<std::string>{"f.txt", "otro.txt"}));

  const InformeFichero f = informe.calcula("f.txt");
  ASSERT_EQ(f.alumnos.size(), 3u);
  // Accents do not send Álvaro after Zoe.
  EXPECT_EQ(f.alumnos[0].alumno, "Álvaro");
  EXPECT_EQ(f.alumnos[1].alumno, "Ana");
  EXPECT_EQ(f.alumnos[2].alumno, "Zoe");
  EXPECT_EQ(f.alumnos[0].pa, 12) << "1 of 8 is 12.5, halves to even";
  EXPECT_EQ(f.alumnos[1].pa, 62) << "5 of 8 is 62.5, halves to even";
  EXPECT_EQ(f.alumnos[1].pf, 38);
  EXPECT_EQ(f.alumnos[2].pa, 75);
  EXPECT_EQ(f.alumnos[1].fecha, "15/12/2026 10:31");
  EXPECT_EQ(f.alumnos[2].fecha, "15/12/2026 10:31") << "from the Date header, in its own zone";
  // Ana: LEXEMA 3 of 4, SUFIJO 2 of 4 -> SUFIJO; Álvaro: LEXEMA 1 of 4, SUFIJO 0 of 4.
  EXPECT_EQ(textoCategoriaDebil(f.alumnos[1]), "SUFIJO 50 % (2 de 4)");
  EXPECT_EQ(textoCategoriaDebil(f.alumnos[0]), "SUFIJO 0 % (0 de 4)");
  // A dash means that the categories are not known, because no rows came with the mail. It is not
  // the same as "ninguna", expected below for a pupil who has everything right.
  EXPECT_EQ(textoCategoriaDebil(f.alumnos[2]), "—");
  EXPECT_EQ(f.sinDetalle, 1);

  ASSERT_EQ(f.clase.categorias.size(), 2u);
  EXPECT_EQ(f.clase.categorias[0].nombre, "LEXEMA");
  // Ana's 3 and Álvaro's 1, out of 4 words each. Zoe's mail has no rows, so she adds nothing to
  // the total, though she is in the list of pupils and counted in `sinDetalle`.
  EXPECT_EQ(f.clase.categorias[0].aciertos, 4);
  EXPECT_EQ(f.clase.categorias[0].total, 8);
  EXPECT_EQ(f.clase.categorias[0].porcentaje, 50);
  EXPECT_EQ(f.clase.categorias[1].nombre, "SUFIJO");
  EXPECT_EQ(f.clase.categorias[1].porcentaje, 25);

  // palabra4: 0 of 4, palabra3: 1 of 4, palabra2: 2 of 4, palabra1: 3 of 4.
  ASSERT_EQ(f.clase.palabras.size(), 4u);
  EXPECT_EQ(f.clase.palabras[0].nombre, "palabra4");
  EXPECT_EQ(f.clase.palabras[1].nombre, "palabra3");
  EXPECT_EQ(f.clase.palabras[1].porcentaje, 25);
  EXPECT_EQ(f.clase.palabras[3].nombre, "palabra1");
  EXPECT_EQ(f.clase.palabras[3].porcentaje, 75);

  const InformeFichero otro = informe.calcula("otro.txt");
  ASSERT_EQ(otro.alumnos.size(), 1u);
  EXPECT_EQ(textoCategoriaDebil(otro.alumnos[0]), "ninguna");
  EXPECT_TRUE(otro.alumnos[0].categoriasDebiles.empty()) << "all right: no figures of a weakest category";
}

TEST(Informe, PageIsSelfContainedSpanishAndEscaped) {
  Informe informe;
  // The name has all the characters that need care on the page, and its quotes need it in the
  // table too. With 3 of 4 right, the second word is left at 1 of 2.
  informe.anade(correoResultados(ejercicioDe("<b>Ana</b> & \"Eva\"", "1A", 2, 3), "f.txt", kFecha));
  const InformeFichero f = informe.calcula("f.txt");
  const std::string html = paginaInforme(f);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"es\">"));
  EXPECT_NE(html.find("&lt;b&gt;Ana&lt;/b&gt; &amp; &quot;Eva&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<b>Ana"), std::string::npos);
  // A small inline script at most, loading nothing from anywhere.
  for (const char* prohibido : {"src=", "href=", "@import", "url(", "http", "fetch(", "XMLHttpRequest"}) {
    EXPECT_EQ(html.find(prohibido), std::string::npos) << prohibido;
  }
  // The first plain script tag has to be the last script tag of any form, so there is one at most
  // and it has no attributes. On a page without scripts both searches find nothing and are equal
  // as well.
  EXPECT_EQ(html.find("<script>"), html.rfind("<script"));
  EXPECT_NE(html.find("class=\"grafico\""), std::string::npos);
  EXPECT_NE(html.find("Aciertos de la clase por categoría"), std::string::npos);
  EXPECT_NE(html.find("50 % (1 de 2)"), std::string::npos) << "the word bar's figure";

  // The table has its own rules: the name keeps its < and & as typed, and since it contains quotes
  // the field is quoted and each inner quote doubled. The byte order mark is a literal apart
  // because the "A" of "Alumno" is a hex digit and would be taken into the escape.
  EXPECT_EQ(tablaInforme(f),
            "\xEF\xBB\xBF"
            "Alumno;Grupo;Aciertos %;Fallos %;Fecha;Envíos;Categoría más débil;"
            "Aciertos de cada envío %;Por debajo del umbral\r\n"
            "\"<b>Ana</b> & \"\"Eva\"\"\";1A;75;25;15/12/2026 10:31;1;SUFIJO 50 % (1 de 2);75;no\r\n");
}

// How many mails were read, in singular where a count is one: on the index
// page and in the command line's summary alike.
TEST(Informe, ReadingSummarySaysOneInTheSingular) {
  struct Caso {
    int resultados, otros, rotos;
    const char* resumen;
  };
  const Caso casos[] = {
      {1, 0, 0,
       "1 correo leído: 1 de resultados, 0 de otros asuntos (no se usan) y 0 que no se pudieron leer."},
      {0, 1, 1, "2 correos leídos: 0 de resultados, 1 de otro asunto (no se usa) y 1 que no se pudo leer."},
      {2, 3, 2,
       "7 correos leídos: 2 de resultados, 3 de otros asuntos (no se usan) y 2 que no se pudieron leer."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.resumen);
    Informe informe;
    // Each pupil has a different name, because the same mail read twice would count as a repeat
    // and not as another one of results.
    for (int i = 0; i < caso.resultados; ++i)
      informe.anade(correoResultados(ejercicioDe("Ana" + std::to_string(i), "1A", 2, 3), "f.txt", kFecha));
    // Adds mails of other subjects by their number alone, without reading any text; they still
    // enter the total, as in 2 + 3 + 2 = 7.
    informe.cuentaOtros(caso.otros);
    // The subject is that of a results mail but the body has no results line, so each one counts
    // as unreadable. They are identical and still counted one by one, as the 2 of the last case
    // shows.
    for (int i = 0; i < caso.rotos; ++i)
      informe.anade("Subject: Ejercicios de morfemas roto\r\n\r\nnada\r\n");
    EXPECT_EQ(resumenLectura(informe), caso.resumen);
    // The page has to carry the very sentence the function returns, so the two cannot come to
    // differ.
    EXPECT_NE(indiceInforme(informe, {}).find(std::string("<p class=\"sub\">") + caso.resumen + "</p>"),
              std::string::npos);
  }
}

// The note under the tables says in plain words how a percentage is rounded.
TEST(Informe, RoundingIsExplainedInPlainWords) {
  Informe informe;
  informe.anade(correoResultados(ejercicioDe("Ana", "1A", 4, 5), "f.txt", kFecha));
  const std::string html = paginaInforme(informe.calcula("f.txt"));
  EXPECT_NE(html.find("se redondean al número entero más cercano; si quedan justo en medio, al número par "
                      "(12,5 % se queda en 12 % y 13,5 % sube a 14 %)"),
            std::string::npos);
  EXPECT_EQ(html.find("al par)"), std::string::npos);
  // Ties the note to the calculation: the page explains rounding halves to the even number, and a
  // real figure has to follow it.
  EXPECT_EQ(informe.calcula("f.txt").alumnos.at(0).pa, 62) << "5 of 8, 62.5 to the even 62 as the note says";
}

}  // namespace
}  // namespace telvio

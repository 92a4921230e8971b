/*
 * Checks the text of an outgoing mail piece by piece: headers, quoted-printable body, base64,
 * accepted addresses, dates and message ids. Message tests start from datosBase and change a field
 * or two, so a failure points at that change. Subjects and bodies are encoded, decoded again with
 * the helpers of the test server and compared with the original, while lineasCorrectas checks the
 * line lengths. The date tests change TZ for the whole process and call tzset after each change,
 * so they cannot share a process with other threads that read the zone.
 */
#include "ComposicionCorreo.h"
#include "Direcciones.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "ServidorPrueba.h"
#include "Texto.h"

namespace telvio {
namespace {

using prueba::decodificaQP;

// Valid in every field, and returned by value so that each test alters its own copy. The body
// holds "º" and "=", which quoted-printable has to escape.
DatosMensaje datosBase() {
  DatosMensaje d;
  d.remitente = "telvio@colegio.example";
  d.destinatarios = {"profesora@colegio.example"};
  d.asunto = "Ejercicios de morfemas 15/12/26 9:05";
  d.cuerpo = "Ana, 6ºB  palabras.txt = Aciertos: 80 % Fallos: 20 %\r\n";
  d.fecha = "Tue, 15 Dec 2026 09:05:00 +0100";
  d.idMensaje = "<0123abcd.4567ef01@colegio.example>";
  return d;
}

// Every line ends in CR LF, none is longer than `maximo` bytes, no bare CR or LF.
::testing::AssertionResult lineasCorrectas(const std::string& texto, std::size_t maximo) {
  // Empty text passes: it has no line to end, and the loop below never runs.
  if (!texto.empty() && !texto.ends_with("\r\n")) {
    return ::testing::AssertionFailure() << "does not end in CR LF";
  }
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const std::size_t fin = texto.find("\r\n", inicio);
    if (fin == std::string::npos) return ::testing::AssertionFailure() << "line without CR LF";
    const std::string linea = texto.substr(inicio, fin - inicio);
    // The text was cut at the first CR LF, so a CR or LF left in the piece stands alone:
    // "a\rb\r\n" gives the piece "a\rb" and fails.
    if (linea.find_first_of("\r\n") != std::string::npos) {
      return ::testing::AssertionFailure() << "bare CR or LF in: " << linea;
    }
    // The length leaves out the CR LF, as the mail standards count their limits of 998, 78 and 76.
    if (linea.size() > maximo) {
      return ::testing::AssertionFailure() << "line of " << linea.size() << " bytes";
    }
    inicio = fin + 2;
  }
  return ::testing::AssertionSuccess();
}

// Keeps the CR LF of the last header (+ 2), while cuerpoQP skips all four bytes of the blank line.
// Both need that blank line to be present.
std::string cabeceras(const std::string& m) { return m.substr(0, m.find("\r\n\r\n") + 2); }
std::string cuerpoQP(const std::string& m) { return m.substr(m.find("\r\n\r\n") + 4); }

TEST(ComponeMensaje, HeadersInOrderThenBlankLineThenBody) {
  const std::string m = componeMensaje(datosBase());
  EXPECT_EQ(cabeceras(m),
            "Date: Tue, 15 Dec 2026 09:05:00 +0100\r\n"
            "Message-ID: <0123abcd.4567ef01@colegio.example>\r\n"
            "From: telvio@colegio.example\r\n"
            "To: profesora@colegio.example\r\n"
            "Subject: Ejercicios de morfemas 15/12/26 9:05\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n");
  // "º" is two bytes in UTF-8, C2 BA, hence two escapes; "=" is 3D, and "%" stays as it is.
  EXPECT_EQ(cuerpoQP(m), "Ana, 6=C2=BAB  palabras.txt =3D Aciertos: 80 % Fallos: 20 %\r\n");
  EXPECT_TRUE(lineasCorrectas(m, 998));
}

TEST(ComponeMensaje, SeveralRecipientsFoldedOnePerLine) {
  DatosMensaje d = datosBase();
  d.destinatarios = {"a@x.example", "b@y.example", "c@z.example"};
  const std::string m = componeMensaje(d);
  // The blank that opens each following line makes it a continuation of To; without it the line
  // would be read as a new header.
  EXPECT_NE(m.find("To: a@x.example,\r\n b@y.example,\r\n c@z.example\r\n"), std::string::npos);
}

struct CasoAsunto {
  const char* nombre;
  std::string asunto;
  bool codificado;
  // GoogleTest prints the case through this, so a failure shows its short name.
  friend void PrintTo(const CasoAsunto& c, std::ostream* os) { *os << c.nombre; }
};

class AsuntoTest : public ::testing::TestWithParam<CasoAsunto> {};

TEST_P(AsuntoTest, DecodesBackToTheSubjectWithinLineLimits) {
  DatosMensaje d = datosBase();
  d.asunto = GetParam().asunto;
  const std::string m = componeMensaje(d);
  // 11 is the length of "\r\nSubject: ". Starting at the line break keeps the search from matching
  // inside another header.
  const std::string crudo = cabeceras(m).substr(cabeceras(m).find("\r\nSubject: ") + 11);
  EXPECT_EQ(crudo.starts_with("=?UTF-8?B?"), GetParam().codificado) << crudo;
  EXPECT_EQ(prueba::valorCabecera(m, "Subject"), GetParam().asunto);
  EXPECT_TRUE(lineasCorrectas(cabeceras(m), 78));
}

// The long ASCII subject has no blank to fold at, so it must be encoded to stay within 78. A
// subject that looks like an encoded word is encoded as well, or the reader would decode it into
// something else. The one with a line break must not open a Bcc header of its own. In LongNonAscii
// the run of 0xC3 bytes is not valid UTF-8, yet it has to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casos, AsuntoTest,
    ::testing::Values(CasoAsunto{"Ascii", "Ejercicios de morfemas 15/12/26 9:05", false},
                      // Qt's short time format of some locales uses U+202F before AM/PM.
                      CasoAsunto{"NarrowBlank", "Ejercicios de morfemas 12/15/26, 9:05\u202FAM", true},
                      CasoAsunto{"Accents", "Ejercicios de morfemas 15 dic. 2026 9:05 ñandú", true},
                      CasoAsunto{"LongNonAscii",
                                 "Ejercicios de morfemas " + std::string(60, 'x') + std::string(40, '\xC3') +
                                     "ñ€€€€€€€€€€€€€€€€€€€",
                                 true},
                      CasoAsunto{"LongAsciiWithoutBlanks", std::string(1200, 'a'), true},
                      CasoAsunto{"LooksLikeAnEncodedWord", "=?UTF-8?B?QQ==?=", true},
                      CasoAsunto{"LineBreakInside", "Ejercicios\r\nBcc: intruso@x.example", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoCuerpo {
  const char* nombre;
  std::string cuerpo;
  friend void PrintTo(const CasoCuerpo& c, std::ostream* os) { *os << c.nombre; }
};

class CuerpoQPTest : public ::testing::TestWithParam<CasoCuerpo> {};

TEST_P(CuerpoQPTest, RoundTripsByteForByteWithShortCrLfLines) {
  const std::string qp = codificaQP(GetParam().cuerpo);
  EXPECT_EQ(decodificaQP(QByteArray::fromStdString(qp)).toStdString(), GetParam().cuerpo);
  EXPECT_TRUE(lineasCorrectas(qp, 76));
  // The CR LF put in front lets the search cover the first line as well as the others.
  EXPECT_EQ(("\r\n" + qp).find("\r\n.\r\n"), std::string::npos) << "a lone dot ends DATA";
  EXPECT_EQ(("\r\n" + qp).find("\r\n."), std::string::npos) << "no line opens with a dot";
  for (unsigned char c : qp) EXPECT_TRUE(c == '\r' || c == '\n' || c == '\t' || (c >= 32 && c < 127));
  DatosMensaje d = datosBase();
  d.cuerpo = GetParam().cuerpo;
  EXPECT_TRUE(lineasCorrectas(componeMensaje(d), 998));
}

// LF (10) and CR (13) are not neighbours here, so both are bare and must be escaped; the zero byte
// is kept because the string grows by single characters.
std::string todosLosBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// A body without a final break still has to be encoded in lines ending in CR LF, so it closes with
// a soft break, "=" and CR LF, which decodes to nothing. In LongLineOfEscapes each byte takes
// three characters, so at most 25 of them (75) and the "=" of the soft break fit in 76. In
// DotPushedToTheNextLine, 75 letters and the dot fill exactly 76; a break before the dot would
// leave it alone on its line. The literals of ResultsLine are split because "\xED" would take the
// following "a" as another hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Casos, CuerpoQPTest,
    ::testing::Values(CasoCuerpo{"Empty", ""},
                      CasoCuerpo{"ResultsLine", cp1252AUtf8("Mar\xED"
                                                            "a, 2\xBA"
                                                            "B  f.txt = Aciertos: 50 %\r\n")},
                      CasoCuerpo{"NameWithoutGroup", "Ana,   resumen\r\n"},
                      CasoCuerpo{"NoFinalBreak", "sin salto final"},
                      CasoCuerpo{"BlanksBeforeBreaks", "fin con blanco \r\ny tabulador\t\r\n \t"},
                      CasoCuerpo{"BareCrAndLf", "uno\rdos\nres\n\r\r\n"},
                      CasoCuerpo{"EqualsAndDots", ".\r\n..punto\r\n=3D==\r\nFrom nadie\r\n"},
                      CasoCuerpo{"LongLine", std::string(3000, 'x') + "\r\n"},
                      CasoCuerpo{"LongLineOfEscapes", std::string(500, '=') + std::string(500, '\xE9')},
                      CasoCuerpo{"DotPushedToTheNextLine",
                                 std::string(75, 'y') + ".\r\n" + std::string(74, 'y') + "=."},
                      CasoCuerpo{"LongLineEndingInBlank", std::string(75, 'y') + " "},
                      CasoCuerpo{"EveryByte", todosLosBytes() + todosLosBytes()}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(CodificaQP, WritesReadableTextLiterallyAndBreaksSoftlyAt76) {
  EXPECT_EQ(codificaQP("Aciertos: 80 %\r\n"), "Aciertos: 80 %\r\n");
  // A blank right before a line break may be lost on the way, so it is written as =20.
  EXPECT_EQ(codificaQP("a=b \r\n"), "a=3Db=20\r\n");
  const std::string qp = codificaQP(std::string(100, 'z') + "\r\n");
  // 75 letters and the "=" make 76; the other 25 go on the next line.
  EXPECT_EQ(qp, std::string(75, 'z') + "=\r\n" + std::string(25, 'z') + "\r\n");
}

struct CasoDireccion {
  const char* direccion;
  bool valida;
  // The address itself, quoted, its line breaks written out.
  friend void PrintTo(const CasoDireccion& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.direccion));
  }
};

class DireccionTest : public ::testing::TestWithParam<CasoDireccion> {};

TEST_P(DireccionTest, OnlyPlainAddressesPass) {
  EXPECT_EQ(esDireccionSimple(GetParam().direccion), GetParam().valida);
}

// Narrower than the mail standards: quoted names and non-ASCII letters are refused too, while a
// domain without a dot passes. The case with only a final "\n" catches a pattern whose end mark
// also matches before a last line break.
INSTANTIATE_TEST_SUITE_P(
    Casos, DireccionTest,
    ::testing::Values(
        CasoDireccion{"profesora@colegio.example", true},
        CasoDireccion{"jose.luis+3b@mail.colegio-x.es", true}, CasoDireccion{"a@localhost", true},
        CasoDireccion{"", false}, CasoDireccion{"profesora", false}, CasoDireccion{"@colegio.example", false},
        CasoDireccion{"profesora@", false}, CasoDireccion{"a@b.example\r\nBcc: x@y.example", false},
        CasoDireccion{"a@b.example\n", false}, CasoDireccion{"Profesora <p@colegio.example>", false},
        CasoDireccion{"p@colegio.example, q@colegio.example", false},
        CasoDireccion{"\"a b\"@colegio.example", false}, CasoDireccion{"a..b@colegio.example", false},
        CasoDireccion{".a@colegio.example", false}, CasoDireccion{"a@-colegio.example", false},
        CasoDireccion{"a@colegio..example", false}, CasoDireccion{"niñ@colegio.example", false}));

// The refusal's text, which the pupil would read should it ever reach them.
std::string rechazo(const DatosMensaje& d) {
  // Only std::invalid_argument counts as a refusal; another exception would fail the test. The
  // marker returned at the end cannot be confused with a refusal's text.
  try {
    componeMensaje(d);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "<aceptado>";
}

TEST(ComponeMensaje, RefusesAddressesThatAreNotPlain) {
  DatosMensaje d = datosBase();
  d.remitente = "a@b.example\r\nBcc: x@y.example";
  EXPECT_EQ(rechazo(d), "componeMensaje: remitente o destinatarios no válidos");
  d = datosBase();
  // The first recipient is good and the second bad, so checking only the first would not be
  // enough.
  d.destinatarios = {"p@colegio.example", "q@colegio.example\r\n."};
  EXPECT_EQ(rechazo(d), "componeMensaje: destinatario no válido");
  d = datosBase();
  d.destinatarios.clear();
  EXPECT_EQ(rechazo(d), "componeMensaje: remitente o destinatarios no válidos");
  d = datosBase();
  d.fecha = "Thu, 3 Dec 2026\r\nBcc: x@y.example";
  EXPECT_EQ(rechazo(d), "componeMensaje: fecha o Message-ID no válidos");
}

// RFC 4648's own examples, and the bytes whose sign or top bits matter.
TEST(Base64, StandardAlphabetWithPadding) {
  // The length 3 is given because a string built from the bare literal would stop at its first
  // zero byte. Those bytes split into the six-bit values 0, 15, 63 and 62, which are "A", "P", "/"
  // and "+".
  const std::pair<std::string, const char*> casos[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE", 3), "AP/+"},
      {"\xFB\xEF", "++8="},
  };
  for (const auto& [datos, esperado] : casos) {
    EXPECT_EQ(base64(datos), esperado) << esperado;
  }
}

// 57 bytes to a line of 76 characters; the padding only on the last line.
TEST(Base64, AttachmentLinesOf76Characters) {
  std::string linea;  // "aaa" is "YWFh"
  for (int i = 0; i < 19; ++i) linea += "YWFh";
  EXPECT_EQ(base64EnLineas(""), "");
  EXPECT_EQ(base64EnLineas(std::string(57, 'a')), linea + "\r\n");
  // 57 bytes are 19 groups of three and fill the line; the 58th starts a new one and needs two
  // padding signs. 114 bytes are two full lines, with no empty third.
  EXPECT_EQ(base64EnLineas(std::string(58, 'a')), linea + "\r\nYQ==\r\n");
  EXPECT_EQ(base64EnLineas(std::string(114, 'a')), linea + "\r\n" + linea + "\r\n");
}

TEST(FechaCorreo, Rfc5322DateInTheLocalZone) {
  const char* zona = std::getenv("TZ");
  // Copied into a string, since the pointer from getenv may stop being valid once setenv changes
  // the variable.
  const std::optional<std::string> zonaAntes = zona ? std::optional<std::string>(zona) : std::nullopt;
  setenv("TZ", "Europe/Madrid", 1);
  // Makes the C library take up the new TZ; localtime_r is not obliged to read it again by itself.
  tzset();
  EXPECT_EQ(fechaCorreo(1796271900), "Thu, 3 Dec 2026 05:25:00 +0100");   // 04:25 UTC
  EXPECT_EQ(fechaCorreo(1782710400), "Mon, 29 Jun 2026 07:20:00 +0200");  // summer time
  if (zonaAntes)
    setenv("TZ", zonaAntes->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Day first and a 24-hour clock, with leading zeros, in the local zone: a
// Spanish teacher reads 5 December, not 12 May, and 17:05, not 5:05.
TEST(FechaAsunto, SpanishShortFormInTheLocalZone) {
  setenv("TZ", "Europe/Madrid", 1);
  tzset();
  // The last moment is still 31 December 2026, 23:00, in UTC, so day, month and year all come out
  // wrong if the zone is ignored.
  const std::pair<std::time_t, const char*> casos[] = {
      {1796486700, "05/12/26 17:05"},  // 16:05 UTC
      {1796271900, "03/12/26 05:25"},
      {1782710400, "29/06/26 07:20"},  // summer time
      {1798758000, "01/01/27 00:00"},  // midnight, and the year's last two digits
  };
  for (const auto& [momento, esperado] : casos) {
    EXPECT_EQ(fechaAsunto(momento), esperado) << momento;
  }
  unsetenv("TZ");
  tzset();
}

// Every date of a results mail comes from the same local moment: behind UTC
// by a part of an hour (still the day before), ahead of it by a part of an
// hour, and in the school's own zone.
TEST(FechasLocales, TheSameMomentInEveryFormOfTheMail) {
  struct Caso {
    const char* zona;
    const char* correo;
    const char* asunto;
    const char* csv;
  };
  // 03:25 UTC less 3:30 is 23:55 of the day before, and plus 5:30 is 08:55. The offset of -12600
  // seconds must read -0330; rounding its hours down would give -04.
  const Caso casos[] = {
      {"America/St_Johns", "Wed, 2 Dec 2026 23:55:00 -0330", "02/12/26 23:55", "2026-12-02 23:55:00"},
      {"Asia/Kolkata", "Thu, 3 Dec 2026 08:55:00 +0530", "03/12/26 08:55", "2026-12-03 08:55:00"},
      {"Europe/Madrid", "Thu, 3 Dec 2026 04:25:00 +0100", "03/12/26 04:25", "2026-12-03 04:25:00"},
  };
  constexpr std::time_t kMomento = 1796268300;  // 3 December 2026, 03:25 UTC
  const char* zona = std::getenv("TZ");
  const std::optional<std::string> zonaAntes = zona ? std::optional<std::string>(zona) : std::nullopt;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.zona);
    setenv("TZ", c.zona, 1);
    tzset();
    EXPECT_EQ(fechaCorreo(kMomento), c.correo);
    EXPECT_EQ(fechaAsunto(kMomento), c.asunto);
    EXPECT_EQ(fechaHoraLocal(kMomento), c.csv);
  }
  if (zonaAntes)
    setenv("TZ", zonaAntes->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(NuevoIdMensaje, UniqueAndOnTheSendersDomain) {
  const std::string a = nuevoIdMensaje("colegio.example");
  // Asked for right after the first, most likely within the same second, so the time alone would
  // not tell them apart.
  const std::string b = nuevoIdMensaje("colegio.example");
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with("<") && a.ends_with("@colegio.example>")) << a;
  // A domain with a blank or a line break would spoil the header, so a fixed one under the
  // reserved ".invalid" takes its place.
  EXPECT_TRUE(nuevoIdMensaje("mal dominio\r\n").ends_with("@telvio.invalid>"));
}

}  // namespace
}  // namespace telvio

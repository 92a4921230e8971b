// The IMAP reading on recorded exchanges: the responses as the reader takes
// them apart, fed in chunks of every size, and the mails a session hands out
// from what Dovecot, Gmail, Exchange Online and Cyrus send, in the order their
// documentation shows, with the unsolicited responses a server may put
// anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CanalGrabado.h"
#include "RespuestaImap.h"
#include "SesionImap.h"

namespace telvio::imap {
namespace {

// Every response a case is fed in chunks of these sizes (0: all at once).
constexpr std::size_t kTrozos[] = {0, 1, 2, 3, 7, 64};

// A value as the tables write it: atoms bare, quoted strings in quotes,
// literals in braces, lists in parentheses.
std::string describe(const Valor& v) {
  // Calls itself for lists, so nesting of any depth is written out. Two values that differ in kind
  // give different texts even with the same content, such as NIL, "NIL" and {NIL}.
  switch (v.clase) {
    case Valor::Clase::Atomo:
      return v.texto;
    case Valor::Clase::Nil:
      return "NIL";
    case Valor::Clase::Cadena:
      // The text is written as the reader left it, with its escapes already undone and not put
      // back. That is why an expected value may have bare quotes inside its quotes.
      return v.literal ? "{" + v.texto + "}" : "\"" + v.texto + "\"";
    case Valor::Clase::Lista: {
      std::string s = "(";
      // The size is 1 while only the parenthesis is there, so the blank goes between elements and
      // not before the first; an empty list is "()".
      for (const Valor& h : v.lista) s += (s.size() > 1 ? " " : "") + describe(h);
      return s + ")";
    }
  }
  return "";
}

// A response in one line: "?" first when it is not IMAP as the grammar has it.
std::string describe(const Respuesta& r) {
  // The parts are gathered first and joined at the end, in a fixed order: mark or tag, number,
  // name, code, text, search numbers, items. A part the response lacks is left empty and dropped
  // when joining.
  std::vector<std::string> partes;
  switch (r.tipo) {
    case Respuesta::Tipo::Continuacion:
      partes.push_back("+");
      break;
    case Respuesta::Tipo::Etiquetada:
      partes.push_back(r.etiqueta);
      break;
    case Respuesta::Tipo::SinEtiqueta:
      partes.push_back("*");
      break;
  }
  // numero is optional, so a response without a number differs from one numbered 0, as in "* 0
  // RECENT".
  if (r.numero) partes.push_back(std::to_string(*r.numero));
  partes.push_back(r.nombre);
  if (!r.codigo.empty()) partes.push_back("[" + r.codigo + "]");
  partes.push_back(r.texto);
  for (unsigned long n : r.numeros) partes.push_back(std::to_string(n));
  // The items come out in the order in which the server sent them, which the Gmail, Exchange and
  // Cyrus cases rely on.
  for (const auto& [nombre, v] : r.datos) partes.push_back(nombre + "=" + describe(v));
  std::string s = r.entendida ? "" : "?";
  for (const std::string& p : partes) {
    if (p.empty()) continue;
    // The question mark is joined to what follows without a blank, as in "?* 1 FETCH". With no
    // parts at all, as for an empty line, it stays alone.
    if (!s.empty() && s != "?") s += ' ';
    s += p;
  }
  return s;
}

// Takes out all the complete responses after each chunk, as a session would. The same Respuesta is
// passed to each call, so anything the reader left in it from an earlier response would show up in
// the next line and fail the case.
std::vector<std::string> leeATrozos(const std::string& bytes, std::size_t trozo, std::size_t& pendientes) {
  LectorImap lector;
  std::vector<std::string> r;
  Respuesta respuesta;
  // A size of 0 becomes the whole input. The minimum of 1 keeps the step from being 0 when the
  // input is empty.
  const std::size_t paso = trozo == 0 ? std::max<std::size_t>(bytes.size(), 1) : trozo;
  for (std::size_t i = 0; i < bytes.size(); i += paso) {
    lector.anade(std::string_view(bytes).substr(i, paso));
    while (lector.siguiente(respuesta)) r.push_back(describe(respuesta));
  }
  // Read after the last chunk: what remains is the start of a response whose end did not come.
  pendientes = lector.pendientes();
  return r;
}

// One exchange and what the reader must make of it, each response written as describe() does. The
// same expectation holds for each of the chunk sizes, so it must not depend on where the bytes
// were cut.
struct CasoLector {
  const char* nombre;
  std::string bytes;
  std::vector<std::string> respuestas;
  std::size_t pendientes = 0;  // bytes left of a response that never ended
};
// GoogleTest finds this function through the type's namespace and uses it to print the parameter;
// without it a failure would show the struct's raw bytes.
void PrintTo(const CasoLector& c, std::ostream* os) { *os << c.nombre; }

class LectorImapTest : public ::testing::TestWithParam<CasoLector> {};

// Chunks of one byte put a cut inside each line ending, literal length and quoted string, and 0
// gives the whole at once; both have to end in the same responses and the same count of bytes left
// over.
TEST_P(LectorImapTest, TakesTheResponsesApartWhateverTheChunks) {
  for (std::size_t trozo : kTrozos) {
    SCOPED_TRACE("chunks of " + std::to_string(trozo));
    std::size_t pendientes = 0;
    EXPECT_EQ(leeATrozos(GetParam().bytes, trozo, pendientes), GetParam().respuestas);
    EXPECT_EQ(pendientes, GetParam().pendientes);
  }
}

// A mail whose own lines look like a server's responses, and a literal
// announced at the end of one of them.
const std::string kCorreoTramposo =
    "Subject: Ejercicios de morfemas\r\n\r\n* 9 FETCH (UID 99 BODY[] {4}\r\nfalso)\r\nT3 OK\r\n";

// The lengths in braces count bytes and have to match the text after them, or the reader will take
// the following response as part of the mail; the misleading mail's is worked out with size() for
// that reason. In the last case 10 bytes are announced and 3 arrive, so no response comes out and
// all 33 bytes fed, 30 up to the line's end and the 3, stay pending. Names of cases may hold only
// letters and digits, as GoogleTest builds the test's name from them.
INSTANTIATE_TEST_SUITE_P(
    Transcripciones, LectorImapTest,
    ::testing::Values(
        CasoLector{"TaggedStatuses",
                   "T1 OK [READ-ONLY] EXAMINE completed\r\nT2 NO [TRYCREATE] No such mailbox\r\n"
                   "T3 BAD Command unknown\r\nt4 ok\r\n",
                   {"T1 OK [READ-ONLY] EXAMINE completed", "T2 NO [TRYCREATE] No such mailbox",
                    "T3 BAD Command unknown", "t4 OK"}},
        CasoLector{"UnsolicitedResponsesBetweenAnswers",
                   "* 5 FETCH (UID 12 BODY[] {5}\r\nHola!)\r\n* 6 EXISTS\r\n* 3 FETCH (FLAGS (\\Seen))\r\n"
                   "* 2 EXPUNGE\r\n* 1 RECENT\r\n* 7 FETCH (UID 13 BODY[] {3}\r\nabc)\r\nT3 OK done\r\n",
                   {"* 5 FETCH UID=12 BODY[]={Hola!}", "* 6 EXISTS", "* 3 FETCH FLAGS=(\\Seen)",
                    "* 2 EXPUNGE", "* 1 RECENT", "* 7 FETCH UID=13 BODY[]={abc}", "T3 OK done"}},
        CasoLector{"ResponsesInsideALiteralAreTheMail",
                   "* 1 FETCH (UID 4 BODY[] {" + std::to_string(kCorreoTramposo.size()) + "}\r\n" +
                       kCorreoTramposo + ")\r\nT3 OK Fetch completed\r\n",
                   {"* 1 FETCH UID=4 BODY[]={" + kCorreoTramposo + "}", "T3 OK Fetch completed"}},
        CasoLector{
            "NilAndQuotedWhereALiteralWasExpected",
            "* 1 FETCH (UID 4 BODY[] NIL)\r\n* 2 FETCH (UID 5 BODY[] \"Subject: x\")\r\n"
            "* 3 FETCH (UID 6 BODY[] \"comillas \\\"dentro\\\" y \\\\ barra\")\r\n"
            "* 4 FETCH (UID 7 BODY[] \"\")\r\n",
            {"* 1 FETCH UID=4 BODY[]=NIL", "* 2 FETCH UID=5 BODY[]=\"Subject: x\"",
             "* 3 FETCH UID=6 BODY[]=\"comillas \"dentro\" y \\ barra\"", "* 4 FETCH UID=7 BODY[]=\"\""}},
        CasoLector{"BraceAtTheEndOfFreeTextIsNoLiteral",
                   "* OK [ALERT] Cuota casi llena {3}\r\nT1 NO sobre la cuota {12}\r\n+ Ready {2}\r\n"
                   "* 1 FETCH (UID 4 X-NOTA \"termina en {3}\")\r\nT2 OK\r\n",
                   {"* OK [ALERT] Cuota casi llena {3}", "T1 NO sobre la cuota {12}", "+ Ready {2}",
                    "* 1 FETCH UID=4 X-NOTA=\"termina en {3}\"", "T2 OK"}},
        CasoLector{"ByeInMidCommand",
                   "* 1 FETCH (UID 4 BODY[] {3}\r\nabc)\r\n* BYE Server shutting down\r\n",
                   {"* 1 FETCH UID=4 BODY[]={abc}", "* BYE Server shutting down"}},
        // Gmail's IMAP extensions guide: its own items before the standard ones.
        CasoLector{"GmailItemOrder",
                   "* 1 FETCH (X-GM-THRID 1278455344230334865 X-GM-MSGID 1278455344230334865 "
                   "X-GM-LABELS (\\Inbox \\Important \"Clase 6B\") UID 4 FLAGS () BODY[] {2}\r\nok)\r\n",
                   {"* 1 FETCH X-GM-THRID=1278455344230334865 X-GM-MSGID=1278455344230334865 "
                    "X-GM-LABELS=(\\Inbox \\Important \"Clase 6B\") UID=4 FLAGS=() BODY[]={ok}"}},
        // Exchange Online: the UID after the body, size and date around it.
        CasoLector{
            "ExchangeItemOrder",
            "* 1 FETCH (BODY[] {2}\r\nok UID 4 RFC822.SIZE 2 INTERNALDATE \"15-Dec-2026 10:10:00 +0100\" "
            "FLAGS (\\Seen))\r\n",
            {"* 1 FETCH BODY[]={ok} UID=4 RFC822.SIZE=2 INTERNALDATE=\"15-Dec-2026 10:10:00 +0100\" "
             "FLAGS=(\\Seen)"}},
        // Cyrus with CONDSTORE on: MODSEQ first, as a list.
        CasoLector{"CyrusItemOrder",
                   "* 1 FETCH (MODSEQ (917162500) UID 4 INTERNALDATE \"15-Dec-2026 10:10:00 +0100\" "
                   "RFC822.SIZE 2 BODY[] {2}\r\nok)\r\n",
                   {"* 1 FETCH MODSEQ=(917162500) UID=4 INTERNALDATE=\"15-Dec-2026 10:10:00 +0100\" "
                    "RFC822.SIZE=2 BODY[]={ok}"}},
        CasoLector{"SectionsAndTwoLiterals",
                   "* 1 FETCH (UID 4 BODY[HEADER.FIELDS (SUBJECT DATE)] {4}\r\nS: x BODY[]<0> {0}\r\n"
                   " BINARY[] ~{3}\r\n\x01\x02\x03)\r\n",
                   {"* 1 FETCH UID=4 BODY[HEADER.FIELDS (SUBJECT DATE)]={S: x} BODY[]<0>={} "
                    "BINARY[]={\x01\x02\x03}"}},
        CasoLector{"SearchResults",
                   "* SEARCH\r\n* SEARCH 2 84 882\r\n* SEARCH 2 84 (MODSEQ 917162500)\r\n"
                   "* OK [UIDVALIDITY 1765791000] UIDs valid\r\n* 3 EXISTS\r\n",
                   {"* SEARCH", "* SEARCH 2 84 882", "* SEARCH 2 84",
                    "* OK [UIDVALIDITY 1765791000] UIDs valid", "* 3 EXISTS"}},
        CasoLector{"BareLineFeeds",
                   "* 3 EXISTS\n* 1 FETCH (UID 4 BODY[] {2}\nok)\nT1 OK\n",
                   {"* 3 EXISTS", "* 1 FETCH UID=4 BODY[]={ok}", "T1 OK"}},
        CasoLector{"NotImapIsTakenAndPassedOver",
                   "* 1 FETCH UID 4\r\n* 2 FETCH (UID 5 BODY[] \"sin cerrar)\r\n* 3 FETCH (UID)\r\n"
                   "\r\nT1\r\n* 4 FETCH (UID 6 BODY[] {2}\r\nok)\r\n",
                   {"?* 1 FETCH", "?* 2 FETCH", "?* 3 FETCH", "?", "?T1", "* 4 FETCH UID=6 BODY[]={ok}"}},
        CasoLector{"UnclosedQuoteBeforeABrace",
                   "* 1 FETCH (UID 4 BODY[] \"abc {3}\r\n* 2 FETCH (UID 5 BODY[] {2}\r\nok)\r\n",
                   {"?* 1 FETCH", "* 2 FETCH UID=5 BODY[]={ok}"}},
        CasoLector{"ALiteralNotYetWhole", "* 1 FETCH (UID 4 BODY[] {10}\r\nabc", {}, 33}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The length is counted in bytes, as IMAP does, so a text with accented letters is announced
// rightly too: "otra copia" gives {10}.
std::string literal(const std::string& s) { return "{" + std::to_string(s.size()) + "}\r\n" + s; }

// What Dovecot answers to EXAMINE and the search, here for UIDs 1..`n`.
std::string carpetaAbierta(unsigned n) {
  // The folder holds one mail more than the search finds, so a session that mixed up the two
  // counts would be caught: for 3 mails, 4 EXISTS and SEARCH 1 2 3. The tags T1 and T2 are part of
  // the recording, so the session has to number its commands in this order and the answers to
  // fetches start at T3.
  std::string s =
      "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* OK [PERMANENTFLAGS ()] Read-only "
      "mailbox.\r\n"
      "* " +
      std::to_string(n + 1) +
      " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 1765791000] UIDs valid\r\n"
      "* OK [UIDNEXT " +
      std::to_string(n + 2) +
      "] Predicted next UID\r\n"
      "T1 OK [READ-ONLY] Examine completed (0.001 + 0.000 secs).\r\n* SEARCH";
  // Each number brings its own blank before it, so with no mails the line is a bare "* SEARCH",
  // the answer for nothing found.
  for (unsigned u = 1; u <= n; ++u) s += " " + std::to_string(u);
  return s + "\r\nT2 OK Search completed (0.001 + 0.000 secs).\r\n";
}

// The number makes each mail's text different, so a body handed out under another's UID is
// noticed.
std::string cuerpo(unsigned long u) {
  return "Subject: Ejercicios de morfemas " + std::to_string(u) + "\r\n\r\nx\r\n";
}

// The server's side of a session from the third command on, and the outcome: the mails handed out
// by UID, and the message of the FalloImap that ends the reading, empty when it must reach its
// end.
struct CasoSesion {
  const char* nombre;
  unsigned correos;     // UIDs 1..correos found by the search
  std::string fetches;  // the server's answers to the UID FETCHes
  std::map<unsigned long, std::string> esperados;
  std::string fallo;  // the reason the reading stops, if it does
};
void PrintTo(const CasoSesion& c, std::ostream* os) { *os << c.nombre; }

class SesionImapTest : public ::testing::TestWithParam<CasoSesion> {};

// Plays the whole recording for each chunk size. What is handed out and the reason for stopping
// are kept outside the try, so both are compared whether the reading ended well or not.
TEST_P(SesionImapTest, HandsOutEachMailOnce) {
  const CasoSesion& c = GetParam();
  for (std::size_t trozo : kTrozos) {
    SCOPED_TRACE("chunks of " + std::to_string(trozo));
    // All the server's answers are loaded before the first command is sent, so their tags have to
    // foresee the session's. The channel is declared before the session that works on it and so is
    // destroyed after it.
    CanalGrabado canal(carpetaAbierta(c.correos) + c.fetches, trozo);
    SesionImap sesion(canal);
    std::map<unsigned long, std::string> dados;
    std::string fallo;
    try {
      const Carpeta carpeta = sesion.abre("INBOX", "Ejercicios de morfemas");
      EXPECT_EQ(carpeta.uidValidity, 1765791000u);
      EXPECT_EQ(carpeta.todos, c.correos + 1);
      // Stops the case here if it fails, since the fetches recorded for it would no longer match
      // what the session asks.
      ASSERT_EQ(carpeta.uids.size(), c.correos);
      // No filter is given, so all the UIDs found are asked for; the LotesImap test below passes
      // one.
      LotesImap lotes(sesion, carpeta.uids, {});
      std::vector<unsigned long> orden;
      while (auto l = lotes.siguiente()) {
        // Goes through the batch's own UIDs and not through what was brought, since a mail asked
        // for may be missing: a deleted one has none. What is noted in orden is then the order in
        // which the batches give the mails.
        for (unsigned long u : l->uids)
          if (auto it = l->traidos.find(u); it != l->traidos.end()) {
            // emplace does not replace an existing entry and says so in second, which is how a
            // mail given again, in this batch or a later one, is found out.
            EXPECT_TRUE(dados.emplace(u, it->second).second) << "mail " << u << " given twice";
            orden.push_back(u);
          }
      }
      EXPECT_TRUE(std::is_sorted(orden.begin(), orden.end())) << "in mailbox order";
      // Only the mails handed out may be counted as downloaded: a second copy, a NIL body or a
      // mail that was not asked for must leave the count as it is.
      EXPECT_EQ(sesion.descargados(), dados.size());
    } catch (const FalloImap& e) {
      // The message is compared whole with the expected one. In a case that expects none, any
      // failure shows here with its words.
      fallo = e.what();
    }
    EXPECT_EQ(fallo, c.fallo);
    EXPECT_EQ(dados, c.esperados);
    // Checked after a failure too, as the folder has been opened and searched by then. Only the
    // start is compared, because the fetches that follow depend on the case.
    EXPECT_TRUE(canal.enviado.starts_with(
        "T1 EXAMINE \"INBOX\"\r\nT2 UID SEARCH SUBJECT \"Ejercicios de morfemas\"\r\n"))
        << canal.enviado;
  }
}

// The answers to one UID FETCH of UIDs 1..3, each mail as `uno(u)` writes it.
template <class F>
std::string tresCorreos(F uno, const std::string& fin = "T3 OK Fetch completed.\r\n") {
  // The closing line is a parameter because each server words it in its own way; the T3 in it has
  // to stay, as that is the tag of the first fetch.
  return uno(1) + uno(2) + uno(3) + fin;
}
const std::map<unsigned long, std::string> kTres{{1, cuerpo(1)}, {2, cuerpo(2)}, {3, cuerpo(3)}};

// Thirty mails: two requests in flight (25, then 5), the second answered
// first, and the first's mails mixed with it.
std::string desordenados() {
  // The sequence number and the UID are the same here, for simplicity; it is by the UID that the
  // mails are told apart.
  auto fetch = [](unsigned long u) {
    return "* " + std::to_string(u) + " FETCH (UID " + std::to_string(u) + " BODY[] " + literal(cuerpo(u)) +
           ")\r\n";
  };
  std::string s;
  // Gives 26, 1, 27, 2 and so on up to 30, 5: the mails of the two requests take turns, so a mail
  // cannot be assigned to a request by its position.
  for (unsigned long u = 26; u <= 30; ++u) s += fetch(u) + fetch(u - 25);
  // The second request is complete here while the first still lacks 6 to 25. The mails must
  // nevertheless come out from 1 to 30, which the test checks through orden.
  s += "T4 OK Fetch completed.\r\n";
  for (unsigned long u = 6; u <= 25; ++u) s += fetch(u);
  return s + "T3 OK Fetch completed.\r\n";
}
std::map<unsigned long, std::string> treinta() {
  std::map<unsigned long, std::string> r;
  for (unsigned long u = 1; u <= 30; ++u) r[u] = cuerpo(u);
  return r;
}

// Begins as mail 1 and goes on with what looks like mail 3 and the end of the request. If the
// reader looked for responses inside the literal, mail 3 would come out as "falso" and the reading
// would end too soon.
const std::string kTramposo = cuerpo(1) + "* 3 FETCH (UID 3 BODY[] {5}\r\nfalso)\r\nT3 OK\r\n";

// A mail that the server leaves out, or answers with NIL, is simply absent from the expected ones
// and is no failure. In the cases that do stop, even a mail that had arrived whole is not handed
// out, because its batch did not finish: the BYE comes after mail 1 and the expected map is empty.
// The refused fetch has to give the server's own words, code included.
INSTANTIATE_TEST_SUITE_P(
    Servidores, SesionImapTest,
    ::testing::Values(
        CasoSesion{"Dovecot", 3, tresCorreos([](unsigned long u) {
                     return "* " + std::to_string(u) + " FETCH (UID " + std::to_string(u) + " BODY[] " +
                            literal(cuerpo(u)) + ")\r\n";
                   }),
                   kTres, ""},
        CasoSesion{"Gmail", 3,
                   tresCorreos(
                       [](unsigned long u) {
                         // The UID comes after two long numbers of Gmail's own, so it has to be
                         // found by its name and not by its place.
                         return "* " + std::to_string(u) +
                                " FETCH (X-GM-THRID 1278455344230334865 X-GM-MSGID 12784553442303" +
                                std::to_string(u) + " UID " + std::to_string(u) + " BODY[] " +
                                literal(cuerpo(u)) + ")\r\n";
                       },
                       "T3 OK Success\r\n"),
                   kTres, ""},
        CasoSesion{"ExchangeOnline", 3,
                   tresCorreos(
                       [](unsigned long u) {
                         // Here the body comes before the UID, so the session cannot tell whose it
                         // is until the response has been read to its end.
                         return "* " + std::to_string(u) + " FETCH (BODY[] " + literal(cuerpo(u)) + " UID " +
                                std::to_string(u) + " FLAGS (\\Seen))\r\n";
                       },
                       "T3 OK FETCH completed.\r\n"),
                   kTres, ""},
        CasoSesion{"Cyrus", 3, tresCorreos([](unsigned long u) {
                     // The 40 is the true length of these bodies: 33 bytes of subject line for a
                     // UID of one digit, 4 of line endings, the "x" and its line ending.
                     return "* " + std::to_string(u) + " FETCH (MODSEQ (917162500) UID " + std::to_string(u) +
                            " RFC822.SIZE 40 INTERNALDATE \"15-Dec-2026 10:10:00 +0100\" BODY[] " +
                            literal(cuerpo(u)) + ")\r\n";
                   }),
                   kTres, ""},
        CasoSesion{"UnsolicitedFlagsExistsAndExpunge", 3,
                   "* 1 FETCH (UID 1 BODY[] " + literal(cuerpo(1)) +
                       ")\r\n* 2 FETCH (FLAGS (\\Seen))\r\n* 5 EXISTS\r\n"
                       "* 2 FETCH (UID 2 BODY[] " +
                       literal(cuerpo(2)) +
                       ")\r\n* 4 EXPUNGE\r\n"
                       "* 3 FETCH (UID 3 BODY[] " +
                       literal(cuerpo(3)) +
                       ")\r\n* 3 FETCH (UID 3 FLAGS (\\Seen))\r\n"
                       "T3 OK Fetch completed.\r\n",
                   kTres, ""},
        CasoSesion{"AMailInsideAnothersLiteralIsNotTaken",
                   3,
                   "* 1 FETCH (UID 1 BODY[] " + literal(kTramposo) + ")\r\n* 3 FETCH (UID 3 BODY[] " +
                       literal(cuerpo(3)) + ")\r\nT3 OK Fetch completed.\r\n",
                   {{1, kTramposo}, {3, cuerpo(3)}},
                   ""},
        CasoSesion{"TheSameMailTwiceIsGivenOnce", 3, tresCorreos([](unsigned long u) {
                     const std::string f =
                         "* " + std::to_string(u) + " FETCH (UID " + std::to_string(u) + " BODY[] ";
                     // The copies differ in their text, so the case also settles which one counts:
                     // the first, since kTres holds the original bodies.
                     return f + literal(cuerpo(u)) + ")\r\n" + f + literal("otra copia") + ")\r\n";
                   }),
                   kTres, ""},
        CasoSesion{"DeletedMailAndQuotedBody",
                   3,
                   "* 1 FETCH (UID 1 BODY[] NIL)\r\n* 2 FETCH (UID 2 BODY[] \"Subject: corto\")\r\n"
                   "* 77 FETCH (UID 77 BODY[] " +
                       literal(cuerpo(77)) +
                       ")\r\n"
                       "* 3 FETCH (UID 3 BODY[] " +
                       literal(cuerpo(3)) + ")\r\nT3 OK Fetch completed.\r\n",
                   {{2, "Subject: corto"}, {3, cuerpo(3)}},
                   ""},
        CasoSesion{"CompletionsOutOfOrder", 30, desordenados(), treinta(), ""},
        CasoSesion{"ByeInMidFetch",
                   3,
                   "* 1 FETCH (UID 1 BODY[] " + literal(cuerpo(1)) + ")\r\n* BYE Server shutting down\r\n",
                   {},
                   "el servidor cerró la conexión (Server shutting down)"},
        CasoSesion{"ClosedInMidLiteral",
                   3,
                   "* 1 FETCH (UID 1 BODY[] {500}\r\nSubject: a medias",
                   {},
                   "el servidor cerró la conexión"},
        CasoSesion{"FetchRefused",
                   3,
                   "T3 NO [UNAVAILABLE] Internal error occurred.\r\n",
                   {},
                   "no se pudieron leer los correos (NO [UNAVAILABLE] Internal error occurred.)"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(SesionImap, MissingFolderGivesTheServersWords) {
  // The search fails as well, since no folder is open, but the message has to quote the refusal to
  // T1, which is the cause, and not the BAD that follows from it.
  CanalGrabado canal("T1 NO [NONEXISTENT] Mailbox doesn't exist: NoExiste\r\nT2 BAD No mailbox selected\r\n",
                     0);
  SesionImap sesion(canal);
  try {
    sesion.abre("NoExiste", "Ejercicios de morfemas");
    // Reached only if abre() returns, as a failure to open must come out as an exception; without
    // this line the test would pass with nothing checked.
    ADD_FAILURE() << "opened a missing folder";
  } catch (const FalloImap& e) {
    EXPECT_STREQ(e.what(),
                 "no se puede abrir la carpeta NoExiste (NO [NONEXISTENT] Mailbox doesn't exist: NoExiste)");
  }
}

// Only the mails the cache lacks are asked for, in runs of UIDs, and the
// batches grow.
TEST(LotesImap, AsksOnlyForWhatIsMissingInGrowingBatches) {
  // The fetches below are answered with their completions alone, without a mail: the test is about
  // what is asked for, and a mail that does not come is no failure.
  std::string respuestas = carpetaAbierta(100);
  // 25 mails asked for in the first batch (the cache has 1 and 10), 50 in the second, the rest in the third.
  respuestas += "T3 OK Fetch completed.\r\nT4 OK Fetch completed.\r\nT5 OK Fetch completed.\r\n";
  CanalGrabado canal(respuestas, 0);
  SesionImap sesion(canal);
  const Carpeta carpeta = sesion.abre("INBOX", "Ejercicios de morfemas");
  // The filter says which mails to ask for: true for all but 1 and 10, which stand for those in
  // the cache.
  LotesImap lotes(sesion, carpeta.uids, [](unsigned long u) { return u != 1 && u != 10; });
  std::vector<std::size_t> tamanos;
  while (auto l = lotes.siguiente()) tamanos.push_back(l->uids.size());
  // The size of a batch counts the mails asked for, but its UIDs include the cached ones that lie
  // between them: 25 asked for plus 1 and 10 make 27, up to UID 27. The next 50 reach 77, and 23
  // are left.
  EXPECT_EQ(tamanos, (std::vector<std::size_t>{27, 50, 23}));
  // 2:9 is 8 mails and 11:27 is 17, the 25 of the first batch, with a gap where 10 is cached. PEEK
  // keeps the server from marking the mails as read. The three commands are sought as one text, so
  // nothing else may be sent between them.
  EXPECT_NE(canal.enviado.find(
                "T3 UID FETCH 2:9,11:27 (UID BODY.PEEK[])\r\nT4 UID FETCH 28:77 (UID BODY.PEEK[])\r\n"
                "T5 UID FETCH 78:100 (UID BODY.PEEK[])\r\n"),
            std::string::npos)
      << canal.enviado;
}

}  // namespace
}  // namespace telvio::imap

// A folder named as the teacher's mail program shows it goes to the server in
// modified UTF-7 (RFC 3501, 5.1.3).
TEST(NombreCarpetaImap, WritesEveryFolderAsImapNamesIt) {
  // Runs outside printable ASCII are written as UTF-16 in base64 between "&" and "-", without
  // padding and with a comma in place of the slash. "á" is 00E1, whose 16 bits cut into sixes give
  // AOE. A plain "&" becomes "&-", and a character beyond 16 bits, like the emoji, goes as its two
  // surrogates. When adding a name, mind that a \x escape takes in any hexadecimal digit after it,
  // so a letter from a to f there needs the string split.
  const struct {
    const char* utf8;
    const char* imap;
  } casos[] = {
      {"INBOX", "INBOX"},
      {"Ex\xC3\xA1menes", "Ex&AOE-menes"},
      {"A\xC3\xB1o 1\xC2\xBA", "A&APE-o 1&ALo-"},
      {"Tom & Jerry", "Tom &- Jerry"},
      {"~peter/mail/\xE5\x8F\xB0\xE5\x8C\x97/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
      {"\xF0\x9F\x93\x9A Notas", "&2D3c2g- Notas"},
      {"", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(telvio::imap::nombreCarpetaImap(c.utf8), c.imap) << c.utf8;
}

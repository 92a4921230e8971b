// The mailbox's IMAP reading fed a server's answers, in chunks of a size the
// input chooses. Two ways, by the input's first byte:
//  - as they are: the bytes after an opened folder of 100 results mails are
//    the server's answers to the fetches. Nothing crashes, and a mail is
//    given once, only if it was asked for.
//  - as a script: the input writes the mails (any bytes, responses that look
//    like mails among them), each sent as a literal or a quoted string, with
//    the items in any order, the extra items of Gmail, Exchange and Cyrus and
//    unsolicited responses around them. Exactly those mails are given, each
//    once and whole: never one taken from inside another's literal.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "CanalGrabado.h"
#include "Propiedades.h"
#include "RespuestaImap.h"
#include "SesionImap.h"

namespace {

using namespace telvio;
using namespace telvio::imap;

constexpr unsigned kCorreosEnBruto = 100;

std::string carpetaAbierta(unsigned n) {
  std::string s = "* " + std::to_string(n) +
                  " EXISTS\r\n* OK [UIDVALIDITY 7] UIDs valid\r\nT1 OK [READ-ONLY] Done\r\n* SEARCH";
  for (unsigned u = 1; u <= n; ++u) s += " " + std::to_string(u);
  return s + "\r\nT2 OK Done\r\n";
}

// Every mail the session hands out, by UID; a mail given twice, or one not
// asked for, breaks a property.
std::map<unsigned long, std::string> leeTodo(const std::string& servidor, std::size_t trozo,
                                             unsigned correos) {
  CanalGrabado canal(servidor, trozo);
  SesionImap sesion(canal);
  std::map<unsigned long, std::string> dados;
  try {
    const Carpeta carpeta = sesion.abre("INBOX", "Ejercicios de morfemas");
    fuzz::exige(carpeta.uids.size() == correos, "the search's UIDs read");
    LotesImap lotes(sesion, carpeta.uids, {});
    std::size_t vistos = 0;
    while (auto l = lotes.siguiente()) {
      vistos += l->uids.size();
      for (const auto& [u, crudo] : l->traidos) {
        fuzz::exige(u >= 1 && u <= correos, "only a mail asked for is given");
        fuzz::exige(dados.emplace(u, crudo).second, "a mail is given once");
      }
    }
    fuzz::exige(vistos == correos, "every batch handed out");
    fuzz::exige(sesion.descargados() == dados.size(), "mails counted as given");
  } catch (const FalloImap&) {
    // The recorded server closed the connection, refused or said BYE.
  }
  return dados;
}

// Takes bytes off the front of the input.
class Entrada {
 public:
  Entrada(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool vacia() const { return n_ == 0; }
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *d_++;
  }
  std::string bytes(std::size_t n) {
    n = std::min(n, n_);
    std::string s(reinterpret_cast<const char*>(d_), n);
    d_ += n;
    n_ -= n;
    return s;
  }
  std::string resto() { return bytes(n_); }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
};

// A body as a quoted string, when IMAP can carry it so.
bool entreComillas(const std::string& s, std::string& r) {
  r = "\"";
  for (char c : s) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  r += '"';
  return true;
}

void guion(Entrada& e, std::size_t trozo) {
  // The mails and how each is sent.
  std::map<unsigned long, std::string> correos;
  std::string respuestas;
  unsigned long uid = 0;
  // The session asks for 25, 50, 100 ... mails per request, two in flight,
  // and the server ends each request in order.
  std::size_t enLote = 0, tamLote = 25;
  int etiqueta = 3;
  const std::string unsolicitadas[] = {"* 3 EXISTS\r\n", "* 1 FETCH (FLAGS (\\Seen))\r\n", "* 2 EXPUNGE\r\n",
                                       "* OK [ALERT] Aviso {5}\r\n", "* 1 RECENT\r\n"};
  while (!e.vacia() && uid < 200) {
    const std::uint8_t control = e.byte();
    std::string cuerpo = e.bytes(e.byte());
    ++uid;
    correos[uid] = cuerpo;
    if (control & 0x80) respuestas += unsolicitadas[control % 5];
    std::string valor;
    if (!((control & 0x01) && entreComillas(cuerpo, valor)))
      valor = "{" + std::to_string(cuerpo.size()) + "}\r\n" + cuerpo;
    const std::string u = "UID " + std::to_string(uid);
    const std::string b = "BODY[] " + valor;
    std::string items;
    switch ((control >> 1) & 0x03) {
      case 0:
        items = u + " " + b;
        break;  // Dovecot
      case 1:
        items = "X-GM-THRID 1278455344230334865 X-GM-MSGID 127845534423033 " + u + " FLAGS () " + b;
        break;
      case 2:
        items = b + " " + u + " FLAGS (\\Seen)";
        break;  // Exchange Online
      case 3:
        items = "MODSEQ (917162500) " + u + " INTERNALDATE \"15-Dec-2026 10:10:00 +0100\" RFC822.SIZE 9 " + b;
        break;
    }
    const std::string fetch = "* " + std::to_string(uid) + " FETCH (" + items + ")\r\n";
    respuestas += fetch;
    if (control & 0x08) respuestas += fetch;  // the same mail again
    if (++enLote == tamLote) {
      respuestas += "T" + std::to_string(etiqueta++) + " OK Fetch completed\r\n";
      enLote = 0;
      tamLote = std::min<std::size_t>(tamLote * 2, 1600);
    }
  }
  if (enLote > 0) respuestas += "T" + std::to_string(etiqueta) + " OK Fetch completed\r\n";
  const auto dados =
      leeTodo(carpetaAbierta(static_cast<unsigned>(uid)) + respuestas, trozo, static_cast<unsigned>(uid));
  fuzz::exige(dados == correos, "exactly the mails sent are given, each whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  Entrada e(datos, largo);
  const std::uint8_t modo = e.byte();
  const std::size_t trozo = modo & 0x3f;  // 0: as much as is asked for
  if (modo & 0x40) {
    guion(e, trozo);
  } else {
    // The reader alone, then the session.
    const std::string bytes = e.resto();
    LectorImap lector;
    Respuesta r;
    for (std::size_t i = 0; i < bytes.size(); i += trozo == 0 ? bytes.size() : trozo) {
      lector.anade(std::string_view(bytes).substr(i, trozo == 0 ? bytes.size() : trozo));
      while (lector.siguiente(r))
        fuzz::exige(r.entendida || r.datos.empty(), "nothing taken from what is not IMAP");
    }
    fuzz::exige(lector.pendientes() <= bytes.size(), "no more held than given");
    leeTodo(carpetaAbierta(kCorreosEnBruto) + bytes, trozo, kCorreosEnBruto);
  }
  return 0;
}

#pragma once
// The IMAP commands of a reading, once signed in: the folder opened read-only
// and searched, then the results mails fetched with BODY.PEEK[] in batches in
// mailbox order, two requests in flight, so that the server goes on sending
// while an answer is taken in. Over any channel: the mail transfer's
// connection (TransporteImap.h), or a recorded exchange in the tests.
//
// The server may answer pipelined commands side by side and finish them in
// any order, and may put in unsolicited responses anywhere (EXISTS, FETCH
// with FLAGS only, EXPUNGE): a mail is whatever FETCH response carries the
// UID of a mail asked for and its BODY[], whichever command it came with, and
// each such mail is handed out once.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "RespuestaImap.h"

namespace telvio::imap {

// A reading that cannot go on: the reason, in the teacher's words, without
// the "No se pudo leer el buzón: " the mailbox puts before it.
class FalloImap : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server would not take the access token (AUTHENTICATE ... NO): the
// server's own words, for a renewed token to be tried once more.
class TokenRechazado : public FalloImap {
 public:
  using FalloImap::FalloImap;
};

// The SASL mechanisms that carry an OAuth 2.0 access token.
enum class MecanismoToken { Xoauth2, Oauthbearer };

// How a token signs in to a server: the mechanism, and whether its initial
// response may go on the AUTHENTICATE line (SASL-IR, RFC 4959).
struct EntradaToken {
  MecanismoToken mecanismo = MecanismoToken::Xoauth2;
  bool saslIr = false;
};

// From the server's capabilities: XOAUTH2 where it is offered (Exchange
// Online offers nothing else), OAUTHBEARER where that is all; nothing when
// the server offers neither.
std::optional<EntradaToken> entradaToken(const std::vector<std::string>& capacidades);

// Both ways of a connection.
class CanalImap : public FuenteBytes {
 public:
  // Sends all of `bytes`; throws as recibe() does.
  virtual void envia(std::string_view bytes) = 0;
};

struct Carpeta {
  unsigned long uidValidity = 0;    // 0 when the server gives none
  std::size_t todos = 0;            // every mail in the folder
  std::vector<unsigned long> uids;  // the mails the search found, in mailbox order
};

// A folder's name as IMAP writes it on the wire (modified UTF-7): printable
// ASCII as it is but "&" as "&-", and every other run of characters as its
// UTF-16 in base64 with "," for "/", between "&" and "-" ("Exámenes" →
// "Ex&AOE-menes"). Bytes that are not UTF-8 travel as U+FFFD.
std::string nombreCarpetaImap(std::string_view utf8);

class SesionImap {
 public:
  explicit SesionImap(CanalImap& canal) : canal_(canal) {}

  // The server's capabilities (CAPABILITY), upper case: "IMAP4REV1",
  // "SASL-IR", "AUTH=XOAUTH2"...
  std::vector<std::string> capacidades();
  // Signs in with an access token: AUTHENTICATE with the mechanism's initial
  // response on the command line where the server offers SASL-IR, after its
  // "+" otherwise. The token is sent and never kept. Throws TokenRechazado with
  // the server's words (its tagged answer, and the reason its error challenge
  // gives, "invalid_token") when it refuses the token.
  void autenticaConToken(const EntradaToken& entrada, const std::string& usuario, const std::string& host,
                         int puerto, const std::string& token);

  // EXAMINE and UID SEARCH SUBJECT on one round trip. Throws FalloImap when
  // the folder cannot be opened or searched.
  Carpeta abre(const std::string& carpeta, std::string_view asunto);
  // Asks for the mails `uids` (UID FETCH ... (UID BODY.PEEK[])) without
  // waiting for them; returns the request's tag.
  std::string pide(const std::vector<unsigned long>& uids);
  // Waits for the request `tag` to end; the mails among `uids` that came,
  // whichever request brought them. A mail deleted meanwhile is not there.
  std::map<unsigned long, std::string> recoge(const std::string& tag, const std::vector<unsigned long>& uids);
  // A polite goodbye, without waiting for the answer; never throws.
  void despide() noexcept;
  // Mails received so far.
  std::size_t descargados() const { return descargados_; }

 private:
  // A command is queued, and the queue sent once the session waits for an
  // answer: commands pipelined together leave in one write (one TLS record)
  // rather than one small write each.
  std::string manda(const std::string& comando);
  void envia();
  // Takes responses until `tag` has ended; anything but OK fails with
  // `siNo` and the server's words. Returns the untagged responses that are
  // not mails.
  std::vector<Respuesta> espera(const std::string& tag, const std::string& siNo);
  void atiende(Respuesta r, std::vector<Respuesta>& otras);

  CanalImap& canal_;
  LectorImap lector_;
  int etiqueta_ = 0;
  std::string porEnviar_;
  // Completions read while waiting for another command's, by tag.
  std::map<std::string, Respuesta> terminadas_;
  // The mails asked for and not yet received, and those received and not yet
  // taken by their request.
  std::set<unsigned long> pedidos_;
  std::map<unsigned long, std::string> llegados_;
  std::size_t descargados_ = 0;
};

// A batch of the folder's mails in mailbox order: its UIDs, and those of its
// mails that were fetched.
struct Lote {
  std::vector<unsigned long> uids;
  std::map<unsigned long, std::string> traidos;
};

// The folder's mails batch after batch. Only the mails `falta` says are
// needed are fetched (the others the cache has); a small first request, so
// that progress shows at once, then doubling, so that a school year of mail
// over a slow link costs a few round trips rather than hundreds; two
// requests in flight.
class LotesImap {
 public:
  LotesImap(SesionImap& sesion, std::vector<unsigned long> uids, std::function<bool(unsigned long)> falta);
  // The next batch; nullopt after the last.
  std::optional<Lote> siguiente();

 private:
  struct Pedido {
    std::vector<unsigned long> uids, pedidos;
    std::string tag;  // none when the batch needs nothing fetched
  };
  Pedido pide();
  void mantenEnVuelo();

  SesionImap& sesion_;
  std::vector<unsigned long> uids_;
  std::function<bool(unsigned long)> falta_;
  std::size_t siguienteUid_ = 0;
  std::size_t porPeticion_;
  std::deque<Pedido> enVuelo_;
};

}  // namespace telvio::imap

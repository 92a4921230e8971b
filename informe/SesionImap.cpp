/*
 * Carries an IMAP reading from sign-in to the last mail, as commands queued in a session and
 * answers sorted as they arrive. manda() tags and queues a command, and espera() sends the queue
 * and reads until that tag ends. Meanwhile atiende() files tagged answers in terminadas_ and
 * requested mails in llegados_, so an answer to one command may be read while waiting for another.
 * A request's UIDs go into pedidos_ through SesionImap::pide() before recoge() waits for it.
 * LotesImap drives that pair, cutting the mailbox into batches and asking for the next while one
 * is collected.
 */
#include "SesionImap.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "OAuth2.h"
#include "Texto.h"

namespace telvio::imap {

namespace {

// Sizes count the mails asked for, not the mails covered: requests grow 25, 50, 100, 200, 400,
// 800, and stay at 1600 from the seventh on.
constexpr std::size_t kPrimeraPeticion = 25;
constexpr std::size_t kMayorPeticion = 1600;

// An IMAP quoted string.
std::string entreComillas(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + '"';
}

// The run of UTF-16 units in modified base64, without padding.
std::string base64Modificado(const std::u16string& unidades) {
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
  std::string bytes;
  for (char16_t u : unidades) {
    bytes += static_cast<char>(u >> 8);
    bytes += static_cast<char>(u & 0xFF);
  }
  std::string r;
  // Bits shifted out at the top are already written; only the low `cuantos` bits still matter. "á"
  // is 00 E1, read as 000000, 001110 and a remainder 0001, giving "AOE".
  unsigned bits = 0;
  int cuantos = 0;
  for (unsigned char b : bytes) {
    bits = (bits << 8) | b;
    cuantos += 8;
    while (cuantos >= 6) {
      cuantos -= 6;
      r += kAlfabeto[(bits >> cuantos) & 0x3F];
    }
  }
  // The 2 or 4 bits left over are filled with zeros on the right to make a last character.
  if (cuantos > 0) r += kAlfabeto[(bits << (6 - cuantos)) & 0x3F];
  return r;
}

// A status as the server wrote it after its tag: "NO [TRYCREATE] No such folder".
std::string palabrasDe(const Respuesta& r) {
  std::string s = r.nombre;
  if (!r.codigo.empty()) s += " [" + r.codigo + "]";
  if (!r.texto.empty()) s += " " + r.texto;
  return s;
}

// UIDs as runs of consecutive ones ("1:1600,1700"), so the line stays short.
std::string conjunto(const std::vector<unsigned long>& uids) {
  std::string lista;
  for (std::size_t i = 0; i < uids.size();) {
    // Runs follow the order given, without sorting: 4, 5, 6, 9 gives "4:6,9". An empty vector
    // gives an empty string, which is no valid set for a command.
    std::size_t fin = i;
    while (fin + 1 < uids.size() && uids[fin + 1] == uids[fin] + 1) ++fin;
    if (!lista.empty()) lista += ',';
    lista += std::to_string(uids[i]);
    if (fin > i) lista += ":" + std::to_string(uids[fin]);
    i = fin + 1;
  }
  return lista;
}

// The reason in a refused token's challenge: base64 of a JSON object whose
// "status" says it ({"status":"invalid_token","schemes":"bearer",...}; "401"
// with Google's and Microsoft's XOAUTH2). Empty when there is none.
std::string motivoDesafio(const std::string& desafio) {
  const QByteArray json = QByteArray::fromBase64(QByteArray::fromStdString(desafio));
  const QJsonDocument d = QJsonDocument::fromJson(json);
  // Text that does not decode to a JSON object ends here, and a missing or non-string "status"
  // becomes an empty text below.
  if (!d.isObject()) return {};
  const QJsonValue estado = d.object().value("status");
  const std::string texto = estado.isString() ? estado.toString().toStdString() : std::string();
  // Only a plain word of the server's is repeated.
  const bool llano =
      !texto.empty() && texto.size() <= 40 && std::all_of(texto.begin(), texto.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
      });
  return llano ? texto : std::string();
}

}  // namespace

std::string nombreCarpetaImap(std::string_view utf8) {
  std::string r;
  std::u16string fuera;  // characters waiting to be written in base64
  // Closes the pending run, so adjacent characters share one "&...-" group. It must run before a
  // direct character is written, and once more after the loop for a name that ends in such a run.
  auto cierra = [&] {
    if (fuera.empty()) return;
    r += '&' + base64Modificado(fuera) + '-';
    fuera.clear();
  };
  while (!utf8.empty()) {
    const CaracterUtf8 c = leeUtf8(utf8);
    // The loop ends only if leeUtf8 reports at least one byte each time; the clamp keeps
    // remove_prefix within the view.
    utf8.remove_prefix(std::min(c.largo, utf8.size()));
    const char32_t p = c.estado == EstadoUtf8::Valido ? c.punto : U'\uFFFD';
    if (p >= 0x20 && p <= 0x7E) {
      cierra();
      r += static_cast<char>(p);
      if (p == '&') r += '-';
    } else if (p > 0xFFFF) {
      // Beyond U+FFFF a character takes a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
      // give D83D and lower ten DE00.
      fuera += static_cast<char16_t>(0xD800 + ((p - 0x10000) >> 10));
      fuera += static_cast<char16_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
    } else {
      fuera += static_cast<char16_t>(p);
    }
  }
  cierra();
  return r;
}

std::string SesionImap::manda(const std::string& comando) {
  std::string tag = "T" + std::to_string(++etiqueta_);
  porEnviar_ += tag + " " + comando + "\r\n";
  return tag;
}

void SesionImap::envia() {
  if (porEnviar_.empty()) return;
  canal_.envia(porEnviar_);
  porEnviar_.clear();
}

void SesionImap::atiende(Respuesta r, std::vector<Respuesta>& otras) {
  if (r.tipo == Respuesta::Tipo::Etiquetada) {
    terminadas_.insert_or_assign(r.etiqueta, std::move(r));
    return;
  }
  // Only autenticaConToken() answers a "+", and it does so before calling here, so one that gets
  // this far is dropped.
  if (r.tipo != Respuesta::Tipo::SinEtiqueta) return;
  // The server is leaving (shutting down, or a time limit of its own): no
  // answer will come.
  if (r.nombre == "BYE")
    throw FalloImap(r.texto.empty() ? "el servidor cerró la conexión"
                                    : "el servidor cerró la conexión (" + r.texto + ")");
  if (r.nombre == "FETCH" && r.entendida) {
    const Valor* uid = r.dato("UID");
    Valor* cuerpo = r.dato("BODY[]");
    const auto u = uid ? uid->numero() : std::nullopt;
    // NIL for a mail the server can no longer give (deleted meanwhile).
    if (u && cuerpo && cuerpo->clase == Valor::Clase::Cadena) {
      // The erase is the test for "asked for and not yet received": a second copy, or a mail
      // nobody requested, is dropped rather than handed out or passed to `otras`.
      if (pedidos_.erase(*u) > 0) {
        llegados_.emplace(*u, std::move(cuerpo->texto));
        ++descargados_;
      }
      return;
    }
  }
  otras.push_back(std::move(r));
}

std::vector<Respuesta> SesionImap::espera(const std::string& tag, const std::string& siNo) {
  std::vector<Respuesta> otras;
  // Without this the loop could wait for an answer to a command still in the queue.
  envia();
  while (!terminadas_.count(tag)) atiende(lector_.lee(canal_), otras);
  // Taking the completion out means each tag can be waited for once; a second wait would go on
  // reading for an answer already consumed.
  const auto nodo = terminadas_.extract(tag);
  if (nodo.mapped().nombre != "OK") throw FalloImap(siNo + " (" + palabrasDe(nodo.mapped()) + ")");
  return otras;
}

std::vector<std::string> SesionImap::capacidades() {
  std::vector<std::string> r;
  for (const Respuesta& c : espera(manda("CAPABILITY"), "el servidor no dice qué admite")) {
    if (c.nombre != "CAPABILITY") continue;
    std::string_view resto = c.texto;
    while (!resto.empty()) {
      // For the last word find() gives npos, so the minimum takes the rest; the same clamp below
      // covers the absent space.
      const std::size_t fin = std::min(resto.find(' '), resto.size());
      std::string palabra(resto.substr(0, fin));
      for (char& ch : palabra) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      }
      if (!palabra.empty()) r.push_back(std::move(palabra));
      resto.remove_prefix(std::min(fin + 1, resto.size()));
    }
  }
  return r;
}

std::optional<EntradaToken> entradaToken(const std::vector<std::string>& capacidades) {
  // The comparison is exact, so the names must be upper case, as capacidades() returns them.
  const auto ofrece = [&](std::string_view c) {
    return std::find(capacidades.begin(), capacidades.end(), c) != capacidades.end();
  };
  const bool saslIr = ofrece("SASL-IR");
  if (ofrece("AUTH=XOAUTH2")) return EntradaToken{MecanismoToken::Xoauth2, saslIr};
  if (ofrece("AUTH=OAUTHBEARER")) return EntradaToken{MecanismoToken::Oauthbearer, saslIr};
  return std::nullopt;
}

void SesionImap::autenticaConToken(const EntradaToken& entrada, const std::string& usuario,
                                   const std::string& host, int puerto, const std::string& token) {
  const bool xoauth2 = entrada.mecanismo == MecanismoToken::Xoauth2;
  const bool saslIr = entrada.saslIr;
  const std::string nombre = xoauth2 ? "XOAUTH2" : "OAUTHBEARER";
  std::string respuesta =
      xoauth2 ? respuestaXoauth2(usuario, token) : respuestaOauthbearer(usuario, host, puerto, token);
  const std::string tag = manda("AUTHENTICATE " + nombre + (saslIr ? " " + respuesta : std::string()));
  // A non-empty `respuesta` means it is still owed to the server. Once sent on the command line it
  // must be cleared, or the loop would answer an error challenge with the token again.
  if (saslIr) respuesta.clear();
  envia();
  std::string motivo;
  std::vector<Respuesta> otras;
  // The loop reads for itself instead of using espera(), because a "+" needs a reply before the
  // tagged answer can come.
  while (!terminadas_.count(tag)) {
    Respuesta r = lector_.lee(canal_);
    if (r.tipo != Respuesta::Tipo::Continuacion) {
      atiende(std::move(r), otras);
      continue;
    }
    if (!respuesta.empty()) {
      canal_.envia(respuesta + "\r\n");
      respuesta.clear();
      continue;
    }
    // A refused token gets its reason as a challenge, answered with an empty
    // response (XOAUTH2) or ^A (OAUTHBEARER, RFC 7628 3.2.3) before the NO.
    if (motivo.empty()) motivo = motivoDesafio(r.texto);
    canal_.envia(xoauth2 ? "\r\n" : "AQ==\r\n");
  }
  const auto nodo = terminadas_.extract(tag);
  if (nodo.mapped().nombre == "OK") return;
  std::string palabras = palabrasDe(nodo.mapped());
  if (!motivo.empty()) palabras += "; " + motivo;
  throw TokenRechazado(palabras);
}

Carpeta SesionImap::abre(const std::string& carpeta, std::string_view asunto) {
  const std::string examina = manda("EXAMINE " + entreComillas(nombreCarpetaImap(carpeta)));
  const std::string busca = manda("UID SEARCH SUBJECT " + entreComillas(asunto));
  std::vector<Respuesta> respuestas = espera(examina, "no se puede abrir la carpeta " + carpeta);
  // Untagged responses of either command may be read during either wait, so both lists are joined
  // before they are examined.
  for (Respuesta& r : espera(busca, "el servidor no sabe buscar en la carpeta"))
    respuestas.push_back(std::move(r));
  Carpeta c;
  for (const Respuesta& r : respuestas) {
    if (r.nombre == "OK" && r.codigo.starts_with("UIDVALIDITY ")) {
      // "UIDVALIDITY " is 12 characters long, so "UIDVALIDITY 3" leaves "3"; a value that is not a
      // number leaves the 0.
      if (const auto v = numeroImap(std::string_view(r.codigo).substr(12))) c.uidValidity = *v;
    } else if (r.nombre == "EXISTS" && r.numero) {
      c.todos = *r.numero;
    } else if (r.nombre == "SEARCH") {
      c.uids.insert(c.uids.end(), r.numeros.begin(), r.numeros.end());
    }
  }
  return c;
}

std::string SesionImap::pide(const std::vector<unsigned long>& uids) {
  // Registered before any answer can be read, since atiende() discards mails missing from this
  // set.
  pedidos_.insert(uids.begin(), uids.end());
  return manda("UID FETCH " + conjunto(uids) + " (UID BODY.PEEK[])");
}

std::map<unsigned long, std::string> SesionImap::recoge(const std::string& tag,
                                                        const std::vector<unsigned long>& uids) {
  espera(tag, "no se pudieron leer los correos");
  std::map<unsigned long, std::string> r;
  for (unsigned long u : uids) {
    // The node moves from map to map, so the mail's text is not copied; a UID that did not come
    // gives an empty node.
    if (auto nodo = llegados_.extract(u)) r.insert(std::move(nodo));
    // Whatever did not come will not: a later copy is not taken.
    pedidos_.erase(u);
  }
  return r;
}

void SesionImap::despide() noexcept {
  try {
    // The server answers LOGOUT with BYE, which atiende() would turn into a FalloImap, so nothing
    // is read after this.
    manda("LOGOUT");
    envia();
  } catch (...) {
    // Leaving anyway.
  }
}

LotesImap::LotesImap(SesionImap& sesion, std::vector<unsigned long> uids,
                     std::function<bool(unsigned long)> falta)
    : sesion_(sesion), uids_(std::move(uids)), falta_(std::move(falta)), porPeticion_(kPrimeraPeticion) {}

LotesImap::Pedido LotesImap::pide() {
  Pedido p;
  // The limit applies to mails to fetch, while `uids` also takes those skipped on the way: if the
  // first 100 are not needed, the first batch covers 125 UIDs and asks for 25.
  while (siguienteUid_ < uids_.size() && p.pedidos.size() < porPeticion_) {
    const unsigned long u = uids_[siguienteUid_++];
    p.uids.push_back(u);
    // An empty `falta_` means that every mail is fetched.
    if (!falta_ || falta_(u)) p.pedidos.push_back(u);
  }
  // Reached with nothing to fetch only when the UIDs have run out, so an untagged batch is the
  // last one.
  if (p.pedidos.empty()) return p;
  porPeticion_ = std::min(porPeticion_ * 2, kMayorPeticion);
  p.tag = sesion_.pide(p.pedidos);
  return p;
}

void LotesImap::mantenEnVuelo() {
  while (enVuelo_.size() < 2 && siguienteUid_ < uids_.size()) enVuelo_.push_back(pide());
}

std::optional<Lote> LotesImap::siguiente() {
  mantenEnVuelo();
  if (enVuelo_.empty()) return std::nullopt;
  Pedido p = std::move(enVuelo_.front());
  enVuelo_.pop_front();
  Lote l{std::move(p.uids), {}};
  // A batch without a tag sent no request, and waiting for one would never end.
  if (!p.tag.empty()) l.traidos = sesion_.recoge(p.tag, p.pedidos);
  // This only queues the new request; it leaves when the next call waits in recoge(), while the
  // one queued earlier is already on its way.
  mantenEnVuelo();
  return l;
}

}  // namespace telvio::imap

#include "BuzonImap.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "CacheBuzon.h"
#include "TransferenciaCurl.h"
#include "Informe.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kPrefijo = "No se pudo leer el buzón: ";
constexpr const char* kCancelado = "Lectura cancelada.";
// Mails fetched per UID FETCH: a small first batch so that progress shows at
// once, then doubling, so that a school year of mail over a slow link costs
// a few round trips rather than hundreds.
constexpr std::size_t kPrimeraPeticion = 25;
constexpr std::size_t kMayorPeticion = 1600;
constexpr int kMsSondeo = 200;  // how often a wait looks at the cancel flag
constexpr std::size_t kTrozo = 64 * 1024;

constexpr const char* kNadaLeido = "no se ha leído ningún correo";

// Where the connection and sign-in are shared with the results mail; the
// commands after them go over easy() with curl_easy_send / curl_easy_recv.
ConexionCurl conexionImap(const AjustesBuzon& a) {
  ConexionCurl c;
  c.esquema = "imaps";
  c.host = a.host;
  c.puerto = a.puerto;
  c.usuario = a.usuario;
  c.password = a.password;
  c.ficheroCa = a.ficheroCa;
  c.msConexion = a.msConexion;
  // The sign-in must not wait longer than any later step.
  c.msTotal = a.msConexion + a.msEspera;
  c.soloConexion = true;
  return c;
}

// An IMAP quoted string.
std::string entreComillas(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + '"';
}

// One untagged response: its text with each literal's bytes taken out, and
// the literals in order.
struct Respuesta {
  std::string texto;
  std::vector<std::string> literales;
};

std::vector<unsigned long> numerosTras(std::string_view texto, std::string_view marca) {
  std::vector<unsigned long> r;
  if (!texto.starts_with(marca)) return r;
  texto.remove_prefix(marca.size());
  unsigned long n = 0;
  bool hay = false;
  for (char c : texto) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + static_cast<unsigned long>(c - '0');
      hay = true;
    } else {
      if (hay) r.push_back(n);
      n = 0;
      hay = false;
    }
  }
  if (hay) r.push_back(n);
  return r;
}

}  // namespace

// The teacher reads these, in "usted", and mends the settings in her own file.
const FrasesLector kFrasesProfesor{
    "Compruebe que el ordenador tiene conexión a internet", "Inténtelo de nuevo dentro de un rato",
    "Compruebe la conexión a internet e inténtelo de nuevo dentro de un rato", "Inténtelo de nuevo.",
    "Puede que el mensaje haya llegado: compruebe si se ha recibido antes de enviarlo otra vez."};

DestinoFallo destinoProfesor(const AjustesBuzon& a) {
  const std::string fichero = ficheroAjustesPropio().toStdString();
  return {kPrefijo,
          a.host,
          a.puerto,
          [fichero](const std::string& ajustes) {
            return "revise " + ajustes + " en la sección [buzon] del archivo " + fichero + ".";
          },
          kNadaLeido,
          "",  // IMAPS only: no setting chooses STARTTLS
          kFrasesProfesor};
}

struct BuzonImap::Conexion {
  AjustesBuzon ajustes;
  const std::atomic<bool>* cancelado = nullptr;
  std::atomic<bool> nuncaCancelado{false};
  std::unique_ptr<TransferenciaCurl> transferencia;
  curl_socket_t socket = CURL_SOCKET_BAD;
  // Received bytes; those before `consumidos` have been taken. The taken
  // part is dropped only now and then, so that taking a mail out of a large
  // answer does not move the rest of it each time.
  std::string entrada;
  std::size_t consumidos = 0;
  int etiqueta = 0;
  std::vector<unsigned long> uids;  // the results mails, in mailbox order
  std::size_t siguienteUid = 0;
  std::size_t todos = 0;  // every mail in the folder
  // A mail ready to hand out: as fetched, or as the report reads it.
  struct Pendiente {
    std::string crudo;
    std::optional<CorreoInterpretado> leido;
    unsigned long uid = 0;
  };
  std::deque<Pendiente> pendientes;
  std::size_t porPeticion = kPrimeraPeticion;
  std::unique_ptr<CacheBuzon> cache;
  unsigned long uidValidity = 0;
  std::size_t descargados = 0;
  bool guardada = false;

  [[noreturn]] void falla(const std::string& motivo) const {
    throw std::runtime_error(ocultaSecreto(kPrefijo + motivo + ".", ajustes.password));
  }

  void compruebaCancelado() const {
    if (cancelado && cancelado->load()) throw std::runtime_error(kCancelado);
  }

  CURL* easy() const { return transferencia->easy(); }

  void conecta() {
    transferencia =
        std::make_unique<TransferenciaCurl>(conexionImap(ajustes), cancelado ? *cancelado : nuncaCancelado);
    if (!transferencia->prepara()) falla("esta versión de libcurl no admite IMAPS");
    const CURLcode r = transferencia->ejecuta();
    if (transferencia->cancelada()) throw std::runtime_error(kCancelado);
    if (r != CURLE_OK)
      throw std::runtime_error(explicaFallo(transferencia->fallo(r), destinoProfesor(ajustes)));
    if (curl_easy_getinfo(easy(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
      falla("la conexión se cerró nada más entrar");
    }
  }

  // Waits until the socket can be read or written, looking at the cancel flag
  // now and then; the server's silence beyond the limit is an error.
  void espera(short eventos) {
    int esperado = 0;
    while (true) {
      compruebaCancelado();
      pollfd p{socket, eventos, 0};
      const int n = poll(&p, 1, kMsSondeo);
      if (n > 0) return;
      if (n < 0 && errno != EINTR) falla("se perdió la conexión con el servidor");
      esperado += kMsSondeo;
      if (esperado >= ajustes.msEspera) falla("el servidor " + ajustes.host + " no ha respondido a tiempo");
    }
  }

  void envia(const std::string& linea) {
    std::size_t hecho = 0;
    while (hecho < linea.size()) {
      std::size_t n = 0;
      const CURLcode r = curl_easy_send(easy(), linea.data() + hecho, linea.size() - hecho, &n);
      if (r == CURLE_AGAIN) {
        espera(POLLOUT);
        continue;
      }
      if (r != CURLE_OK) falla("se perdió la conexión con el servidor");
      hecho += n;
    }
  }

  // Makes sure at least `n` bytes are received and not yet taken.
  void recibe(std::size_t n) {
    if (consumidos > kTrozo && consumidos * 2 > entrada.size()) {
      entrada.erase(0, consumidos);
      consumidos = 0;
    }
    char trozo[kTrozo];
    while (entrada.size() - consumidos < n) {
      std::size_t leido = 0;
      const CURLcode r = curl_easy_recv(easy(), trozo, sizeof trozo, &leido);
      if (r == CURLE_AGAIN) {
        espera(POLLIN);
        continue;
      }
      if (r != CURLE_OK || leido == 0) falla("el servidor cerró la conexión");
      entrada.append(trozo, leido);
    }
  }

  // The next `n` bytes, taken.
  std::string toma(std::size_t n) {
    recibe(n);
    std::string r = entrada.substr(consumidos, n);
    consumidos += n;
    return r;
  }

  // The next line without its CR LF.
  std::string linea() {
    std::size_t fin;
    while ((fin = entrada.find("\r\n", consumidos)) == std::string::npos)
      recibe(entrada.size() - consumidos + 1);
    std::string l = entrada.substr(consumidos, fin - consumidos);
    consumidos = fin + 2;
    return l;
  }

  // Sends a command without waiting for its answer, so that the next can
  // follow on the same round trip; returns its tag.
  std::string manda(const std::string& comando) {
    std::string tag = "T" + std::to_string(++etiqueta);
    envia(tag + " " + comando + "\r\n");
    return tag;
  }

  // Completions read while waiting for another command's: a server may run
  // pipelined commands side by side and finish them in any order.
  std::map<std::string, std::string> terminadas;
  // Mails that have arrived and not yet been taken by their batch, by UID:
  // the answers of commands run side by side may come in any order too.
  std::map<unsigned long, std::string> llegados;

  static bool esEtiqueta(std::string_view l, std::size_t& espacio) {
    espacio = l.find(' ');
    return l.size() > 1 && l[0] == 'T' && espacio != std::string_view::npos && espacio > 1 &&
           l.substr(1, espacio - 1).find_first_not_of("0123456789") == std::string_view::npos;
  }

  // Gathers the untagged responses up to the completion tagged `tag`; anything
  // but OK fails with `siNo` and the server's words. A mail fetched on the
  // way goes to `llegados`, whichever command brought it.
  std::vector<Respuesta> recoge(const std::string& tag, const std::string& siNo) {
    std::vector<Respuesta> respuestas;
    while (!terminadas.count(tag)) {
      std::string l = linea();
      std::size_t espacio = 0;
      if (esEtiqueta(l, espacio)) {
        terminadas[l.substr(0, espacio)] = l.substr(espacio + 1);
        continue;
      }
      Respuesta r;
      // A line ending in {n} is followed by n bytes, then the line goes on.
      while (l.ends_with('}') && l.rfind('{') != std::string::npos) {
        const std::size_t abre = l.rfind('{');
        const std::string numero = l.substr(abre + 1, l.size() - abre - 2);
        if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos) break;
        const std::size_t largo = std::stoul(numero);
        r.literales.push_back(toma(largo));
        r.texto += l.substr(0, abre);
        l = linea();
      }
      r.texto += l;
      if (r.texto.find(" FETCH ") != std::string::npos && !r.literales.empty()) {
        llegados[uidDe(r.texto)] = std::move(r.literales.front());
        ++descargados;
        continue;
      }
      respuestas.push_back(std::move(r));
    }
    const auto nodo = terminadas.extract(tag);
    if (!nodo.mapped().starts_with("OK")) falla(siNo + " (" + nodo.mapped() + ")");
    return respuestas;
  }

  // The folder opened and searched on one round trip: EXAMINE tells how many
  // mails there are and the UIDVALIDITY, the search which are results mails.
  void abreCarpeta() {
    const std::string prefijo(kPrefijoAsunto.substr(0, kPrefijoAsunto.size() - 1));
    const std::string examina = manda("EXAMINE " + entreComillas(ajustes.carpeta));
    const std::string busca = manda("UID SEARCH SUBJECT " + entreComillas(prefijo));
    std::vector<Respuesta> respuestas = recoge(examina, "no se puede abrir la carpeta " + ajustes.carpeta);
    for (Respuesta& r : recoge(busca, "el servidor no sabe buscar en la carpeta"))
      respuestas.push_back(std::move(r));
    for (const Respuesta& r : respuestas) {
      const auto v = numerosTras(r.texto, "* OK [UIDVALIDITY ");
      if (!v.empty()) uidValidity = v.front();
      if (r.texto.ends_with(" EXISTS")) {
        const auto n = numerosTras(r.texto, "* ");
        if (n.size() == 1) todos = n.front();
      }
      for (unsigned long u : numerosTras(r.texto, "* SEARCH")) uids.push_back(u);
    }
  }

  // The UID of a FETCH answer ("* 5 FETCH (UID 12 BODY[] ...)"), 0 when it has none.
  static unsigned long uidDe(std::string_view texto) {
    for (std::size_t p = texto.find("UID "); p != std::string_view::npos; p = texto.find("UID ", p + 1)) {
      if (p == 0 || (texto[p - 1] != '(' && texto[p - 1] != ' ')) continue;
      const auto n = numerosTras(texto.substr(p), "UID ");
      if (!n.empty()) return n.front();
    }
    return 0;
  }

  // The next batch in mailbox order: its UIDs, and the tag of the UID FETCH
  // that asked for the mails among them the cache lacks (none when it has
  // them all).
  struct Pedido {
    std::vector<unsigned long> uids;
    std::string tag;
  };
  Pedido pide() {
    Pedido p;
    std::vector<unsigned long> faltan;
    while (siguienteUid < uids.size() && faltan.size() < porPeticion) {
      const unsigned long u = uids[siguienteUid++];
      p.uids.push_back(u);
      if (!cache || !cache->busca(u)) faltan.push_back(u);
    }
    if (faltan.empty()) return p;
    porPeticion = std::min(porPeticion * 2, kMayorPeticion);
    // Runs of consecutive UIDs as ranges ("1:1600,1700"), so the line stays short.
    std::string lista;
    for (std::size_t i = 0; i < faltan.size();) {
      std::size_t fin = i;
      while (fin + 1 < faltan.size() && faltan[fin + 1] == faltan[fin] + 1) ++fin;
      if (!lista.empty()) lista += ',';
      lista += std::to_string(faltan[i]);
      if (fin > i) lista += ":" + std::to_string(faltan[fin]);
      i = fin + 1;
    }
    p.tag = manda("UID FETCH " + lista + " (UID BODY.PEEK[])");
    return p;
  }

  // A batch's UIDs and the mails fetched for it.
  struct Lote {
    std::vector<unsigned long> uids;
    std::map<unsigned long, std::string> traidos;
  };
  Lote recoge(Pedido p) {
    Lote l{std::move(p.uids), {}};
    if (p.tag.empty()) return l;
    recoge(p.tag, "no se pudieron leer los correos");
    for (unsigned long u : l.uids) {
      if (auto nodo = llegados.extract(u)) l.traidos.insert(std::move(nodo));
    }
    return l;
  }

  // Requests sent and not yet collected: two at a time, so that the server
  // goes on sending while an answer is taken in, without a round trip between
  // batches.
  std::deque<Pedido> enVuelo;
  void mantenEnVuelo() {
    while (enVuelo.size() < 2 && siguienteUid < uids.size()) enVuelo.push_back(pide());
  }
  std::optional<Lote> siguienteLote() {
    mantenEnVuelo();
    if (enVuelo.empty()) return std::nullopt;
    Pedido p = std::move(enVuelo.front());
    enVuelo.pop_front();
    Lote l = recoge(std::move(p));
    mantenEnVuelo();
    return l;
  }

  // A fetched batch being read on a second thread while the connection
  // fetches the next one: on a school year of mail, reading the mails costs
  // as much as fetching them. When the next batch is in first, the
  // connection's thread reads alongside, taking the mails not yet begun.
  class LoteLeyendose {
   public:
    explicit LoteLeyendose(Lote l) : uids(std::move(l.uids)) {
      for (auto& [u, crudo] : l.traidos) {
        deUid_.push_back(u);
        crudos_.push_back(std::move(crudo));
      }
      leidos_.resize(crudos_.size());
      hilo_ = std::async(std::launch::async, [this] { lee(); });
    }
    // The second thread never outlives the batch it reads.
    ~LoteLeyendose() {
      if (hilo_.valid()) hilo_.wait();
    }
    std::map<unsigned long, CorreoInterpretado> termina() {
      lee();
      hilo_.get();
      std::map<unsigned long, CorreoInterpretado> r;
      for (std::size_t i = 0; i < leidos_.size(); ++i) r.emplace(deUid_[i], std::move(leidos_[i]));
      return r;
    }
    const std::vector<unsigned long> uids;

   private:
    void lee() {
      for (std::size_t i; (i = siguiente_++) < crudos_.size();) leidos_[i] = interpretaCorreo(crudos_[i]);
    }
    std::vector<unsigned long> deUid_;
    std::vector<std::string> crudos_;
    std::vector<CorreoInterpretado> leidos_;  // each written by the thread that took its mail
    std::atomic<std::size_t> siguiente_{0};
    std::future<void> hilo_;
  };

  // Hands out a batch in mailbox order, as fetched (no cache). A mail deleted
  // meanwhile is simply not there.
  void reparte(Lote& l) {
    for (unsigned long u : l.uids) {
      if (const auto it = l.traidos.find(u); it != l.traidos.end())
        pendientes.push_back({std::move(it->second), std::nullopt, u});
    }
  }

  // Hands out a batch in mailbox order, as read: what the cache has as it is,
  // the rest as just read, kept in the cache too.
  void reparte(const std::vector<unsigned long>& lote, std::map<unsigned long, CorreoInterpretado> leidos) {
    for (unsigned long u : lote) {
      if (const CorreoInterpretado* c = cache->busca(u)) {
        pendientes.push_back({{}, *c, u});
      } else if (const auto it = leidos.find(u); it != leidos.end()) {
        cache->anade(u, it->second);
        pendientes.push_back({{}, std::move(it->second), u});
      }
    }
  }

  std::optional<LoteLeyendose> leyendose;

  // False when every mail has been handed out; the cache is written then.
  // With a cache the mails are handed out read, and each batch is read while
  // the next is fetched; without one they are handed out as fetched.
  bool hayPendientes() {
    while (pendientes.empty()) {
      if (!cache) {
        std::optional<Lote> l = siguienteLote();
        if (!l) return false;
        reparte(*l);
        continue;
      }
      if (!leyendose) {
        std::optional<Lote> l = siguienteLote();
        if (!l) {
          if (!guardada) {
            cache->guarda();
            guardada = true;
          }
          return false;
        }
        leyendose.emplace(std::move(*l));
      }
      std::optional<Lote> proximo = siguienteLote();
      reparte(leyendose->uids, leyendose->termina());
      leyendose.reset();
      if (proximo) leyendose.emplace(std::move(*proximo));
    }
    return true;
  }

  ~Conexion() {
    if (transferencia && socket != CURL_SOCKET_BAD) {
      // A polite goodbye, without waiting for the answer.
      const std::string adios = "T" + std::to_string(++etiqueta) + " LOGOUT\r\n";
      std::size_t n = 0;
      curl_easy_send(easy(), adios.data(), adios.size(), &n);
    }
  }
};

BuzonImap::BuzonImap(AjustesBuzon ajustes, const std::atomic<bool>* cancelado,
                     const std::string& carpetaCache)
    : c_(std::make_unique<Conexion>()) {
  if (!TransferenciaCurl::iniciaLibcurl())
    throw std::runtime_error(std::string(kPrefijo) + "no se pudo iniciar libcurl.");
  c_->ajustes = std::move(ajustes);
  c_->cancelado = cancelado;
  // The cache file is read while the connection is made.
  std::unique_ptr<CacheBuzon> cache;
  std::future<void> lectura;
  if (!carpetaCache.empty()) {
    const AjustesBuzon& a = c_->ajustes;
    cache = std::make_unique<CacheBuzon>(carpetaCache, a.host, a.puerto, a.usuario, a.carpeta);
    lectura = std::async(std::launch::async, [c = cache.get()] { c->leeDeAntemano(); });
  }
  c_->conecta();
  c_->abreCarpeta();
  // Without a UIDVALIDITY, UIDs may not name the same mails next time: no cache.
  if (cache && c_->uidValidity != 0) {
    lectura.get();
    cache->carga(c_->uidValidity);
    const std::set<unsigned long> presentes(c_->uids.begin(), c_->uids.end());
    cache->conserva([&](unsigned long u) { return presentes.count(u) > 0; });
    c_->cache = std::move(cache);
  }
}

BuzonImap::~BuzonImap() = default;

std::size_t BuzonImap::total() const { return c_->uids.size(); }

std::size_t BuzonImap::saltados() const { return c_->todos - std::min(c_->todos, c_->uids.size()); }

bool BuzonImap::siguiente(std::string& crudo) {
  if (c_->cache) throw std::logic_error("BuzonImap: con caché, los correos se leen con siguienteLeido");
  if (!c_->hayPendientes()) return false;
  crudo = std::move(c_->pendientes.front().crudo);
  c_->pendientes.pop_front();
  return true;
}

bool BuzonImap::siguienteLeido(CorreoInterpretado& correo) {
  if (!c_->hayPendientes()) return false;
  auto& p = c_->pendientes.front();
  correo = p.leido ? std::move(*p.leido) : interpretaCorreo(p.crudo);
  correo.origen = "el correo con UID " + std::to_string(p.uid) + " de la carpeta " + c_->ajustes.carpeta +
                  " (buzón de " + c_->ajustes.usuario + " en " + c_->ajustes.host + ")";
  c_->pendientes.pop_front();
  return true;
}

std::size_t BuzonImap::descargados() const { return c_->descargados; }

}  // namespace telvio

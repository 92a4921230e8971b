// The class report from a real Dovecot holding 10 000 results mails over
// IMAPS, in one run, against a plain fetch of the same bodies with one
// UID FETCH: the first report (empty cache), a report with nothing new, a
// report after one new mail dropped into the Maildir's new/ (as an MTA that
// writes the Maildir itself delivers), the next with nothing new again, and
// one after a mail delivered by Dovecot's own agent, which brings the index
// up to date on delivery. Then the same through a small relay that delays
// every byte by 40 ms each way, as a slow school link would.
//
// A plain session's EXAMINE is timed beside them, with nothing new and as
// the first session after a delivery: Dovecot brings a 10 000-mail folder up
// to date on the first EXAMINE that follows a new mail, however delivered,
// and any mail program pays that time, the report's as much as another's.
//
// The same mails are in two folders. The first report is measured on both:
// on "Sin listar", which no program has searched or listed (Dovecot then
// reads the headers of every mail to answer the search for the results'
// subject, which the plain fetch never asks for), and on "Listada", which a
// mail program has listed as Thunderbird does, so that Dovecot keeps the
// subjects in its own cache, as in a teacher's mailbox. The rest runs on
// "Listada".
//   bench_informe_imap [correos]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BuzonImap.h"
#include "CorreosPrueba.h"
#include "EscribeInforme.h"
#include "FuenteCorreos.h"
#include "Informe.h"
#include "ServidorImap.h"
#include "ServidorPrueba.h"

namespace {

using Reloj = std::chrono::steady_clock;
constexpr const char* kUsuario = "profesora";
constexpr const char* kPassword = "clave";
constexpr auto kRetardo = std::chrono::milliseconds(40);

double segundosDesde(Reloj::time_point t) { return std::chrono::duration<double>(Reloj::now() - t).count(); }

int conectaLocal(int puerto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
  int uno = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  return fd;
}

// Every chunk read on one side is written on the other `kRetardo` later.
class Retardo {
 public:
  explicit Retardo(int destino) : destino_(destino) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha_, 16) != 0 ||
        ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
      throw std::runtime_error("relay");
    puerto_ = ntohs(a.sin_port);
    std::thread([this] {
      while (true) {
        const int cliente = ::accept(escucha_, nullptr, nullptr);
        if (cliente < 0) return;
        int uno = 1;
        ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
        const int servidor = conectaLocal(destino_);
        sentido(cliente, servidor);
        sentido(servidor, cliente);
      }
    }).detach();
  }
  int puerto() const { return puerto_; }

 private:
  struct Cola {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<Reloj::time_point, std::string>> trozos;  // empty string: the end
  };
  static void sentido(int de, int a) {
    auto cola = std::make_shared<Cola>();
    std::thread([de, cola] {
      char b[64 * 1024];
      while (true) {
        const ssize_t n = ::read(de, b, sizeof b);
        std::lock_guard l(cola->m);
        cola->trozos.emplace_back(Reloj::now() + kRetardo,
                                  n > 0 ? std::string(b, static_cast<std::size_t>(n)) : "");
        cola->cv.notify_one();
        if (n <= 0) return;
      }
    }).detach();
    std::thread([a, cola] {
      while (true) {
        std::unique_lock l(cola->m);
        cola->cv.wait(l, [&] { return !cola->trozos.empty(); });
        auto [cuando, datos] = std::move(cola->trozos.front());
        cola->trozos.pop_front();
        l.unlock();
        std::this_thread::sleep_until(cuando);
        if (datos.empty()) {
          ::shutdown(a, SHUT_WR);
          return;
        }
        for (std::size_t hecho = 0; hecho < datos.size();) {
          const ssize_t n = ::write(a, datos.data() + hecho, datos.size() - hecho);
          if (n <= 0) return;
          hecho += static_cast<std::size_t>(n);
        }
      }
    }).detach();
  }
  int destino_, escucha_, puerto_ = 0;
};

constexpr const char* kSinListar = "Sin listar";
constexpr const char* kListada = "Listada";
// What a mail program asks for to list a folder (Thunderbird's own request).
constexpr const char* kListado =
    "UID FETCH 1:* (UID RFC822.SIZE FLAGS BODY.PEEK[HEADER.FIELDS (From To Cc Bcc Subject Date Message-ID "
    "Priority X-Priority References Newsgroups In-Reply-To Content-Type Reply-To)])";

// The plain fetch: log in, EXAMINE, one UID FETCH 1:* (BODY.PEEK[]), or
// `peticion`; the bytes received.
std::size_t lecturaPlana(int puerto, const std::string& ca, const std::string& carpeta,
                         const std::string& peticion = "UID FETCH 1:* (BODY.PEEK[])") {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL* ssl = SSL_new(ctx);
  SSL_set1_host(ssl, "localhost");
  SSL_set_tlsext_host_name(ssl, "localhost");
  const int fd = conectaLocal(puerto);
  SSL_set_fd(ssl, fd);
  if (SSL_connect(ssl) != 1) throw std::runtime_error("TLS");
  std::string entrada = "\r\n";
  std::size_t total = 0;
  char b[64 * 1024];
  auto hasta = [&](const std::string& fin) {
    while (entrada.find(fin) == std::string::npos) {
      const int n = SSL_read(ssl, b, sizeof b);
      if (n <= 0) throw std::runtime_error("read");
      total += static_cast<std::size_t>(n);
      entrada.append(b, static_cast<std::size_t>(n));
      // Only the tail can still hold the tagged answer.
      if (entrada.size() > 2 * sizeof b) entrada.erase(0, entrada.size() - sizeof b);
    }
    // The next answer line begins a line, as the tag searched for does.
    entrada = "\r\n";
  };
  auto orden = [&](const std::string& tag, const std::string& c) {
    const std::string l = tag + " " + c + "\r\n";
    SSL_write(ssl, l.data(), static_cast<int>(l.size()));
    hasta("\r\n" + tag + " OK");
  };
  hasta("* OK");
  orden("a", std::string("LOGIN ") + kUsuario + " " + kPassword);
  orden("b", "EXAMINE \"" + carpeta + "\"");
  orden("c", peticion);
  SSL_write(ssl, "d LOGOUT\r\n", 10);
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
  return total;
}

// A plain session that signs in and EXAMINEs the folder, after the same
// pause as a report.
double examina(int puerto, const std::string& ca) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto t = Reloj::now();
  lecturaPlana(puerto, ca, kListada, "NOOP");
  return segundosDesde(t);
}

// One report as the teacher's run makes it: read through the cache, written out.
struct Informe {
  double total, abrir, leer, escribir;  // seconds
  std::size_t descargados;
};
Informe informe(int puerto, const std::string& ca, const std::string& carpeta, const std::string& cache,
                const std::string& salida) {
  telvio::AjustesBuzon a;
  a.host = "localhost";
  a.puerto = puerto;
  a.usuario = kUsuario;
  a.password = kPassword;
  a.ficheroCa = ca;
  a.carpeta = carpeta;
  a.msEspera = 600000;
  // A teacher runs the report again after a while, not on the heels of the
  // last one: the server's own work after a run (its index and cache files)
  // is left to end first, on this machine of two cores.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto t = Reloj::now();
  telvio::BuzonImap buzon(a, nullptr, cache);
  const double abierto = segundosDesde(t);
  telvio::Informe inf;
  telvio::leeFuente(buzon, inf);
  const double leido = segundosDesde(t);
  telvio::escribeInforme(inf, salida, {}, cache);
  const double total = segundosDesde(t);
  return {total, abierto, leido - abierto, total - leido, buzon.descargados()};
}

// Where a report's time went: signing in, opening and searching the folder
// and loading the cache; fetching and reading the mails; writing the files.
void detalle(const Informe& i) {
  std::printf("      (entrar, abrir la carpeta y cargar la caché %.3f s; leer %.3f s; escribir %.3f s)\n",
              i.abrir, i.leer, i.escribir);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int correos = argc > 1 ? std::atoi(argv[1]) : 10000;
  telvio::prueba::Certificados certs;
  telvio::prueba::ServidorImap imap(certs.cert(), certs.clave(), kUsuario, kPassword);
  const std::string ca = certs.ca().toStdString();
  imap.creaCarpeta(kSinListar);
  imap.creaCarpeta(kListada);
  int numero = 0;
  auto entrega = [&](const std::vector<const char*>& carpetas) {
    const int i = numero++;
    const telvio::Ejercicio e =
        telvio::prueba::ejercicioDe("Alumno " + std::to_string(i % 30), "6\xBA B", 14, (i * 7) % 29);
    const std::string correo =
        telvio::prueba::correoResultados(e, "leccion" + std::to_string(i / 90) + ".txt",
                                         "Tue, 15 Dec 2026 10:" + std::to_string(10 + i % 50) + ":00 +0100");
    for (const char* carpeta : carpetas)
      imap.entrega(correo, QString("%1.M%2.equipo").arg(1765791000 + i).arg(i), carpeta);
  };
  auto entregaPorDovecot = [&] {
    const int i = numero++;
    imap.entregaPorDovecot(
        telvio::prueba::correoResultados(
            telvio::prueba::ejercicioDe("Alumno " + std::to_string(i % 30), "6\xBA B", 14, 3), "leccion0.txt",
            "Tue, 15 Dec 2026 11:00:00 +0100"),
        kListada);
  };
  for (int i = 0; i < correos; ++i) entrega({kSinListar, kListada});
  // Dovecot indexes each folder once, untimed; a mail program lists one.
  lecturaPlana(imap.puerto(), ca, kSinListar);
  lecturaPlana(imap.puerto(), ca, kListada);
  lecturaPlana(imap.puerto(), ca, kListada, kListado);

  Retardo retardo(imap.puerto());
  for (const bool lento : {false, true}) {
    const int puerto = lento ? retardo.puerto() : imap.puerto();
    QTemporaryDir cache, salida;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto t = Reloj::now();
    const std::size_t bytes = lecturaPlana(puerto, ca, kListada);
    const double plana = segundosDesde(t);
    // Only once: any search leaves the subjects in Dovecot's cache.
    std::optional<Informe> frio;
    if (!lento) {
      QTemporaryDir otraCache;
      frio = informe(puerto, ca, kSinListar, otraCache.path().toStdString(), salida.path().toStdString());
    }
    const std::string c = cache.path().toStdString(), o = salida.path().toStdString();
    const Informe primero = informe(puerto, ca, kListada, c, o);
    const Informe nada = informe(puerto, ca, kListada, c, o);
    entrega({kListada});
    const Informe uno = informe(puerto, ca, kListada, c, o);
    // The same, delivered as a server that delivers with Dovecot does: its
    // index brought up to date on delivery rather than on the next EXAMINE.
    const Informe igual = informe(puerto, ca, kListada, c, o);
    entregaPorDovecot();
    const Informe unoDovecot = informe(puerto, ca, kListada, c, o);
    const double examinaNada = examina(puerto, ca);
    entregaPorDovecot();
    const double examinaNuevo = examina(puerto, ca);
    std::printf("%s: %d correos, %.1f MB\n", lento ? "con 40 ms de retardo en cada sentido" : "sin retardo",
                numero, static_cast<double>(bytes) / 1e6);
    std::printf("  %-36s %7.3f s\n", "lectura plana (un UID FETCH)", plana);
    if (frio) {
      std::printf("  %-36s %7.3f s  (%.2f x la lectura plana; %zu descargados)\n",
                  "primer informe, carpeta sin listar", frio->total, frio->total / plana, frio->descargados);
      detalle(*frio);
    }
    std::printf("  %-36s %7.3f s  (%.2f x la lectura plana; %zu descargados)\n",
                "primer informe, carpeta listada", primero.total, primero.total / plana, primero.descargados);
    detalle(primero);
    std::printf("  %-36s %7.3f s  (%.3f x el primero; %zu descargados)\n", "informe sin nada nuevo",
                nada.total, nada.total / primero.total, nada.descargados);
    detalle(nada);
    std::printf("  %-36s %7.3f s  (%zu descargados)\n", "informe tras un correo nuevo", uno.total,
                uno.descargados);
    detalle(uno);
    std::printf("  %-36s %7.3f s  (%zu descargados)\n", "otra vez sin nada nuevo", igual.total,
                igual.descargados);
    detalle(igual);
    std::printf("  %-36s %7.3f s  (%zu descargados)\n", "tras uno entregado por Dovecot", unoDovecot.total,
                unoDovecot.descargados);
    detalle(unoDovecot);
    std::printf("  %-36s %7.3f s sin nada nuevo; %.3f s la primera tras una entrega\n",
                "solo EXAMINE (sesión plana)", examinaNada, examinaNuevo);
  }
  // The relay's detached threads end with the program; Dovecot is stopped here.
  return 0;
}

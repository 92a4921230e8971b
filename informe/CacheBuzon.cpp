/*
 * Keeps what was read from each mail of one mailbox folder in a private file, so that a later
 * reading can skip fetching it. The file is a header, length-prefixed fields and a check sum;
 * escribeCorreo and leeCorreo must agree field by field. A file that fails a check counts as no
 * cache at all, never as a partial one. The order is the constructor, optionally leeDeAntemano on
 * another thread, carga once the server's UIDVALIDITY is known, then busca and anade, and guarda
 * to write the result.
 */
#include "CacheBuzon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FuenteCorreos.h"

namespace telvio {

namespace {

// 2: a mail that could not be read keeps its sender and date (a file of
// version 1 is not read, and the mailbox is read anew once).
constexpr std::string_view kCabecera = "telvio-cache-buzon 2\n";
constexpr std::string_view kFin = "fin\n";

// Folds the bytes into 64 bits by xor and multiplication, wrapping on overflow. It gives both the
// file's name and its check sum, so other constants would orphan the files already written.
std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex(std::uint64_t n) {
  // 16 digits and the closing NUL; the zero padding keeps the length fixed.
  char t[17];
  std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(n));
  return t;
}

// Every field as its length, ':', its bytes and a line end.
void campo(std::string& s, std::string_view v) {
  // "ana" becomes "3:ana" and a line end. As the length comes first, the bytes may themselves hold
  // ':' or line ends without escaping.
  char t[24];
  const auto fin = std::to_chars(t, t + sizeof t, v.size()).ptr;
  s.append(t, fin);
  s += ':';
  s += v;
  s += '\n';
}
void campo(std::string& s, long long n) {
  char t[24];
  const auto fin = std::to_chars(t, t + sizeof t, n).ptr;
  campo(s, std::string_view(t, static_cast<std::size_t>(fin - t)));
}

// Reads the fields back in order, moving past each one. It holds only a view, so the text must
// outlive it.
class Lectura {
 public:
  explicit Lectura(std::string_view s) : s_(s) {}
  bool texto(std::string& v) {
    std::string_view t;
    if (!vista(t)) return false;
    v.assign(t);
    return true;
  }
  template <class T>
  bool numero(T& n) {
    std::string_view t;
    if (!vista(t)) return false;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole field must be the number: "12x" fails, and so does a value that doesn't fit T.
    return ec == std::errc() && fin == t.data() + t.size();
  }
  std::string_view resto() const { return s_; }

 private:
  bool vista(std::string_view& v) {
    std::size_t largo = 0;
    const auto [fin, ec] = std::from_chars(s_.data(), s_.data() + s_.size(), largo);
    if (ec != std::errc() || fin == s_.data() + s_.size() || *fin != ':') return false;
    const std::size_t inicio = static_cast<std::size_t>(fin - s_.data()) + 1;
    // With "3:ana" and its line end, inicio is 2 and the line end must be at 2 + 3 = 5. Comparing
    // largo with what is left comes first, so that a huge length cannot wrap the sum.
    if (largo > s_.size() - inicio || inicio + largo >= s_.size() || s_[inicio + largo] != '\n') return false;
    v = s_.substr(inicio, largo);
    s_.remove_prefix(inicio + largo + 1);
    return true;
  }
  std::string_view s_;
};

void escribeCorreo(std::string& s, unsigned long uid, const CorreoInterpretado& c) {
  campo(s, static_cast<long long>(uid));
  campo(s, static_cast<long long>(c.tipo));
  // The UID and type are enough here: the entry exists so that busca finds the mail and it isn't
  // fetched again.
  if (c.tipo == TipoCorreo::Otro) return;
  campo(s, c.asunto);
  if (c.tipo == TipoCorreo::Defectuoso) {
    campo(s, c.error);
    campo(s, c.remitente);
    campo(s, c.fecha);
    return;
  }
  const Envio& e = c.envio;
  campo(s, e.alumno);
  campo(s, e.grupo);
  campo(s, e.fichero);
  campo(s, e.momento);
  campo(s, e.fecha);
  campo(s, e.idMensaje);
  campo(s, e.conDetalle ? 1 : 0);
  campo(s, e.aciertos);
  campo(s, e.fallos);
  campo(s, e.pa);
  campo(s, e.pf);
  campo(s, static_cast<long long>(e.filas.size()));
  for (const FilaRespuesta& f : e.filas) {
    campo(s, f.palabra);
    campo(s, f.categoria);
    campo(s, f.esperada);
    campo(s, f.respuesta);
    campo(s, f.acierto ? 1 : 0);
  }
}

bool leeCorreo(Lectura& l, unsigned long& uid, CorreoInterpretado& c) {
  int tipo = 0;
  // The range is checked before the cast, so c.tipo only takes the values 0 to 2.
  if (!l.numero(uid) || !l.numero(tipo) || tipo < 0 || tipo > 2) return false;
  c.tipo = static_cast<TipoCorreo>(tipo);
  if (c.tipo == TipoCorreo::Otro) return true;
  if (!l.texto(c.asunto)) return false;
  if (c.tipo == TipoCorreo::Defectuoso) return l.texto(c.error) && l.texto(c.remitente) && l.texto(c.fecha);
  Envio& e = c.envio;
  int detalle = 0;
  std::size_t filas = 0;
  if (!l.texto(e.alumno) || !l.texto(e.grupo) || !l.texto(e.fichero) || !l.numero(e.momento) ||
      !l.texto(e.fecha) || !l.texto(e.idMensaje) || !l.numero(detalle) || !l.numero(e.aciertos) ||
      !l.numero(e.fallos) || !l.numero(e.pa) || !l.numero(e.pf) || !l.numero(filas))
    return false;
  e.conDetalle = detalle != 0;
  // A row takes more than one byte, so a count above the bytes left is false; refusing it here
  // avoids a huge resize.
  if (filas > l.resto().size()) return false;
  e.filas.resize(filas);
  for (FilaRespuesta& f : e.filas) {
    int acierto = 0;
    if (!l.texto(f.palabra) || !l.numero(f.categoria) || !l.texto(f.esperada) || !l.texto(f.respuesta) ||
        !l.numero(acierto) || f.categoria < 1 || f.categoria > kNumCategorias)
      return false;
    f.acierto = acierto != 0;
  }
  return true;
}

}  // namespace

std::string carpetaCacheUsuario() {
  QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // A relative XDG_CACHE_HOME is to be ignored, which Qt 6.4 does not do.
  if (!QDir::isAbsolutePath(cache)) cache = QDir::homePath() + "/.cache";
  return QFile::encodeName(cache + "/telvio").toStdString();
}

// The file's name is a hash of the four values that identify the folder, so each folder gets its
// own file. Written as fields, "ab" and "c" give a different key from "a" and "bc".
CacheBuzon::CacheBuzon(std::string carpeta, std::string host, int puerto, std::string usuario,
                       std::string buzon)
    : carpeta_(std::move(carpeta)),
      host_(std::move(host)),
      usuario_(std::move(usuario)),
      buzon_(std::move(buzon)),
      puerto_(puerto) {
  std::string clave;
  campo(clave, host_);
  campo(clave, puerto_);
  campo(clave, usuario_);
  campo(clave, buzon_);
  ruta_ = carpeta_ + "/buzon-" + hex(fnv1a(clave)) + ".cache";
}

std::string CacheBuzon::texto() const {
  std::string s(kCabecera);
  s.reserve(entradas_.size() * 1024);
  campo(s, host_);
  campo(s, puerto_);
  campo(s, usuario_);
  campo(s, buzon_);
  campo(s, static_cast<long long>(uidValidity_));
  campo(s, static_cast<long long>(entradas_.size()));
  for (const auto& [uid, c] : entradas_) escribeCorreo(s, uid, c);
  s += kFin;
  // The hash is computed before campo appends to s, so it covers everything up to and including
  // kFin.
  campo(s, hex(fnv1a(s)));
  return s;
}

// Checks the text against this mailbox without touching the entries in use; valido turns true only
// at the very end.
CacheBuzon::Adelanto CacheBuzon::interpreta(std::string_view texto) const {
  Adelanto r;
  if (!texto.starts_with(kCabecera)) return r;
  // The check sum covers everything before it.
  const std::size_t fin = texto.rfind(kFin);
  // The last kFin is the real one: a mail's text may contain the same bytes, but the hexadecimal
  // check sum after it cannot.
  if (fin == std::string_view::npos) return r;
  Lectura suma(texto.substr(fin + kFin.size()));
  std::string leida;
  if (!suma.texto(leida) || !suma.resto().empty() || leida != hex(fnv1a(texto.substr(0, fin + kFin.size()))))
    return r;
  Lectura l(texto.substr(kCabecera.size(), fin + kFin.size() - kCabecera.size()));
  std::string host, usuario, buzon;
  int puerto = 0;
  std::size_t n = 0;
  if (!l.texto(host) || !l.numero(puerto) || !l.texto(usuario) || !l.texto(buzon) ||
      !l.numero(r.uidValidity) || !l.numero(n))
    return r;
  // Two mailboxes could hash to the same file name, so the identity stored inside decides.
  if (host != host_ || puerto != puerto_ || usuario != usuario_ || buzon != buzon_) return r;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned long uid = 0;
    CorreoInterpretado c;
    if (!leeCorreo(l, uid, c)) return {};
    r.entradas[uid] = std::move(c);
  }
  // After the n mails nothing but the end mark may remain.
  if (l.resto() != kFin) return {};
  r.valido = true;
  return r;
}

// The new UIDVALIDITY is kept even when the entries are refused, since the next guarda writes it.
// Under another value the old UIDs may name other mails.
bool CacheBuzon::acepta(Adelanto a, unsigned long uidValidity) {
  uidValidity_ = uidValidity;
  entradas_.clear();
  if (!a.valido || a.uidValidity != uidValidity) return false;
  entradas_ = std::move(a.entradas);
  return true;
}

bool CacheBuzon::leeTexto(std::string_view texto, unsigned long uidValidity) {
  return acepta(interpreta(texto), uidValidity);
}

// Needs no server data, so it can run while the connection is made. It sets adelanto_, so the
// caller must wait for it to finish before calling carga.
void CacheBuzon::leeDeAntemano() {
  std::string datos;
  leeFichero(ruta_, datos);
  adelanto_ = interpreta(datos);
}

std::size_t CacheBuzon::carga(unsigned long uidValidity) {
  if (!adelanto_) leeDeAntemano();
  // A file that could not be used is written anew.
  cambiada_ = !acepta(std::move(*adelanto_), uidValidity);
  adelanto_.reset();
  return entradas_.size();
}

// Null means the mail isn't known yet. The pointer leads into entradas_, which carga replaces.
const CorreoInterpretado* CacheBuzon::busca(unsigned long uid) const {
  const auto it = entradas_.find(uid);
  return it == entradas_.end() ? nullptr : &it->second;
}

// Replaces the entry of a UID already present; nothing reaches the disk until guarda.
void CacheBuzon::anade(unsigned long uid, CorreoInterpretado c) {
  entradas_[uid] = std::move(c);
  cambiada_ = true;
}

// Writes the whole file anew, and only if something changed since it was loaded or last saved.
void CacheBuzon::guarda() {
  if (!cambiada_) return;
  cambiada_ = false;
  guardaEnCache(carpeta_, ruta_, texto());
}

// By hand rather than with QSaveFile, which makes a new file with the
// umask's mode and narrows it only afterwards (and keeps an existing file's
// mode): this one is 0600 from its first byte.
void guardaEnCache(const std::string& carpeta, const std::string& ruta, std::string_view s) {
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  // Failures here are silent: without a cache file the mails are simply fetched again.
  if (ec) return;
  ::chmod(carpeta.c_str(), 0700);
  // In the same folder, so the rename replaces the old file in one step and a reader never meets a
  // half-written one.
  const std::string temporal = ruta + ".tmp";
  const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t hecho = 0;
  bool bien = true;
  while (hecho < s.size()) {
    // write may take fewer bytes than asked, so the loop goes on from hecho.
    const ssize_t n = ::write(fd, s.data() + hecho, s.size() - hecho);
    if (n <= 0) {
      bien = false;
      break;
    }
    hecho += static_cast<std::size_t>(n);
  }
  // close stands first so that it runs even after a failed write; its own failure also keeps the
  // old file in place.
  bien = ::close(fd) == 0 && bien;
  if (!bien || ::rename(temporal.c_str(), ruta.c_str()) != 0) ::unlink(temporal.c_str());
}

}  // namespace telvio

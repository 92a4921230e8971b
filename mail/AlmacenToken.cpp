/*
 * Keeps one refresh token in one file, working with POSIX calls so that permissions and failures
 * can be checked at each step. lee refuses a file that is not private before it reads a byte, and
 * guarda leaves behind a file that lee will accept: mode 0600, owned by the user, with a final
 * newline that lee strips. The object holds only the path, so each call sees the file as it is on
 * disk at that moment. Failures are thrown as ErrorOAuth with Almacen.
 */
#include "AlmacenToken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "OAuth2.h"
#include "PeticionOAuth.h"

namespace telvio {

namespace {

[[noreturn]] void falla(const QString& texto) { throw ErrorOAuth(FalloOAuth::Almacen, texto.toStdString()); }

QByteArray nombreSistema(const QString& ruta) { return QFile::encodeName(ruta); }

// Owns one open descriptor and closes it on every way out, exceptions included. Copying is barred
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }
  // Hands the descriptor over, so that guarda can close it itself and look at the result without
  // the destructor closing it again.
  int suelta() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

AlmacenToken AlmacenToken::propio(const QString& nombre) {
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Qt may give an empty or relative folder; the token must not land in whatever directory the
  // program was started from.
  if (!QDir::isAbsolutePath(carpeta)) carpeta = QDir::homePath() + "/.config";
  return AlmacenToken(carpeta + "/telvio/" + nombre);
}

std::optional<std::string> AlmacenToken::lee() const {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so that ends
  // in the error below.
  Descriptor f(::open(nombreSistema(ruta_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (f.fd() < 0) {
    if (errno == ENOENT) return std::nullopt;
    falla(QString("no se puede leer el archivo %1, donde Telvio guarda el permiso de la cuenta (%2).")
              .arg(ruta_, QString::fromLocal8Bit(std::strerror(errno))));
  }
  // Asks about the open descriptor, not the path, so the file checked is the very one read
  // afterwards, even if the name is replaced meanwhile.
  struct stat estado {};
  if (::fstat(f.fd(), &estado) != 0 || !S_ISREG(estado.st_mode)) {
    falla(QString("el archivo %1, donde Telvio guarda el permiso de la cuenta, no es un archivo normal. "
                  "Bórrelo e inicie sesión de nuevo.")
              .arg(ruta_));
  }
  // No bit for group or others may be set: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and is
  // refused. The message shows the mode in octal, as 0640.
  if (estado.st_uid != ::geteuid() || (estado.st_mode & 077) != 0) {
    falla(QString("otros usuarios del equipo pueden leer o cambiar el archivo %1 (permisos %2), donde Telvio "
                  "guarda el permiso de la cuenta, y Telvio no lo usa así. Bórrelo e inicie sesión de nuevo.")
              .arg(ruta_)
              .arg(estado.st_mode & 0777, 4, 8, QChar('0')));
  }
  std::string texto;
  char bloque[4096];
  while (true) {
    const ssize_t leidos = ::read(f.fd(), bloque, sizeof bloque);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos < 0) falla(QString("no se puede leer el archivo %1.").arg(ruta_));
    if (leidos == 0) break;
    texto.append(bloque, static_cast<std::size_t>(leidos));
  }
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
    texto.pop_back();
  // A file with nothing but blanks at its end counts as having no token, just like a missing file.
  if (texto.empty()) return std::nullopt;
  return texto;
}

void AlmacenToken::guarda(const std::string& token) const {
  const QFileInfo info(ruta_);
  const QString carpeta = info.absolutePath();
  if (!QFileInfo::exists(carpeta)) {
    if (!QDir().mkpath(carpeta)) falla(QString("no se puede crear la carpeta %1.").arg(carpeta));
    // The settings folder Telvio makes is the user's alone.
    ::chmod(nombreSistema(carpeta).constData(), 0700);
  }
  // QSaveFile would create the file with the umask's mode: the token would be
  // readable by others until a chmod. Here it never is.
  const QString nueva = ruta_ + ".nuevo-" + QString::fromStdString(oauth::aleatorio(8)).replace('~', '_');
  const QByteArray nombre = nombreSistema(nueva);
  // O_EXCL refuses a name that already exists, so the token never goes into a file somebody else
  // made. The new file sits in the same folder because rename cannot cross file systems.
  Descriptor f(::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (f.fd() < 0) {
    falla(QString("no se puede escribir en la carpeta %1 (%2).")
              .arg(carpeta, QString::fromLocal8Bit(std::strerror(errno))));
  }
  const std::string texto = token + "\n";
  std::size_t escritos = 0;
  // The umask can take bits away from the 0600 given to open; this sets the mode exactly.
  bool ok = ::fchmod(f.fd(), 0600) == 0;
  while (ok && escritos < texto.size()) {
    const ssize_t n = ::write(f.fd(), texto.data() + escritos, texto.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) escritos += static_cast<std::size_t>(n);
  }
  // On disk before the rename, or a crash could leave the final name on an incomplete file.
  ok = ok && ::fsync(f.fd()) == 0;
  // The close stands first in the condition so that it runs even after an earlier failure.
  ok = ::close(f.suelta()) == 0 && ok;
  if (!ok || ::rename(nombre.constData(), nombreSistema(ruta_).constData()) != 0) {
    // Saved before unlink, which may change errno.
    const int causa = errno;
    ::unlink(nombre.constData());
    falla(QString("no se pudo guardar el permiso de la cuenta en %1 (%2).")
              .arg(ruta_, QString::fromLocal8Bit(std::strerror(causa))));
  }
}

void AlmacenToken::borra() const {
  if (::unlink(nombreSistema(ruta_).constData()) != 0 && errno != ENOENT) {
    falla(QString("no se pudo borrar el archivo %1 (%2).")
              .arg(ruta_, QString::fromLocal8Bit(std::strerror(errno))));
  }
}

}  // namespace telvio

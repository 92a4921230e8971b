/*
 * Signs the sending account in through the browser and stores its refresh token in the settings
 * file itself, under [correo]. autorizaEnvio keeps the file's raw text, reads the account through
 * QSettings, waits for the sign-in and only then writes, so a refusal or a cancelled sign-in
 * leaves the file untouched. The token goes in by editing one line of the text, not by saving
 * through QSettings, which would lose comments and layout. The three text functions at the end
 * word the notices for the user.
 */
#include "AutorizaEnvio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "OAuth2.h"
#include "PeticionOAuth.h"

namespace telvio {

namespace {

constexpr const char* kClave = "TokenRenovacion";

[[noreturn]] void falla(FalloOAuth fallo, const QString& texto) {
  throw ErrorOAuth(fallo, texto.toStdString());
}

// The value as an INI value QSettings reads back whole: quoted, since a ";"
// outside quotes starts a comment and a "," makes a list.
QString valorIni(const std::string& valor) {
  QString v = QString::fromStdString(valor);
  // Backslashes first: the other way round, those added before the quotes would be doubled too.
  // For example a"b\c becomes a"b\\c, then a\"b\\c, and goes out between quotes.
  v.replace("\\", "\\\\").replace("\"", "\\\"");
  return "\"" + v + "\"";
}

// The file's text with `linea` in place of the section's TokenRenovacion, or
// after its last setting when it has none.
QString conToken(const QString& texto, const QString& linea) {
  QStringList lineas = texto.split('\n');
  const bool finalConSalto = texto.endsWith('\n');
  // A final newline makes split add an empty last element. It is dropped here and the newline put
  // back at the end, so the file keeps its ending.
  if (finalConSalto) lineas.removeLast();
  static const QRegularExpression seccion("^\\s*\\[([^\\]]*)\\]");
  // A line that starts with ; or # is not a setting, so a commented-out TokenRenovacion stays as
  // it is. The captured name has no spaces around it.
  static const QRegularExpression clave("^\\s*([^;#=\\s][^=]*?)\\s*=");
  // ultimaClave starts at the section's header, so a section without settings gets the line right
  // below it. The text must have a [correo] section, as only that gives ultimaClave a place.
  qsizetype inicio = -1, ultimaClave = -1, existente = -1;
  QString actual;
  for (qsizetype i = 0; i < lineas.size(); ++i) {
    const auto s = seccion.match(lineas[i]);
    if (s.hasMatch()) {
      actual = s.captured(1).trimmed();
      if (actual.compare("correo", Qt::CaseInsensitive) == 0 && inicio < 0) inicio = ultimaClave = i;
      continue;
    }
    // Settings before the first header or in other sections are passed over, even when they have
    // the same name.
    if (actual.compare("correo", Qt::CaseInsensitive) != 0) continue;
    const auto c = clave.match(lineas[i]);
    if (!c.hasMatch()) continue;
    ultimaClave = i;
    // With the name written more than once in the section, the last one is replaced.
    if (c.captured(1).compare(kClave, Qt::CaseInsensitive) == 0) existente = i;
  }
  if (existente >= 0) {
    lineas[existente] = linea;
  } else {
    // For "[correo]", "From=x", a blank line and "[buzon]", ultimaClave is 1 and the line goes in
    // at 2: under From, above the blank line, still inside the section.
    lineas.insert(ultimaClave + 1, linea);
  }
  return lineas.join('\n') + (finalConSalto ? "\n" : "");
}

// Writes `texto` to a new file created 0600 beside `ruta` and renames it over
// `ruta`: the refresh token is never readable by others, nor half written.
void escribePrivado(const QString& ruta, const QByteArray& texto) {
  // Names are joined as bytes in the file system's encoding, so both paths given to rename share
  // the same folder.
  const QByteArray destino = QFile::encodeName(ruta);
  const QByteArray nueva = destino + ".nuevo-" + QByteArray::fromStdString(oauth::aleatorio(8));
  const int fd = ::open(nueva.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    falla(FalloOAuth::Almacen, QString("no se puede escribir junto al archivo %1 (%2).")
                                   .arg(ruta, QString::fromLocal8Bit(std::strerror(errno))));
  }
  // Sets the exact mode whatever the umask took away. As the rename puts this new file in the old
  // one's place, the settings file ends up 0600 even if it was readable by all before.
  bool ok = ::fchmod(fd, 0600) == 0;
  qsizetype escritos = 0;
  while (ok && escritos < texto.size()) {
    const ssize_t n =
        ::write(fd, texto.constData() + escritos, static_cast<std::size_t>(texto.size() - escritos));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) escritos += n;
  }
  // The data must be on disk before the rename gives it the final name; otherwise a crash could
  // lose the teacher's whole settings file, not just the token.
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(nueva.constData(), destino.constData()) != 0) {
    // Kept for the message, since unlink may change errno.
    const int causa = errno;
    ::unlink(nueva.constData());
    falla(FalloOAuth::Almacen, QString("no se pudo escribir el archivo %1 (%2).")
                                   .arg(ruta, QString::fromLocal8Bit(std::strerror(causa))));
  }
}

}  // namespace

AutorizacionEnvio autorizaEnvio(const QString& fichero, OpcionesNavegador opciones,
                                const std::atomic<bool>& cancelado) {
  QFile f(fichero);
  if (!f.open(QIODevice::ReadOnly)) {
    falla(FalloOAuth::Ajustes,
          QString("no se puede leer el archivo de ajustes %1 (%2).").arg(fichero, f.errorString()));
  }
  // Taken before the browser opens: conToken later works on this text, so all other lines go back
  // as they were.
  const QByteArray original = f.readAll();
  f.close();

  QSettings ini(fichero, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) {
    falla(FalloOAuth::Ajustes,
          QString("el archivo %1 no tiene el formato de un archivo de ajustes (INI).").arg(fichero));
  }
  ini.beginGroup("correo");
  const QString autenticacion = ini.value("Autenticacion").toString().trimmed();
  if (autenticacion.compare("oauth2", Qt::CaseInsensitive) != 0) {
    falla(FalloOAuth::Ajustes, QString("la sección [correo] del archivo %1 no dice Autenticacion=oauth2. "
                                       "Escríbalo, con Proveedor y ClientId, y vuelva a intentarlo.")
                                   .arg(fichero));
  }
  // Needs the group opened above, as it gets the same QSettings and reads the account's keys from
  // it.
  CuentaOAuth cuenta = leeCuentaOAuth(ini, ServicioOAuth::Smtp);
  QString usuario = ini.value("Username").toString().trimmed();
  // Username wins; From serves when it is missing or blank.
  if (usuario.isEmpty()) usuario = ini.value("From").toString().trimmed();
  if (usuario.isEmpty()) {
    falla(FalloOAuth::Ajustes,
          QString("falta el ajuste From (la dirección de la cuenta de envío). Escríbalo en "
                  "la sección [correo] del archivo %1.")
              .arg(fichero));
  }
  ini.endGroup();

  // The browser offers the sending account, not whoever is signed in there.
  opciones.usuario = usuario.toStdString();
  TokensOAuth tokens = iniciaEnNavegador(cuenta, opciones, cancelado);
  // Checked before writing, so a token already in the file is not replaced by an empty one.
  if (tokens.renovacion.empty()) {
    falla(FalloOAuth::Rechazo,
          "el proveedor no ha dado un permiso duradero (token de renovación): sin él los equipos de los "
          "alumnos no pueden enviar. Compruebe que la aplicación del proveedor admite offline_access.");
  }
  // Both values go into a single arg call, which fills the two places at once; chained calls would
  // take a "%1" inside a value for another place to fill.
  const QString linea = QString("%1=%2").arg(kClave, valorIni(tokens.renovacion));
  escribePrivado(fichero, conToken(QString::fromUtf8(original), linea).toUtf8());
  // The path is made absolute because the notice puts it in a command that may be run from another
  // folder.
  return {usuario.toStdString(), QFileInfo(fichero).absoluteFilePath()};
}

QString avisoNavegadorEnvio() {
  return QStringLiteral(
      "Se abre el navegador: inicie sesión como la cuenta de envío de los alumnos, no con su propia cuenta.");
}

// The file was left readable by its owner alone, so the command installs the copy with 644: the
// pupils' accounts have to read it. %2 appears more than once and each gets the path.
QString textoEnvioAutorizado(const AutorizacionEnvio& hecho) {
  return QString("La cuenta %1 queda autorizada para enviar los resultados. El archivo %2 ya está "
                 "listo: cópielo en cada equipo de los alumnos como /etc/xdg/telvio/telvio.ini, "
                 "por ejemplo con\n  sudo install -m 644 %2 /etc/xdg/telvio/telvio.ini\n"
                 "Quien pueda leer ese archivo puede enviar correo como esa cuenta: guárdelo como "
                 "guardaría su contraseña.")
      .arg(QString::fromStdString(hecho.cuenta), hecho.fichero);
}

QString textoEnvioNoAutorizado(const QString& motivo) {
  return "No se pudo autorizar la cuenta de envío: " + motivo;
}

}  // namespace telvio

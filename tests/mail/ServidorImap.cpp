/*
 * Runs a private Dovecot in a temporary folder and works on its mailboxes directly on disk. The
 * constructor lays out the Maildir, writes the password file and configuration, hands the mail
 * folders to the mail user, starts the process and returns once the port answers. Later, messages
 * arrive as Maildir files or through dovecot-lda with the same configuration, and flags and log
 * are read back from files. The ids chosen at the start are shared by the methods that create
 * files, which must belong to the mail user.
 */
#include "ServidorImap.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "ServidorPrueba.h"

namespace telvio::prueba {

namespace {

constexpr int kMsArranque = 10000;

void escribe(const QString& ruta, const QByteArray& texto) {
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size()) {
    throw std::runtime_error("no se pudo escribir " + ruta.toStdString());
  }
}

}  // namespace

ServidorImap::ServidorImap(const QString& cert, const QString& clave, const QString& usuario,
                           const QString& password,
                           const std::vector<std::pair<QString, QString>>& otrasCuentas,
                           const std::optional<OAuthImap>& oauth)
    : usuario_(usuario) {
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  const QString d = dir_.path();
  // Dovecot refuses uid 0 for a mail user: as root the mail belongs to nobody.
  if (getuid() == 0) {
    const passwd* p = getpwnam("nobody");
    const group* g = getgrnam("nogroup");
    if (!p || !g) throw std::runtime_error("no existen el usuario nobody o el grupo nogroup");
    uid_ = p->pw_uid;
    gid_ = g->gr_gid;
  } else {
    uid_ = getuid();
    gid_ = getgid();
  }
  // QTemporaryDir makes its folder for the owner alone; 0755 lets Dovecot processes running under
  // another id pass through it.
  QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  for (const char* sub : {"/cur", "/new", "/tmp"}) QDir().mkpath(maildir() + sub);
  QDir().mkpath(d + "/run");
  // A passwd-file line is split at colons, so neither name nor password may hold one: ana with
  // password x gives ana:{PLAIN}x::::::. The fields left empty include uid, gid and home, which
  // the static userdb supplies.
  QString cuentas = usuario + ":{PLAIN}" + password + "::::::\n";
  // Inside this loop clave is an account's password; outside it is the path of the server's key.
  for (const auto& [otro, clave] : otrasCuentas) cuentas += otro + ":{PLAIN}" + clave + "::::::\n";
  escribe(d + "/passwd", cuentas.toUtf8());
  puerto_ = puertoLibre();
  const QString usuarioSistema = getuid() == 0 ? "nobody" : QString::number(uid_);
  const QString grupoSistema = getuid() == 0 ? "nogroup" : QString::number(gid_);
  // The five-string arg() fills %1 to %5 in one pass, then each single arg() takes the lowest
  // marker left: uid %6, gid %7, port %8. %u is no marker for Qt and stays for Dovecot to expand
  // to the user name. Port 0 switches the plain IMAP listener off.
  QString conf = QString(
                     "base_dir = %1/run\nstate_dir = %1/run\nlog_path = %1/dovecot.log\n"
                     "protocols = imap\nlisten = 127.0.0.1\nssl = required\nauth_failure_delay = 0\n"
                     "auth_mechanisms = plain login\n"
                     "ssl_cert = <%2\nssl_key = <%3\n"
                     "default_internal_user = %4\ndefault_login_user = %4\ndefault_internal_group = %5\n"
                     "first_valid_uid = %6\nmail_location = maildir:%1/home/%u/Maildir\n"
                     "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/passwd\n}\n"
                     "userdb {\n  driver = static\n  args = uid=%6 gid=%7 home=%1/home/%u\n}\n"
                     // A wrong password in one test must not slow down the logins of the next.
                     "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n"
                     // Postfix's smtpd connects as its own user.
                     "service auth {\n  unix_listener %1/run/auth-smtp {\n    mode = 0666\n  }\n}\n"
                     "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
                     "  inet_listener imaps {\n    port = %8\n    ssl = yes\n  }\n}\n")
                     .arg(d, cert, clave, usuarioSistema, grupoSistema)
                     .arg(uid_)
                     .arg(gid_)
                     .arg(puerto_);
  // Without root the template holds numeric ids where Dovecot wants names: default_internal_user =
  // 1000 becomes that account's name. The search strings repeat the template's lines exactly, so a
  // change there has to be made here too.
  if (getuid() != 0) {
    const passwd* p = getpwuid(getuid());
    conf.replace(QString("default_internal_user = %1\ndefault_login_user = %1\n").arg(usuarioSistema),
                 QString("default_internal_user = %1\ndefault_login_user = %1\n").arg(p ? p->pw_name : ""));
    conf.replace(QString("default_internal_group = %1\n").arg(grupoSistema),
                 QString("default_internal_group = %1\n").arg(getgrgid(getgid())->gr_name));
  }
  if (oauth) {
    escribe(d + "/oauth2.conf.ext", QString("introspection_mode = local\n"
                                            "local_validation_key_dict = fs:posix:prefix=%1/\n"
                                            "issuers = %2\nusername_attribute = email\n")
                                        .arg(oauth->carpetaClaves, QString::fromStdString(oauth->emisor))
                                        .toUtf8());
    conf.replace("auth_mechanisms = plain login\n",
                 "auth_mechanisms = plain login xoauth2 oauthbearer\nauth_verbose = yes\n");
    // The two passdbs are split by mechanism, so a token is checked against the issuer's keys and
    // a password against the file.
    conf.replace("passdb {\n  driver = passwd-file\n",
                 QString("passdb {\n  driver = oauth2\n  mechanisms = xoauth2 oauthbearer\n"
                         "  args = %1/oauth2.conf.ext\n}\n"
                         "passdb {\n  driver = passwd-file\n  mechanisms = plain login\n")
                     .arg(d));
  }
  escribe(d + "/dovecot.conf", conf.toUtf8());
  if (chown(QFile::encodeName(d + "/home").constData(), uid_, gid_) != 0 ||
      chown(QFile::encodeName(d + "/home/" + usuario).constData(), uid_, gid_) != 0) {
    throw std::runtime_error("no se pudo dar la carpeta del correo a su usuario");
  }
  // chown does not descend, so the Maildir itself (the empty suffix) and its three folders are
  // handed over one by one.
  for (const char* sub : {"", "/cur", "/new", "/tmp"}) {
    if (chown(QFile::encodeName(maildir() + sub).constData(), uid_, gid_) != 0)
      throw std::runtime_error("no se pudo dar el Maildir a su usuario");
  }

  proceso_.setProcessChannelMode(QProcess::MergedChannels);
  // -F keeps Dovecot in the foreground, so proceso_ is the server itself and can be watched and
  // stopped through it.
  proceso_.start("/usr/sbin/dovecot", {"-F", "-c", d + "/dovecot.conf"});
  if (!proceso_.waitForStarted(kMsArranque)) throw std::runtime_error("no se pudo arrancar dovecot");
  // Ready once the IMAPS port takes connections.
  QDeadlineTimer limite(kMsArranque);
  while (true) {
    if (aceptaConexiones(puerto_)) break;
    if (proceso_.state() != QProcess::Running || limite.hasExpired()) {
      QFile log(d + "/dovecot.log");
      log.open(QIODevice::ReadOnly);
      throw std::runtime_error("dovecot no escucha: " + proceso_.readAll().toStdString() +
                               log.readAll().toStdString());
    }
    // Pauses between looks and also lets QProcess notice an exit, which state() then reports on
    // the next turn.
    proceso_.waitForFinished(50);
  }
}

// Waits for the process to end because dir_, which holds the files the server uses, is removed
// right after.
ServidorImap::~ServidorImap() {
  proceso_.terminate();
  if (!proceso_.waitForFinished(5000)) proceso_.kill();
  proceso_.waitForFinished(2000);
}

QString ServidorImap::maildir() const { return raizBuzones() + "/" + usuario_ + "/Maildir"; }

QString ServidorImap::raizBuzones() const { return dir_.path() + "/home"; }

QString ServidorImap::socketAuth() const { return dir_.path() + "/run/auth-smtp"; }

// Writes in tmp/, gives the file to the mail user and then renames it into new/, so Dovecot does
// not pick up a half-written message or one it cannot read. A carpeta such as Notas means
// Maildir/.Notas, which must exist already. nombre must be unused in new/, since QFile::rename
// does not replace a file.
void ServidorImap::entrega(const std::string& mensaje, const QString& nombre, const QString& carpeta) {
  const QString raiz = carpeta.isEmpty() ? maildir() : maildir() + "/." + carpeta;
  const QString temporal = raiz + "/tmp/" + nombre;
  escribe(temporal, QByteArray::fromStdString(mensaje));
  if (chown(QFile::encodeName(temporal).constData(), uid_, gid_) != 0)
    throw std::runtime_error("no se pudo dar el correo a su usuario");
  QFile::rename(temporal, raiz + "/new/" + nombre);
}

QString ServidorImap::registro() const {
  QFile log(dir_.filePath("dovecot.log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll());
}

void ServidorImap::entregaPorDovecot(const std::string& mensaje, const QString& carpeta) {
  QProcess lda;
  lda.setProcessChannelMode(QProcess::MergedChannels);
  QStringList argumentos{"-c", dir_.path() + "/dovecot.conf", "-d", usuario_};
  if (!carpeta.isEmpty()) argumentos << "-m" << carpeta;
  lda.start("/usr/lib/dovecot/dovecot-lda", argumentos);
  lda.write(QByteArray::fromStdString(mensaje));
  // The end of standard input tells dovecot-lda that the message is complete; without it the agent
  // would go on waiting.
  lda.closeWriteChannel();
  if (!lda.waitForFinished(kMsArranque) || lda.exitStatus() != QProcess::NormalExit || lda.exitCode() != 0)
    throw std::runtime_error("dovecot-lda no entregó el correo: " + lda.readAll().toStdString());
}

// Gives one entry per message, cur before new: a file named 1.host:2,FS yields FS, and one without
// the :2, mark yields an empty string, so the list's size is the number of messages.
QStringList ServidorImap::flags(const QString& carpeta) const {
  const QString raiz = carpeta.isEmpty() ? maildir() : maildir() + "/." + carpeta;
  QStringList r;
  for (const char* sub : {"cur", "new"}) {
    for (const QString& f : QDir(raiz + "/" + sub).entryList(QDir::Files)) {
      const qsizetype info = f.indexOf(":2,");
      r << (info < 0 ? QString() : f.mid(info + 3));
    }
  }
  return r;
}

void ServidorImap::creaCarpeta(const QString& carpeta) {
  const QString raiz = maildir() + "/." + carpeta;
  // The empty suffix makes the folder itself first. An existing folder is accepted and keeps its
  // mail.
  for (const char* sub : {"", "/cur", "/new", "/tmp"}) {
    QDir().mkpath(raiz + sub);
    if (chown(QFile::encodeName(raiz + sub).constData(), uid_, gid_) != 0)
      throw std::runtime_error("no se pudo dar la carpeta a su usuario");
  }
}

}  // namespace telvio::prueba

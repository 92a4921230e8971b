#include "ServidorCyrus.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <stdexcept>

#include "ServidorPrueba.h"

namespace telvio::prueba {

namespace {

constexpr int kMsArranque = 10000;
constexpr int kMsOrden = 20000;
// Where scripts/setup unpacks cyrus-imapd's imapd; a machine with the package
// itself installed has it in its own place.
constexpr const char* kImapdPropio = "/opt/telvio-pruebas/cyrus-imapd/usr/lib/cyrus/bin/imapd";
constexpr const char* kImapdPaquete = "/usr/lib/cyrus/bin/imapd";
constexpr const char* kMaster = "/usr/lib/cyrus/bin/master";
constexpr const char* kSaslpasswd = "/usr/sbin/saslpasswd2";
// The realm saslpasswd2 files the users under: the server's name, which
// Cyrus gives the SASL library as its own.
constexpr const char* kReino = "localhost";
constexpr const char* kAdministrador = "cyrus-admin";

QString imapd() {
  for (const char* r : {kImapdPropio, kImapdPaquete})
    if (QFile::exists(r)) return r;
  return {};
}

void escribe(const QString& ruta, const QByteArray& texto) {
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size()) {
    throw std::runtime_error("no se pudo escribir " + ruta.toStdString());
  }
}

void daA(const QString& ruta, uid_t uid, gid_t gid) {
  if (chown(QFile::encodeName(ruta).constData(), uid, gid) != 0)
    throw std::runtime_error("no se pudo dar " + ruta.toStdString() + " al usuario de Cyrus");
}

// A mailbox name as an IMAP quoted string.
QString entreComillas(const QString& s) {
  QString r = s;
  r.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + r + '"';
}

}  // namespace

bool ServidorCyrus::disponible() {
  return !imapd().isEmpty() && QFile::exists(kMaster) && QFile::exists(kSaslpasswd);
}

ServidorCyrus::ServidorCyrus(const QString& cert, const QString& clave, const QString& ca,
                             const QString& usuario, const QString& password)
    : usuario_(usuario), password_(password), ca_(ca) {
  if (!disponible()) throw std::runtime_error("Cyrus IMAP no está instalado (scripts/setup)");
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  const QString d = dir_.path();
  // Cyrus's processes drop to the user its configuration names, who must be
  // able to read and write everything here: as root the package's own cyrus
  // user, otherwise the user running the tests.
  const passwd* p = getuid() == 0 ? getpwnam("cyrus") : getpwuid(getuid());
  if (!p) throw std::runtime_error("no existe el usuario cyrus");
  const uid_t uid = p->pw_uid;
  const gid_t gid = getuid() == 0 ? p->pw_gid : getgid();
  const group* g = getgrgid(gid);
  if (!g) throw std::runtime_error("el grupo del usuario de Cyrus no existe");
  const QString usuarioSistema = p->pw_name, grupoSistema = g->gr_name;

  QFile::setPermissions(
      d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
  // The configuration folder as Cyrus's makedirs lays it out, and the partition.
  QStringList carpetas = {"conf", "spool", "run"};
  for (const char* sub : {"db", "proc", "socket", "log", "msg", "user", "quota", "sieve", "lock", "sync"})
    carpetas << QString("conf/") + sub;
  for (const QString& c : carpetas) QDir().mkpath(d + "/" + c);
  // The tests' certificate, readable by the server's user.
  QFile::copy(cert, d + "/servidor.pem");
  QFile::copy(clave, d + "/servidor.key");
  QFile::setPermissions(d + "/servidor.key", QFile::ReadOwner | QFile::WriteOwner);

  passwordAdministrador_ = QString::number(QRandomGenerator::global()->generate64(), 36);
  const QString sasldb = d + "/sasldb2";
  for (const auto& [cuenta, clave] :
       {std::pair{usuario, password}, {kAdministrador, passwordAdministrador_}}) {
    QProcess s;
    s.setProcessChannelMode(QProcess::MergedChannels);
    // -p: the password on standard input, exactly as given (no newline).
    s.start(kSaslpasswd, {"-p", "-c", "-f", sasldb, "-u", kReino, cuenta});
    s.write(clave.toUtf8());
    s.closeWriteChannel();
    if (!s.waitForFinished(kMsArranque) || s.exitCode() != 0)
      throw std::runtime_error("saslpasswd2: " + s.readAll().toStdString());
  }

  puerto_ = puertoLibre();
  const QString conf = QString(
                           "configdirectory: %1/conf\n"
                           "partition-default: %1/spool\n"
                           "servername: %2\n"
                           "cyrus_user: %3\ncyrus_group: %4\n"
                           "admins: %5\n"
                           // Passwords from the SASL database of this folder alone.
                           "sasl_pwcheck_method: auxprop\n"
                           "sasl_auxprop_plugin: sasldb\n"
                           "sasl_sasldb_path: %6\n"
                           "sasl_mech_list: PLAIN LOGIN\n"
                           "allowplaintext: no\n"
                           // A wrong password in one test must not slow down the next.
                           "failedloginpause: 0\n"
                           "tls_server_cert: %1/servidor.pem\n"
                           "tls_server_key: %1/servidor.key\n"
                           "tls_sessions_db_path: %1/conf/tls_sessions.db\n"
                           "syslog_prefix: telvio-pruebas\n")
                           .arg(d, kReino, usuarioSistema, grupoSistema, kAdministrador, sasldb);
  escribe(d + "/imapd.conf", conf.toUtf8());
  // Only IMAPS, only on the loopback address, one imapd per connection.
  escribe(d + "/cyrus.conf",
          QString("SERVICES {\n"
                  "  imaps cmd=\"%1 -s -C %2/imapd.conf\" listen=\"127.0.0.1:%3\" prefork=0 maxchild=20\n"
                  "}\n")
              .arg(imapd(), d)
              .arg(puerto_)
              .toUtf8());
  for (const QString& c : carpetas) daA(d + "/" + c, uid, gid);
  for (const char* f : {"/servidor.pem", "/servidor.key", "/sasldb2", "/imapd.conf", "/cyrus.conf"})
    daA(d + f, uid, gid);

  proceso_.setProcessChannelMode(QProcess::MergedChannels);
  // Its own session, as Postfix's master: what it signals on its way out stays
  // among its own processes.
  proceso_.setChildProcessModifier([] { setsid(); });
  // In the foreground (without -d); -D keeps its standard error open, where it
  // says why it cannot start: its log goes to syslog, which this machine lacks.
  proceso_.start(kMaster,
                 {"-C", d + "/imapd.conf", "-M", d + "/cyrus.conf", "-p", d + "/run/master.pid", "-D"});
  if (!proceso_.waitForStarted(kMsArranque))
    throw std::runtime_error("no se pudo arrancar el master de Cyrus");
  QDeadlineTimer limite(kMsArranque);
  while (!aceptaConexiones(puerto_)) {
    if (proceso_.state() != QProcess::Running || limite.hasExpired())
      throw std::runtime_error("Cyrus no escucha: " + proceso_.readAll().toStdString());
    proceso_.waitForFinished(50);
  }
  // A Cyrus user has no mailbox until the administrator makes one.
  curl({"imaps://localhost:" + QString::number(puerto_) + "/", "-X",
        "CREATE " + entreComillas("user/" + usuario)},
       true);
}

ServidorCyrus::~ServidorCyrus() {
  proceso_.terminate();
  if (!proceso_.waitForFinished(5000)) proceso_.kill();
  proceso_.waitForFinished(2000);
}

QByteArray ServidorCyrus::curl(const QStringList& argumentos, bool comoAdministrador) const {
  QProcess c;
  // The password through a file of curl's own options, never on a command line.
  QFile opciones(dir_.filePath(comoAdministrador ? "curl-admin.conf" : "curl-usuario.conf"));
  if (!opciones.exists()) {
    QString cuenta = (comoAdministrador ? QString(kAdministrador) : usuario_) + ":" +
                     (comoAdministrador ? passwordAdministrador_ : password_);
    cuenta.replace('\\', "\\\\").replace('"', "\\\"");
    escribe(opciones.fileName(), ("user = \"" + cuenta + "\"\n").toUtf8());
  }
  // -v for the server's own words when it refuses.
  c.start("curl", QStringList{"-sS", "-v", "--cacert", ca_, "-K", opciones.fileName()} + argumentos);
  if (!c.waitForFinished(kMsOrden) || c.exitCode() != 0) {
    QString motivo;
    static const QRegularExpression rechazo(R"(^< (A\d+ (NO|BAD) .*)$)", QRegularExpression::MultilineOption);
    const QString traza = QString::fromUtf8(c.readAllStandardError());
    for (auto m = rechazo.globalMatch(traza); m.hasNext();) motivo += m.next().captured(1).trimmed() + "; ";
    throw std::runtime_error("curl " + argumentos.join(' ').toStdString() + ": " + motivo.toStdString() +
                             traza.section('\n', -2).toStdString());
  }
  return c.readAllStandardOutput();
}

void ServidorCyrus::anade(const std::vector<std::string>& mensajes, const QString& carpeta) {
  const QString url = "imaps://localhost:" + QString::number(puerto_) + "/" +
                      (carpeta.isEmpty() ? QString("INBOX") : carpeta);
  QTemporaryDir d;
  QStringList argumentos;
  for (std::size_t i = 0; i < mensajes.size(); ++i) {
    const QString fichero = d.filePath(QString("%1.eml").arg(i));
    escribe(fichero, QByteArray::fromStdString(mensajes[i]));
    argumentos << "-T" << fichero << url;
  }
  curl(argumentos);
  curl({url, "-X", "STORE 1:* -FLAGS (\\Seen)"});
}

void ServidorCyrus::creaCarpeta(const QString& carpeta) {
  curl({"imaps://localhost:" + QString::number(puerto_) + "/", "-X", "CREATE " + entreComillas(carpeta)});
}

QStringList ServidorCyrus::flags(const QString& carpeta) const {
  const QString url = "imaps://localhost:" + QString::number(puerto_) + "/" +
                      (carpeta.isEmpty() ? QString("INBOX") : carpeta);
  const QString salida = QString::fromUtf8(curl({url, "-X", "FETCH 1:* (FLAGS)"}));
  QStringList r;
  static const QRegularExpression linea(R"(\* \d+ FETCH \(.*FLAGS \(([^)]*)\))");
  for (auto m = linea.globalMatch(salida); m.hasNext();) r << m.next().captured(1);
  return r;
}

}  // namespace telvio::prueba

/*
 * Runs a private Postfix, as root, that takes mail on five loopback ports and delivers it into the
 * Maildir of a ServidorImap, whose authentication socket also checks its logins. The constructor
 * builds the queue folders once, then picks ports, writes main.cf and master.cf and starts the
 * master, repeating those steps if the start fails. Tests then observe it through files: the log
 * tells which sessions have ended, and the queue folders tell whether mail is still on its way.
 * The start-up probes leave sessions in the log too, so arranca() records where the tests' own
 * part begins.
 */
#include "ServidorPostfix.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <stdexcept>

#include "ServidorImap.h"
#include "ServidorPrueba.h"

namespace telvio::prueba {

namespace {

constexpr const char* kMaster = "/usr/lib/postfix/sbin/master";
constexpr const char* kDominio = "colegio.example";
constexpr int kMsArranque = 15000;
constexpr int kIntentos = 3;  // another process may take a free port before Postfix binds it

void escribe(const QString& ruta, const QString& texto) {
  QFile f(ruta);
  const QByteArray datos = texto.toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size()) {
    throw std::runtime_error("no se pudo escribir " + ruta.toStdString());
  }
}

void daA(const QString& ruta, uid_t uid, gid_t gid, mode_t modo) {
  const QByteArray r = QFile::encodeName(ruta);
  if (chown(r.constData(), uid, gid) != 0 || chmod(r.constData(), modo) != 0) {
    throw std::runtime_error("no se pudo preparar " + ruta.toStdString());
  }
}

}  // namespace

// Returns an empty string when Postfix can run here, otherwise the reason, which the constructor
// throws. preparaCola() uses the postfix and postdrop entries on the strength of this check.
QString ServidorPostfix::imposible() {
  if (geteuid() != 0) return "Postfix solo arranca como root";
  if (!QFileInfo(kMaster).isExecutable()) return "falta Postfix (scripts/setup lo instala)";
  if (!getpwnam("postfix") || !getgrnam("postdrop")) return "faltan el usuario postfix o el grupo postdrop";
  return {};
}

ServidorPostfix::ServidorPostfix(const QString& cert, const QString& clave, const ServidorImap& dovecot,
                                 Opciones opciones)
    : opciones_(opciones), direccion_(dovecot.usuario() + "@" + kDominio) {
  if (const QString motivo = imposible(); !motivo.isEmpty()) throw std::runtime_error(motivo.toStdString());
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  // Postfix's processes drop to the postfix user once they run: they must be
  // able to reach the queue beneath this folder.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
  preparaCola();
  for (int intento = 0; intento < kIntentos; ++intento) {
    // The index decides the service in master.cf: 0 is TLS from the first byte, 1 requires
    // STARTTLS, and 2 has no TLS, all three with login; 3 and 4 are relay ports without login that
    // accept clients of mynetworks, 3 with TLS from the first byte and 4 with STARTTLS.
    for (int& p : puertos_) p = puertoLibre();
    // Both files are rewritten on each attempt because master.cf holds the ports. Writing
    // truncates main.cf, so the lines appended for a connection limit do not pile up.
    escribeConfiguracion(cert, clave, dovecot);
    if (arranca()) return;
  }
  throw std::runtime_error("Postfix no arrancó: " + master_.readAll().toStdString() +
                           registro().toStdString());
}

ServidorPostfix::~ServidorPostfix() {
  if (master_.state() == QProcess::NotRunning) return;
  // The master's own way to stop: it ends every process of its group, then itself.
  master_.terminate();
  if (!master_.waitForFinished(10000)) {
    master_.kill();
    master_.waitForFinished(2000);
  }
}

// The markers are filled from the lowest up, so the order of the arg() calls must follow the
// numbering: five strings for %1 to %5, then uid %6 and gid %7, then certificate, key and socket
// as %8 to %10.
void ServidorPostfix::escribeConfiguracion(const QString& cert, const QString& clave,
                                           const ServidorImap& dovecot) {
  const QString d = dir_.path();
  escribe(d + "/main.cf", QString("compatibility_level = 3.6\n"
                                  "queue_directory = %1/cola\n"
                                  "data_directory = %1/datos\n"
                                  "mail_owner = postfix\n"
                                  "setgid_group = postdrop\n"
                                  // There is no syslog: the log goes to a file of ours.
                                  "maillog_file = %1/postfix.log\n"
                                  "maillog_file_prefixes = %1\n"
                                  "inet_interfaces = loopback-only\n"
                                  "inet_protocols = ipv4\n"
                                  "myhostname = correo.%2\n"
                                  "mydomain = %2\n"
                                  "myorigin = %2\n"
                                  "mydestination =\n"
                                  "relayhost =\n"
                                  "relay_domains =\n"
                                  "alias_maps =\n"
                                  "alias_database =\n"
                                  "local_recipient_maps =\n"
                                  "biff = no\n"
                                  "smtputf8_enable = no\n"
                                  "smtp_tls_security_level = none\n"
                                  "virtual_mailbox_domains = %2\n"
                                  "virtual_mailbox_base = %3\n"
                                  "virtual_mailbox_maps = inline:{ %4=%5/Maildir/ }\n"
                                  "virtual_uid_maps = static:%6\n"
                                  "virtual_gid_maps = static:%7\n"
                                  "virtual_minimum_uid = 1\n"
                                  "smtpd_tls_cert_file = %8\n"
                                  "smtpd_tls_key_file = %9\n"
                                  "smtpd_sasl_type = dovecot\n"
                                  "smtpd_sasl_path = %10\n"
                                  "smtpd_sasl_auth_enable = yes\n"
                                  "smtpd_relay_restrictions = permit_sasl_authenticated, reject\n"
                                  "smtpd_recipient_restrictions =\n"
                                  "smtpd_client_restrictions =\n"
                                  "smtpd_helo_restrictions =\n"
                                  // A refused login answers at once, not after the default delay.
                                  "smtpd_error_sleep_time = 0\n"
                                  "smtpd_soft_error_limit = 100\n"
                                  "smtpd_hard_error_limit = 100\n"
                                  // An OAuth 2.0 token in the AUTH line is longer than
                                  // the default line limit (2048) allows.
                                  "line_length_limit = 16384\n"
                                  // The school's network, which the relay ports trust.
                                  "mynetworks = 127.0.0.0/8\n")
                              .arg(d, kDominio, dovecot.raizBuzones(), direccion_, dovecot.usuario())
                              .arg(dovecot.uidCorreo())
                              .arg(dovecot.gidCorreo())
                              .arg(cert, clave, dovecot.socketAuth()));
  if (opciones_.conexionesPorCliente > 0) {
    // Without the exceptions emptied, 127.0.0.1 ($mynetworks) has no limit.
    QFile f(d + "/main.cf");
    // Postfix keeps the last value of a repeated parameter, so an appended
    // smtpd_client_restrictions overrides the empty one above. Its sleep 1 holds a session for a
    // second when those restrictions are evaluated, which helps sessions overlap and reach the
    // limit. sesionesLentas has no effect unless conexionesPorCliente is above zero.
    if (!f.open(QIODevice::Append) || f.write(QString("smtpd_client_connection_count_limit = %1\n"
                                                      "smtpd_client_event_limit_exceptions =\n%2")
                                                  .arg(opciones_.conexionesPorCliente)
                                                  .arg(opciones_.sesionesLentas
                                                           ? "smtpd_client_restrictions = sleep 1\n"
                                                           : "")
                                                  .toUtf8()) < 0)
      throw std::runtime_error("no se pudo escribir main.cf");
  }
  // The services a message needs on its way from smtpd to the Maildir, and no
  // local delivery, pickup or outgoing SMTP.
  escribe(d + "/master.cf", QString("127.0.0.1:%1 inet n - n - - smtpd -o smtpd_tls_wrappermode=yes "
                                    "-o smtpd_tls_security_level=encrypt\n"
                                    "127.0.0.1:%2 inet n - n - - smtpd -o smtpd_tls_security_level=encrypt "
                                    "-o smtpd_tls_auth_only=yes\n"
                                    "127.0.0.1:%3 inet n - n - - smtpd -o smtpd_tls_security_level=none\n"
                                    "127.0.0.1:%4 inet n - n - - smtpd -o smtpd_tls_wrappermode=yes "
                                    "-o smtpd_tls_security_level=encrypt -o smtpd_sasl_auth_enable=no "
                                    "-o smtpd_relay_restrictions=permit_mynetworks,reject\n"
                                    "127.0.0.1:%5 inet n - n - - smtpd -o smtpd_tls_security_level=encrypt "
                                    "-o smtpd_sasl_auth_enable=no "
                                    "-o smtpd_relay_restrictions=permit_mynetworks,reject\n"
                                    "cleanup   unix n - n - 0 cleanup\n"
                                    "qmgr      unix n - n 300 1 qmgr\n"
                                    "rewrite   unix - - n - - trivial-rewrite\n"
                                    "bounce    unix - - n - 0 bounce\n"
                                    "defer     unix - - n - 0 bounce\n"
                                    "trace     unix - - n - 0 bounce\n"
                                    "verify    unix - - n - 1 verify\n"
                                    "proxymap  unix - - n - - proxymap\n"
                                    "error     unix - - n - - error\n"
                                    "retry     unix - - n - - error\n"
                                    "discard   unix - - n - - discard\n"
                                    "virtual   unix - n n - - virtual\n"
                                    "anvil     unix - - n - 1 anvil\n"
                                    "scache    unix - - n - 1 scache\n"
                                    "tlsmgr    unix - - n 1000? 1 tlsmgr\n"
                                    "postlog   unix-dgram n - n - 1 postlogd\n")
                                .arg(puertos_[0])
                                .arg(puertos_[1])
                                .arg(puertos_[2])
                                .arg(puertos_[3])
                                .arg(puertos_[4]));
}

// What "postfix check" would create, made here so that no postfix command
// (which reads /etc/postfix/main.cf) is needed.
void ServidorPostfix::preparaCola() const {
  const passwd* postfix = getpwnam("postfix");
  const group* postdrop = getgrnam("postdrop");
  const QString cola = dir_.path() + "/cola";
  QDir().mkpath(cola);
  // Postfix expects root to own the top of the queue, while the folders its daemons write in
  // belong to mail_owner.
  daA(cola, 0, 0, 0755);
  for (const char* sub : {"active", "bounce", "corrupt", "defer", "deferred", "flush", "hold", "incoming",
                          "private", "saved", "trace"}) {
    QDir().mkpath(cola + "/" + sub);
    daA(cola + "/" + sub, postfix->pw_uid, 0, 0700);
  }
  QDir().mkpath(cola + "/public");
  // Group postdrop may pass through public (0710) without listing it, and may add files to
  // maildrop (0730) without listing that either.
  daA(cola + "/public", postfix->pw_uid, postdrop->gr_gid, 0710);
  QDir().mkpath(cola + "/maildrop");
  daA(cola + "/maildrop", postfix->pw_uid, postdrop->gr_gid, 0730);
  QDir().mkpath(cola + "/pid");
  daA(cola + "/pid", 0, 0, 0755);
  QDir().mkpath(dir_.path() + "/datos");
  daA(dir_.path() + "/datos", postfix->pw_uid, 0, 0700);
}

bool ServidorPostfix::arranca() {
  master_.setProcessChannelMode(QProcess::MergedChannels);
  master_.setChildProcessModifier([] {
    // A process group of its own, which SIGTERM makes the master empty; and
    // that SIGTERM also comes should the test die without stopping it.
    setsid();
    // Linux ties this signal to the thread that forked the child, not to the whole process, so the
    // thread that constructs this object has to stay alive while Postfix is in use.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
  });
  // -d leaves the master's standard streams open, so what it prints can be read for the
  // constructor's error message.
  master_.start(kMaster, {"-c", dir_.path(), "-d"});
  if (!master_.waitForStarted(kMsArranque)) return false;
  QDeadlineTimer limite(kMsArranque);
  int sondeos = 0;  // connections made to look: each is a session in the log
  while (true) {
    bool todos = true;
    // Each round starts again at the first port and stops probing at the first that is closed. If
    // two ports answer in one round and all five in the next, sondeos is 2 + 5 = 7, and seven
    // disconnect lines are awaited below.
    for (int p : puertos_) {
      if (!todos) break;
      todos = aceptaConexiones(p);
      sondeos += todos;
    }
    if (todos) break;
    if (master_.state() != QProcess::Running || limite.hasExpired()) {
      master_.terminate();
      if (!master_.waitForFinished(5000)) master_.kill();
      master_.waitForFinished(2000);
      return false;
    }
    // Serves as the pause between rounds and lets QProcess notice that the master has exited.
    master_.waitForFinished(50);
  }
  // The sessions of those looks are not the tests': they end before the log's
  // part that sesiones() reads begins.
  static const QRegularExpression desconexion(R"(\]: disconnect from )");
  // Shares the deadline of the loop above, so both waits together have 15 s.
  while (!limite.hasExpired()) {
    const QString r = registro();
    if (r.count(desconexion) >= sondeos) {
      // A position in decoded characters, not bytes; sesiones() cuts the text that registro()
      // decodes in the same way.
      inicioSesiones_ = r.size();
      return true;
    }
    QThread::msleep(20);
  }
  return false;
}

QString ServidorPostfix::registro() const {
  QFile f(dir_.path() + "/postfix.log");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QStringList ServidorPostfix::sesiones() const {
  static const QRegularExpression desconexion(R"(disconnect from \S+ (.*)$)",
                                              QRegularExpression::MultilineOption);
  QStringList r;
  for (auto m = desconexion.globalMatch(registro().mid(inicioSesiones_)); m.hasNext();)
    r << m.next().captured(1);
  return r;
}

// cuantas counts from the start of the tests' part of the log, not from this call. At the deadline
// it returns what there is, so the caller has to check the size.
QStringList ServidorPostfix::esperaSesiones(int cuantas, int ms) const {
  QDeadlineTimer limite(ms);
  QStringList r = sesiones();
  while (r.size() < cuantas && !limite.hasExpired()) {
    QThread::msleep(20);
    r = sesiones();
  }
  return r;
}

// Looks at least once, even with ms at 0. The folders are visited in the order mail moves through
// them, so a message that advances during the sweep is met in the next one. deferred is left out:
// true means that no mail is waiting or in progress in these three folders, not that every message
// was delivered.
bool ServidorPostfix::esperaColaVacia(int ms) const {
  QDeadlineTimer limite(ms);
  while (true) {
    bool vacia = true;
    for (const char* sub : {"maildrop", "incoming", "active"}) {
      // Subdirectories are searched too, because Postfix can spread queue files over hashed
      // subfolders.
      QDirIterator i(dir_.path() + "/cola/" + sub, QDir::Files, QDirIterator::Subdirectories);
      if (i.hasNext()) vacia = false;
    }
    if (vacia) return true;
    if (limite.hasExpired()) return false;
    QThread::msleep(20);
  }
}

}  // namespace telvio::prueba

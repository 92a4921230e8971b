/*
 * Runs one child process per pupil against a shared temporary folder and then counts what reached
 * a Maildir. The constructor lays out the folders and the settings file, and envian hands them to
 * each child through XDG variables. The number behind a pupil's name ties both halves together,
 * since llegadosPorAlumno looks for the same text that envian passed as an argument.
 */
#include "ClasePrueba.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <memory>
#include <stdexcept>

namespace telvio::prueba {

Clase::Clase(QString programa, QString modulo, const QByteArray& ajustes)
    : programa_(std::move(programa)), modulo_(std::move(modulo)) {
  if (!dir_.isValid()) throw std::runtime_error("sin carpeta temporal");
  // The system's folder stands empty: the pupils' own file is all there is.
  QDir().mkpath(dir_.filePath("usuario/telvio"));
  QDir().mkpath(dir_.filePath("sistema"));
  QDir().mkpath(dir_.filePath("ejecucion"));
  // The XDG rules want the runtime folder closed to everyone but its owner (0700).
  QFile::setPermissions(dir_.filePath("ejecucion"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile f(dir_.filePath("usuario/telvio/telvio.ini"));
  if (!f.open(QIODevice::WriteOnly) || f.write(ajustes) != ajustes.size())
    throw std::runtime_error("no se pudo escribir el archivo de ajustes");
}

// Padded to two digits: 7 gives "Alumno 07" and 12 gives "Alumno 12".
QString Clase::nombre(int i) { return QString("Alumno %1").arg(i, 2, 10, QChar('0')); }

std::vector<ResultadoAlumno> Clase::envian(int alumnos, bool aLaVez, int ms) const {
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", dir_.filePath("usuario"));
  entorno.insert("XDG_CONFIG_DIRS", dir_.filePath("sistema"));
  entorno.insert("XDG_RUNTIME_DIR", dir_.filePath("ejecucion"));
  // A sending account's rotated token is kept here, not in the tester's home.
  entorno.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
  entorno.insert("QT_QPA_PLATFORM", "offscreen");

  // One limit for the whole class: each later wait gets only what is left of it, and at least 1 ms
  // once it has run out.
  QDeadlineTimer limite(ms);
  std::vector<std::unique_ptr<QProcess>> procesos;
  auto arranca = [&](int i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(entorno);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(programa_, {modulo_, nombre(i)});
    if (!p->waitForStarted(10000)) throw std::runtime_error("no arranca " + programa_.toStdString());
    procesos.push_back(std::move(p));
  };
  for (int i = 1; i <= alumnos; ++i) {
    arranca(i);
    if (!aLaVez)
      procesos.back()->waitForFinished(static_cast<int>(std::max<qint64>(1, limite.remainingTime())));
  }
  std::vector<ResultadoAlumno> r;
  for (int i = 0; i < alumnos; ++i) {
    QProcess& p = *procesos[static_cast<std::size_t>(i)];
    ResultadoAlumno a;
    a.nombre = nombre(i + 1);
    // waitForFinished also returns false for a process that has already ended, as after a
    // one-by-one run, so the state is asked first; otherwise a finished pupil would be taken for a
    // late one. A crash, like a kill, leaves salida at -1.
    if (p.state() != QProcess::NotRunning &&
        !p.waitForFinished(static_cast<int>(std::max<qint64>(1, limite.remainingTime())))) {
      p.kill();
      p.waitForFinished(2000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
      a.salida = p.exitCode();
    }
    a.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.push_back(a);
  }
  return r;
}

namespace {

QStringList mensajes(const QString& maildir) {
  QStringList r;
  for (const char* sub : {"/new", "/cur"}) {
    for (const QString& f : QDir(maildir + sub).entryList(QDir::Files)) r << maildir + sub + "/" + f;
  }
  return r;
}

}  // namespace

QMap<QString, int> llegadosPorAlumno(const QString& maildir, int alumnos) {
  QMap<QString, int> cuenta;
  // A pupil whose mail never came shows as 0 instead of missing from the map.
  for (int i = 1; i <= alumnos; ++i) cuenta[Clase::nombre(i)] = 0;
  for (const QString& ruta : mensajes(maildir)) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray texto = f.readAll();
    // The body begins with the name and a comma: "Alumno 07, 6ºB  ...".
    for (int i = 1; i <= alumnos; ++i) {
      // The comma closes the name, so "Alumno 10" is not found in "Alumno 100, ".
      if (texto.contains((Clase::nombre(i) + ", ").toUtf8())) ++cuenta[Clase::nombre(i)];
    }
  }
  return cuenta;
}

bool esperaMensajes(const QString& maildir, int cuantos, int ms) {
  QDeadlineTimer limite(ms);
  // Counted before the limit is looked at, so messages already there give true even with `ms` at
  // 0.
  while (mensajes(maildir).size() < cuantos) {
    if (limite.hasExpired()) return false;
    QThread::msleep(5);
  }
  return true;
}

}  // namespace telvio::prueba

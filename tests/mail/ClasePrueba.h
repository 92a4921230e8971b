#pragma once
// A whole class pressing "Enviar correo" at the bell: one process per pupil,
// each the small program alumno_envia with the real mail module, all reading
// the same pupils' settings file, as every computer of a classroom reads
// /etc/xdg/telvio/telvio.ini. For the tests and the benchmark.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace telvio::prueba {

struct ResultadoAlumno {
  QString nombre;
  int salida = -1;  // the program's exit code; -1: it did not end in time
  QString error;    // what the pupil read, when it failed
};

class Clase {
 public:
  // `programa`: alumno_envia; `modulo`: the mail module it loads; `ajustes`:
  // the text of the pupils' settings file.
  Clase(QString programa, QString modulo, const QByteArray& ajustes);

  // The name pupil `i` (from 1) types: "Alumno 07".
  static QString nombre(int i);

  // `alumnos` pupils send their results, all at the same moment or, with
  // `aLaVez` false, each once the previous one has finished. Waits at most
  // `ms` for all of them.
  std::vector<ResultadoAlumno> envian(int alumnos, bool aLaVez, int ms) const;

 private:
  QString programa_;
  QString modulo_;
  QTemporaryDir dir_;
};

// How many messages of the Maildir at `maildir` (new/ and cur/) carry each
// pupil's results line, by name.
QMap<QString, int> llegadosPorAlumno(const QString& maildir, int alumnos);

// Waits until the Maildir holds at least `cuantos` messages; false after `ms`.
bool esperaMensajes(const QString& maildir, int cuantos, int ms);

}  // namespace telvio::prueba

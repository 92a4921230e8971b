#include "MemoriaSistema.h"

#include <QFile>

namespace telvio {

namespace {

// The value in kB of a "Name:   12345 kB" line, or -1.
qint64 valorKB(QStringView texto, QStringView clave) {
  for (QStringView linea : texto.split(u'\n')) {
    const qsizetype dosPuntos = linea.indexOf(u':');
    if (dosPuntos < 0 || linea.left(dosPuntos).trimmed() != clave) continue;
    QStringView resto = linea.mid(dosPuntos + 1).trimmed();
    if (resto.endsWith(u"kB")) resto = resto.chopped(2).trimmed();
    bool ok = false;
    const qint64 valor = resto.toLongLong(&ok);
    return ok && valor >= 0 ? valor : -1;
  }
  return -1;
}

}  // namespace

std::optional<EstadoMemoria> analizaMeminfo(QStringView texto) {
  const qint64 total = valorKB(texto, u"MemTotal");
  if (total <= 0) return std::nullopt;
  qint64 libre = valorKB(texto, u"MemAvailable");
  if (libre < 0) libre = valorKB(texto, u"MemFree");
  if (libre < 0) return std::nullopt;
  if (libre > total) libre = total;
  const qint64 usada = total - libre;
  // Rounded to nearest, halves up.
  const int carga = static_cast<int>((200 * usada + total) / (2 * total));
  return EstadoMemoria{total, carga};
}

std::optional<EstadoMemoria> leeEstadoMemoria() {
  QFile fichero(QStringLiteral("/proc/meminfo"));
  if (!fichero.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  // /proc files report size 0, so read to the end rather than by size.
  return analizaMeminfo(QString::fromLatin1(fichero.readAll()));
}

QString formatoMemoriaFisica(qint64 totalKB, const QLocale& idioma) {
  // Every group separated, as a fixed "#,###" pattern does, also where the
  // locale would leave four-digit numbers ungrouped.
  QLocale conGrupos = idioma;
  conGrupos.setNumberOptions(idioma.numberOptions() & ~QLocale::OmitGroupSeparator);
  return conGrupos.toString(totalKB) + QStringLiteral(" KB");
}

QString formatoCargaMemoria(int porciento) { return QStringLiteral("%1 %").arg(porciento); }

}  // namespace telvio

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
  // Grouped by hand: a fixed "#,###" pattern groups every three digits, while
  // QLocale::toString follows the locale's minimum-grouping rule, and Qt 6.4
  // gets it wrong for Spanish (2097152 comes out as "2097.152").
  const QString cifras = QString::number(totalKB < 0 ? -totalKB : totalKB);
  const QString separador = idioma.groupSeparator();
  // The locale's own digits, for the locales that do not write 0-9.
  const char32_t cero = idioma.zeroDigit().toUcs4().value(0, U'0');
  QString agrupado;
  for (qsizetype i = 0; i < cifras.size(); ++i) {
    if (i > 0 && (cifras.size() - i) % 3 == 0) agrupado += separador;
    const char32_t cifra = cero + static_cast<char32_t>(cifras.at(i).digitValue());
    agrupado += QString::fromUcs4(&cifra, 1);
  }
  if (totalKB < 0) agrupado.prepend(idioma.negativeSign());
  return agrupado + QStringLiteral(" KB");
}

QString formatoCargaMemoria(int porciento) { return QStringLiteral("%1 %").arg(porciento); }

}  // namespace telvio

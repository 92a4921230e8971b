#pragma once
// The two memory figures of the information dialog: total physical memory in
// kilobytes and the memory load, the percentage of physical memory in use.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace telvio {

struct EstadoMemoria {
  qint64 totalKB = 0;
  int cargaPorciento = 0;  // 0..100
  friend bool operator==(const EstadoMemoria&, const EstadoMemoria&) = default;
};

// The figures from the text of /proc/meminfo: MemTotal, and the load as
// 100 * (MemTotal - MemAvailable) / MemTotal rounded to the nearest whole
// number (MemFree stands in for MemAvailable on kernels that lack it).
// Nothing when MemTotal is missing or zero.
std::optional<EstadoMemoria> analizaMeminfo(QStringView texto);

// The figures of this computer, from /proc/meminfo.
std::optional<EstadoMemoria> leeEstadoMemoria();

// "2.097.152 KB": the whole number of kilobytes in digit groups with the
// locale's thousands separator, then " KB".
QString formatoMemoriaFisica(qint64 totalKB, const QLocale& idioma = QLocale());

// "45 %".
QString formatoCargaMemoria(int porciento);

}  // namespace telvio

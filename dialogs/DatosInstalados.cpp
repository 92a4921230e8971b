/*
 * Lists the candidate data folders from two build-time macros, either of which may be undefined,
 * and picks the first that holds the lessons.
 */
#include "DatosInstalados.h"

#include <QDir>
#include <QFileInfo>

namespace telvio {

QStringList carpetasDatos(const QString& carpetaPrograma) {
  QStringList carpetas;
#ifdef TELVIO_DATOS_RELATIVA
  carpetas << QDir(carpetaPrograma).filePath(QStringLiteral("../" TELVIO_DATOS_RELATIVA));
#else
  (void)carpetaPrograma;
#endif
#ifdef TELVIO_DATOS_INSTALADA
  carpetas << QStringLiteral(TELVIO_DATOS_INSTALADA);
#endif
  return carpetas;
}

QString carpetaLecciones(const QString& carpetaPrograma) {
  for (const QString& carpeta : carpetasDatos(carpetaPrograma)) {
    const QFileInfo lecciones(QDir(carpeta).filePath(QStringLiteral("lecciones")));
    // The canonical path resolves the ".." of the relative candidate, and symbolic links too.
    if (lecciones.isDir()) return lecciones.canonicalFilePath();
  }
  return {};
}

}  // namespace telvio

#include "Centro.h"

#include "AjustesCorreo.h"

namespace telvio {

namespace {

const QString kPalabraCurso = QStringLiteral("Curso");

// The school year as a caption: "Curso=2026/2027" reads "Curso 2026/2027", as
// the program's own, and a value that already says "Curso 2026/2027" stays.
QString rotuloCurso(const QString& curso) {
  if (curso.startsWith(kPalabraCurso, Qt::CaseInsensitive) &&
      (curso.size() == kPalabraCurso.size() || curso.at(kPalabraCurso.size()).isSpace()))
    return curso;
  return kPalabraCurso + QLatin1Char(' ') + curso;
}

QString oPropio(const QString& delCentro, const QString& propio) {
  return delCentro.isEmpty() ? propio : delCentro;
}

}  // namespace

Centro leeCentroAjustes() {
  const AjustesCentro a = leeCentro();
  Centro c;
  c.nombre = oPropio(a.nombre, QStringLiteral("Kestova"));
  c.departamento = oPropio(a.departamento, QStringLiteral("Drelmont"));
  c.curso = a.curso.isEmpty() ? QStringLiteral("Curso 2008/2009") : rotuloCurso(a.curso);
  c.autor = oPropio(a.autor, QStringLiteral("Elena Mar\u00edn"));
  c.lineaProducto = oPropio(a.nombre, QStringLiteral("Orvani"));
  // The school's own names stand as written; the program's carry their words.
  // A school's own name is the red line right below, so the credit line
  // does not say it twice.
  c.creditos = oPropio(a.departamento, QStringLiteral("Departamento Drelmont"));
  if (a.nombre.isEmpty()) c.creditos += QStringLiteral(" \u00b7 Colegio Kestova");
  return c;
}

}  // namespace telvio

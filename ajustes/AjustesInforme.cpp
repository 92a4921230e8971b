/*
 * Turns the teacher's choices for the report, typed as text, into an OpcionesInforme.
 * leeAjustesInforme starts from the defaults and passes each written value of her own file to
 * aplicaAjusteInforme, which stores it or throws with `origen` opening the message. Choices in
 * words are matched through clave(), numbers are parsed strictly.
 */
#include "AjustesInforme.h"

#include <QFileInfo>
#include <QSettings>
#include <charconv>
#include <stdexcept>

#include "AjustesCorreo.h"

namespace telvio {

namespace {

// A choice compared as a person would: without capitals, accents or the
// blanks around it ("  Última " is "ULTIMA").
QString clave(std::string_view utf8) {
  // Form D splits an accented letter in two, "Ú" into "U" and a combining accent; the loop then
  // drops the accent, a Mark_NonSpacing character.
  const QString descompuesta =
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).trimmed().normalized(QString::NormalizationForm_D);
  QString r;
  for (QChar c : descompuesta)
    if (c.category() != QChar::Mark_NonSpacing) r += c;
  return r.toUpper();
}

}  // namespace

// On false `nota` is left as it was, so a refused word never disturbs the choice already held.
bool leeNotaElegida(std::string_view texto, NotaElegida& nota) {
  const QString c = clave(texto);
  if (c == u"ULTIMA")
    nota = NotaElegida::Ultima;
  else if (c == u"MEJOR")
    nota = NotaElegida::Mejor;
  else if (c == u"PRIMERA")
    nota = NotaElegida::Primera;
  else if (c == u"MEDIA")
    nota = NotaElegida::Media;
  else
    return false;
  return true;
}

bool leeOrdenAlumnos(std::string_view texto, OrdenAlumnos& orden) {
  const QString c = clave(texto);
  if (c == u"APELLIDO")
    orden = OrdenAlumnos::Apellido;
  else if (c == u"NOMBRE")
    orden = OrdenAlumnos::Nombre;
  else
    return false;
  return true;
}

// A key other than these three is ignored without an error, and a throw leaves `o` unchanged.
void aplicaAjusteInforme(OpcionesInforme& o, std::string_view clave, std::string_view valor,
                         const std::string& origen) {
  const std::string v(valor);
  if (clave == "Nota") {
    if (!leeNotaElegida(valor, o.nota))
      throw std::runtime_error(origen + " no admite «" + v + "»: escriba ultima, mejor, primera o media.");
  } else if (clave == "Umbral") {
    int n = -1;
    const auto [fin, ec] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
    // from_chars stops at the first character that is no digit, so `fin` must reach the end: "50%"
    // parses as 50 but is refused. Blanks and "+" in front are refused too.
    if (ec != std::errc() || fin != valor.data() + valor.size() || n < 0 || n > 100)
      throw std::runtime_error(origen + " no admite «" + v + "»: escriba un porcentaje de 0 a 100.");
    o.umbral = n;
  } else if (clave == "Orden") {
    if (!leeOrdenAlumnos(valor, o.orden))
      throw std::runtime_error(origen + " no admite «" + v + "»: escriba apellido o nombre.");
  }
}

OpcionesInforme leeAjustesInforme() {
  OpcionesInforme o;
  const QString ruta = ficheroAjustesPropio();
  if (ruta.isEmpty() || !QFileInfo::exists(ruta)) return o;
  QSettings s(ruta, QSettings::IniFormat);
  if (s.status() != QSettings::NoError)
    throw std::runtime_error("El archivo de ajustes " + ruta.toStdString() +
                             " no se puede leer o no tiene el formato de un archivo INI. Revíselo.");
  for (const char* clave : {"Nota", "Umbral", "Orden"}) {
    const QString valor = s.value(QString("informe/") + clave).toString().trimmed();
    // An empty value counts as unwritten and keeps the default.
    if (valor.isEmpty()) continue;
    aplicaAjusteInforme(
        o, clave, valor.toStdString(),
        "El ajuste " + std::string(clave) + " de la sección [informe] de " + ruta.toStdString());
  }
  return o;
}

}  // namespace telvio

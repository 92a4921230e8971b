#include "AjustesCorreo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <cmath>
#include <optional>

#include "ClienteCorreo.h"
#include "ComposicionCorreo.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kSeccionCorreo = "correo";
constexpr const char* kSeccionInformacion = "informacion";
constexpr const char* kRutaRelativa = "/telvio/telvio.ini";
constexpr double kSegundosMaximos = 3600;

[[noreturn]] void falla(const QString& texto) {
  throw ErrorCorreo(utf8ACp1252(texto.toStdString()));
}

QString carpetaUsuario() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + "/.config";
}

QStringList carpetasSistema() {
  QStringList carpetas;
  for (const QString& c : qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(c)) carpetas << c;
  }
  if (carpetas.isEmpty()) carpetas << "/etc/xdg";
  return carpetas;
}

// The pupil cannot mend the settings: every message sends them to the teacher,
// naming the setting and the file where it goes.
constexpr const char* kPideAlProfesor = "Pide a tu profesor que ";

// Where the teacher should write a missing setting.
QString dondeEscribirlo(const char* seccion) {
  const QStringList f = ficherosAjustes();
  return QString("en la sección [%1] del archivo %2 (o, para todo el centro, en %3)")
      .arg(seccion, f.front(), f.at(1));
}

// The settings files, opened once per reading.
class Lector {
 public:
  Lector() {
    for (const QString& ruta : ficherosAjustes()) {
      if (!QFileInfo::exists(ruta)) continue;
      auto s = std::make_unique<QSettings>(ruta, QSettings::IniFormat);
      if (s->status() != QSettings::NoError) {
        falla(QString("No se pudo enviar el correo: el archivo de ajustes %1 no se puede leer "
                      "o no tiene el formato de un archivo INI. %2lo revise.")
                  .arg(ruta, kPideAlProfesor));
      }
      ficheros_.push_back(std::move(s));
    }
  }

  // The first non-empty value of section/key; a list (a value with unquoted
  // commas) only where `admiteLista`. origen() then names its file.
  std::optional<QStringList> valor(const char* seccion, const char* clave, bool admiteLista) {
    const QString nombre = QString("%1/%2").arg(seccion, clave);
    for (const auto& s : ficheros_) {
      origen_ = s->fileName();
      const QVariant v = s->value(nombre);
      if (!v.isValid()) continue;
      QStringList partes = v.toStringList();
      partes.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
      if (partes.isEmpty()) continue;
      if (partes.size() > 1 && !admiteLista) {
        falla(QString("No se pudo enviar el correo: el ajuste %1 del archivo %2 contiene una "
                      "coma. %3escriba su valor entre comillas dobles.")
                  .arg(clave, s->fileName(), kPideAlProfesor));
      }
      return partes;
    }
    return std::nullopt;
  }

  QString obligatorio(const char* clave) {
    auto v = valor(kSeccionCorreo, clave, false);
    if (!v) {
      faltaAjuste(clave);
    }
    return v->front();
  }

  QString opcional(const char* clave) {
    auto v = valor(kSeccionCorreo, clave, false);
    return v ? v->front() : QString();
  }

  [[noreturn]] static void faltaAjuste(const char* clave) {
    falla(QString("No se pudo enviar el correo: falta el ajuste %1. %2lo escriba %3.")
              .arg(clave, kPideAlProfesor, dondeEscribirlo(kSeccionCorreo)));
  }

  // The value just read is wrong: the teacher mends it in the file it came from.
  [[noreturn]] void fallaValor(const char* clave, const QString& motivo) const {
    falla(QString("No se pudo enviar el correo: el ajuste %1 %2. %3lo corrija en la sección "
                  "[%4] del archivo %5.")
              .arg(clave, motivo, kPideAlProfesor, kSeccionCorreo, origen_));
  }

 private:
  std::vector<std::unique_ptr<QSettings>> ficheros_;
  QString origen_;
};

std::string direccion(const Lector& l, const char* clave, const QString& texto) {
  const std::string d = texto.trimmed().toStdString();
  if (tieneSaltoLinea(d)) l.fallaValor(clave, "contiene un salto de línea");
  if (!esDireccionSimple(d)) {
    l.fallaValor(clave, QString("(%1) no es una dirección de correo sencilla como "
                              "nombre@dominio.es")
                          .arg(QString::fromStdString(d)));
  }
  return d;
}

bool esNombreHost(const QString& h) {
  if (h.isEmpty() || h.size() > 253) return false;
  for (QChar c : h) {
    const bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!valido) return false;
  }
  return !h.startsWith('.') && !h.startsWith('-');
}

int milisegundos(Lector& l, const char* clave, int porDefecto) {
  const QString texto = l.opcional(clave);
  if (texto.isEmpty()) return porDefecto;
  bool ok = false;
  const double s = texto.toDouble(&ok);
  if (!ok || !(s > 0) || s > kSegundosMaximos) {
    l.fallaValor(clave, QString("(%1) no es un número de segundos entre 0 y %2")
                          .arg(texto)
                          .arg(kSegundosMaximos));
  }
  return std::max(1, static_cast<int>(std::lround(s * 1000)));
}

}  // namespace

QStringList ficherosAjustes() {
  QStringList f{carpetaUsuario() + kRutaRelativa};
  for (const QString& c : carpetasSistema()) f << c + kRutaRelativa;
  return f;
}

AjustesCorreo leeAjustesCorreo() {
  Lector l;
  AjustesCorreo a;

  const QString host = l.obligatorio("Host");
  if (tieneSaltoLinea(host.toStdString())) l.fallaValor("Host", "contiene un salto de línea");
  if (!esNombreHost(host)) l.fallaValor("Host", QString("(%1) no es un nombre de servidor").arg(host));
  a.host = host.toStdString();

  const QString puerto = l.opcional("Port");
  if (!puerto.isEmpty()) {
    bool ok = false;
    a.puerto = puerto.toInt(&ok);
    if (!ok || a.puerto < 1 || a.puerto > 65535) {
      l.fallaValor("Port", QString("(%1) no es un número de puerto entre 1 y 65535").arg(puerto));
    }
  }

  a.usuario = l.obligatorio("Username").toStdString();
  if (tieneSaltoLinea(a.usuario)) l.fallaValor("Username", "contiene un salto de línea");
  a.password = l.obligatorio("Password").toStdString();
  if (tieneSaltoLinea(a.password)) l.fallaValor("Password", "contiene un salto de línea");

  const QString remitente = l.obligatorio("From");
  a.remitente = direccion(l, "From", remitente);
  const auto destinatarios = l.valor(kSeccionCorreo, "Recipients", true);
  if (!destinatarios) Lector::faltaAjuste("Recipients");
  for (const QString& d : *destinatarios) a.destinatarios.push_back(direccion(l, "Recipients", d));

  const QString ca = l.opcional("CaFile");
  if (!ca.isEmpty()) {
    if (!QFileInfo(ca).isFile() || !QFileInfo(ca).isReadable()) {
      l.fallaValor("CaFile", QString("(%1) no es un archivo de certificados que se pueda leer").arg(ca));
    }
    a.ficheroCa = QFile::encodeName(ca).toStdString();
  }

  const QString detalle = l.opcional("Detalle").trimmed().toLower();
  if (detalle == "no") {
    a.detalle = false;
  } else if (!detalle.isEmpty() && detalle != QString("sí") && detalle != "si") {
    l.fallaValor("Detalle", QString("(%1) no es «sí» ni «no»").arg(detalle));
  }

  a.msConexion = milisegundos(l, "ConnectTimeout", a.msConexion);
  a.msTotal = milisegundos(l, "Timeout", a.msTotal);
  return a;
}

QString leeWeb() {
  try {
    Lector l;
    if (auto v = l.valor(kSeccionInformacion, "Web", true)) return v->join(',').trimmed();
  } catch (const ErrorCorreo&) {
    // An unreadable settings file only costs the default address here.
  }
  return {};
}

}  // namespace telvio

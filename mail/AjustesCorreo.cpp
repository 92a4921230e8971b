/*
 * Reads the mail settings from INI files and checks them before anything connects. A Lector opens
 * the user's file and the system ones, in that order, and looks each key up on its own, so one
 * section may be completed from several files. leeAjustesCorreo and leeAjustesBuzon fill their
 * structs through it, starting with the server settings they share, and keep the struct's own
 * value where an optional key is unwritten. Bad or missing values end in an ErrorCorreo that names
 * the setting and the file; leeWeb alone swallows it.
 */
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
constexpr const char* kSeccionBuzon = "buzon";
constexpr const char* kSeccionInformacion = "informacion";
constexpr const char* kRutaRelativa = "/telvio/telvio.ini";
constexpr double kSegundosMaximos = 3600;
constexpr int kPuertoSubmission = 587;

// The text goes out in Windows-1252, not in the UTF-8 of the literals here, so whoever shows it
// beside UTF-8 messages must convert it.
[[noreturn]] void falla(const QString& texto) {
  throw ErrorCorreo(utf8ACp1252(texto.toStdString()));
}

// A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and counts as unset.
QString carpetaUsuario() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + "/.config";
}

// Keeps the order of XDG_CONFIG_DIRS, which is the order of precedence: "/a:b:/c" gives /a and /c.
// The result is never empty, and dondeEscribirlo relies on that.
QStringList carpetasSistema() {
  QStringList carpetas;
  for (const QString& c : qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(c)) carpetas << c;
  }
  if (carpetas.isEmpty()) carpetas << "/etc/xdg";
  return carpetas;
}

// How the messages of one section speak. The pupil cannot mend the mail
// settings: every message sends them to the teacher, naming the setting and
// the file where it goes. The mailbox is the teacher's own: hers speak to her.
struct Voz {
  const char* prefijo;
  const char* reviselo;
  // This phrase runs on into "su valor entre comillas dobles", so it has no object of its own; the
  // other phrases are complete.
  const char* escribaSuValor;
  const char* escribalo;
  const char* corrijalo;
};
constexpr Voz kVozCorreo{"No se pudo enviar el correo: ", "Pide a tu profesor que lo revise",
                         "Pide a tu profesor que escriba", "Pide a tu profesor que lo escriba",
                         "Pide a tu profesor que lo corrija"};
constexpr Voz kVozBuzon{"No se pudo leer el buzón: ", "Revíselo", "Escriba", "Escríbalo", "Corríjalo"};

// Where the teacher should write a missing setting.
QString dondeEscribirlo(const char* seccion) {
  // at(1) is always there: ficherosAjustes gives the user's file and at least one system file,
  // whether or not they exist on disk.
  const QStringList f = ficherosAjustes();
  return QString("en la sección [%1] del archivo %2 (o, para todo el centro, en %3)")
      .arg(seccion, f.front(), f.at(1));
}

// The settings files, opened once per reading.
class Lector {
 public:
  // `seccion` is where obligatorio() and opcional() look; `voz` words the errors.
  explicit Lector(const char* seccion = kSeccionCorreo, const Voz& voz = kVozCorreo)
      : seccion_(seccion), voz_(voz) {
    // A missing file is skipped, but one that exists and cannot be read or parsed stops
    // everything, even if another file holds all the settings. Going on without it could silently
    // use the wrong account.
    for (const QString& ruta : ficherosAjustes()) {
      if (!QFileInfo::exists(ruta)) continue;
      auto s = std::make_unique<QSettings>(ruta, QSettings::IniFormat);
      if (s->status() != QSettings::NoError) {
        falla(QString("%1el archivo de ajustes %2 no se puede leer "
                      "o no tiene el formato de un archivo INI. %3.")
                  .arg(voz_.prefijo, ruta, voz_.reviselo));
      }
      ficheros_.push_back(std::move(s));
    }
  }

  // The first non-empty value of section/key; a list (a value with unquoted
  // commas) only where `admiteLista`. origen() then names its file.
  std::optional<QStringList> valor(const char* seccion, const char* clave, bool admiteLista) {
    const QString nombre = QString("%1/%2").arg(seccion, clave);
    for (const auto& s : ficheros_) {
      // Set before the lookup, so after a hit it names the file of that value. The next call
      // overwrites it: fallaValor must be called before another setting is read.
      origen_ = s->fileName();
      const QVariant v = s->value(nombre);
      if (!v.isValid()) continue;
      QStringList partes = v.toStringList();
      // Blank parts do not count: "a,,b" gives a and b, and a key left blank in the user's file
      // falls through to the system file instead of hiding its value.
      partes.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
      if (partes.isEmpty()) continue;
      // QSettings splits a value at unquoted commas. For a single-valued key such as a password,
      // taking the first part would cut it short without a word, so the teacher is asked to quote
      // it.
      if (partes.size() > 1 && !admiteLista) {
        falla(QString("%1el ajuste %2 del archivo %3 contiene una "
                      "coma. %4 su valor entre comillas dobles.")
                  .arg(voz_.prefijo, clave, s->fileName(), voz_.escribaSuValor));
      }
      return partes;
    }
    return std::nullopt;
  }

  QString obligatorio(const char* clave) {
    auto v = valor(seccion_, clave, false);
    if (!v) {
      faltaAjuste(clave);
    }
    return v->front();
  }

  // An empty string means unwritten or blank in all the files; callers test for it to keep their
  // default.
  QString opcional(const char* clave) {
    auto v = valor(seccion_, clave, false);
    return v ? v->front() : QString();
  }

  [[noreturn]] void faltaAjuste(const char* clave) const {
    falla(QString("%1falta el ajuste %2. %3 %4.")
              .arg(voz_.prefijo, clave, voz_.escribalo, dondeEscribirlo(seccion_)));
  }

  // The value just read is wrong: the teacher mends it in the file it came from.
  [[noreturn]] void fallaValor(const char* clave, const QString& motivo) const {
    // Only valid right after the read of `clave`, since origen_ belongs to the last lookup.
    falla(QString("%1el ajuste %2 %3. %4 en la sección [%5] del archivo %6.")
              .arg(voz_.prefijo, clave, motivo, voz_.corrijalo, seccion_, origen_));
  }

 private:
  const char* seccion_;
  const Voz& voz_;
  std::vector<std::unique_ptr<QSettings>> ficheros_;
  QString origen_;
};

// Checks one address already read through `l`, which serves here only to word the error.
// Surrounding spaces go first, so the parts of a list may follow their commas with a space.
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

// Plain ASCII names and IPv4 addresses pass; accented letters, spaces and the colons of a port or
// an IPv6 address do not.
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
  // Seconds may have decimals: "2.5" gives 2500. A tiny value such as "0.0001" rounds to 0 and is
  // raised to 1, so a positive setting never becomes a zero limit. The largest, 3600 s, gives
  // 3600000 and fits an int.
  return std::max(1, static_cast<int>(std::lround(s * 1000)));
}

}  // namespace

QStringList ficherosAjustes() {
  QStringList f{carpetaUsuario() + kRutaRelativa};
  for (const QString& c : carpetasSistema()) f << c + kRutaRelativa;
  return f;
}

namespace {

// Host, Port, Username, Password and CaFile, read and checked alike in both sections.
void leeServidor(Lector& l, std::string& host, int& puerto, std::string& usuario,
                 std::string& password, std::string& ficheroCa) {
  const QString nombreHost = l.obligatorio("Host");
  if (tieneSaltoLinea(nombreHost.toStdString())) l.fallaValor("Host", "contiene un salto de línea");
  if (!esNombreHost(nombreHost)) l.fallaValor("Host", QString("(%1) no es un nombre de servidor").arg(nombreHost));
  host = nombreHost.toStdString();

  const QString textoPuerto = l.opcional("Port");
  if (!textoPuerto.isEmpty()) {
    bool ok = false;
    // Without a Port the caller's value in `puerto` stays. A text that is not a number sets it to
    // 0, but the check below then throws.
    puerto = textoPuerto.toInt(&ok);
    if (!ok || puerto < 1 || puerto > 65535) {
      l.fallaValor("Port", QString("(%1) no es un número de puerto entre 1 y 65535").arg(textoPuerto));
    }
  }

  usuario = l.obligatorio("Username").toStdString();
  if (tieneSaltoLinea(usuario)) l.fallaValor("Username", "contiene un salto de línea");
  password = l.obligatorio("Password").toStdString();
  if (tieneSaltoLinea(password)) l.fallaValor("Password", "contiene un salto de línea");

  const QString ca = l.opcional("CaFile");
  if (!ca.isEmpty()) {
    if (!QFileInfo(ca).isFile() || !QFileInfo(ca).isReadable()) {
      l.fallaValor("CaFile", QString("(%1) no es un archivo de certificados que se pueda leer").arg(ca));
    }
    // Kept as the bytes the file system uses for the name, not as UTF-8 text, because it is handed
    // on as a plain C++ path.
    ficheroCa = QFile::encodeName(ca).toStdString();
  }
}

}  // namespace

AjustesCorreo leeAjustesCorreo() {
  Lector l;
  AjustesCorreo a;
  // Must come before Seguridad is looked at, because an unwritten Seguridad depends on the port
  // read here.
  leeServidor(l, a.host, a.puerto, a.usuario, a.password, a.ficheroCa);

  // Unwritten, the port decides, as common mail programs infer it.
  const QString seguridad = l.opcional("Seguridad").trimmed();
  // An explicit setting beats the port: with 587 and nothing written the result is Starttls, while
  // 587 with "ssl" leaves the struct's own value.
  if (seguridad.compare("starttls", Qt::CaseInsensitive) == 0 ||
      (seguridad.isEmpty() && a.puerto == kPuertoSubmission)) {
    a.seguridad = Seguridad::Starttls;
  } else if (!seguridad.isEmpty() && seguridad.compare("ssl", Qt::CaseInsensitive) != 0) {
    l.fallaValor("Seguridad", QString("(%1) no es «ssl» ni «starttls»").arg(seguridad));
  }

  const QString remitente = l.obligatorio("From");
  a.remitente = direccion(l, "From", remitente);
  // The one address setting that may hold several values, so it goes through valor directly and
  // not through obligatorio, which refuses commas.
  const auto destinatarios = l.valor(kSeccionCorreo, "Recipients", true);
  if (!destinatarios) l.faltaAjuste("Recipients");
  for (const QString& d : *destinatarios) a.destinatarios.push_back(direccion(l, "Recipients", d));

  const QString detalle = l.opcional("Detalle").trimmed().toLower();
  // Already in lower case, so "No" and "NO" count too. "sí", "si" and an unwritten setting all
  // leave the struct's own value.
  if (detalle == "no") {
    a.detalle = false;
  } else if (!detalle.isEmpty() && detalle != QString("sí") && detalle != "si") {
    l.fallaValor("Detalle", QString("(%1) no es «sí» ni «no»").arg(detalle));
  }

  a.msConexion = milisegundos(l, "ConnectTimeout", a.msConexion);
  a.msTotal = milisegundos(l, "Timeout", a.msTotal);
  return a;
}

AjustesBuzon leeAjustesBuzon() {
  Lector l(kSeccionBuzon, kVozBuzon);
  AjustesBuzon a;
  leeServidor(l, a.host, a.puerto, a.usuario, a.password, a.ficheroCa);
  const QString carpeta = l.opcional("Folder").trimmed();
  if (!carpeta.isEmpty()) {
    // In an IMAP quoted string the quote and the backslash are special, and a line break would end
    // the command.
    if (tieneSaltoLinea(carpeta.toStdString()) || carpeta.contains('"') || carpeta.contains('\\')) {
      l.fallaValor("Folder", QString("(%1) no es un nombre de carpeta válido").arg(carpeta));
    }
    a.carpeta = carpeta.toStdString();
  }
  a.msConexion = milisegundos(l, "ConnectTimeout", a.msConexion);
  // The same key as in [correo], but here it sets the wait for the server's answer and not the
  // time of a whole transfer.
  a.msEspera = milisegundos(l, "Timeout", a.msEspera);
  return a;
}

QString leeWeb() {
  try {
    Lector l;
    // A list is admitted and joined again, because an address may contain commas that QSettings
    // has split.
    if (auto v = l.valor(kSeccionInformacion, "Web", true)) return v->join(',').trimmed();
  } catch (const ErrorCorreo&) {
    // An unreadable settings file only costs the default address here.
  }
  return {};
}

}  // namespace telvio

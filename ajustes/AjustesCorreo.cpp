#include "AjustesCorreo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ClienteCorreo.h"
#include "Direcciones.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kSeccionCorreo = "correo";
constexpr const char* kSeccionBuzon = "buzon";
constexpr const char* kSeccionInformacion = "informacion";
constexpr const char* kSeccionCentro = "centro";
constexpr const char* kRutaRelativa = "/telvio/telvio.ini";
constexpr double kSegundosMaximos = 3600;
constexpr int kPuertoSubmission = 587;

[[noreturn]] void falla(const QString& texto) { throw ErrorCorreo(utf8ACp1252(texto.toStdString())); }

// The folders the settings files are looked for in, the user's own first:
// Qt's reading of XDG_CONFIG_HOME and XDG_CONFIG_DIRS, with their defaults
// ~/.config and /etc/xdg. The base-directory rules say a relative folder is to
// be ignored, which Qt 6.4 does not do, so it is done here.
QStringList carpetasConfiguracion() {
  QStringList carpetas = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  if (!QDir::isAbsolutePath(carpetas.front())) carpetas.front() = QDir::homePath() + "/.config";
  const auto relativa = [](const QString& c) { return !QDir::isAbsolutePath(c); };
  carpetas.erase(std::remove_if(carpetas.begin() + 1, carpetas.end(), relativa), carpetas.end());
  if (carpetas.size() == 1) carpetas << "/etc/xdg";
  return carpetas;
}

// How the messages of one section speak. The pupil cannot mend the mail
// settings: every message sends them to the teacher, naming the setting and
// the file where it goes. The mailbox is the teacher's own: hers speak to her.
struct Voz {
  const char* prefijo;
  const char* reviselo;
  const char* escribaSuValor;
  const char* escribalo;   // one setting
  const char* escribalos;  // several
  const char* corrijalo;
  const char* corrijalos;
};
constexpr Voz kVozCorreo{"No se pudo enviar el correo: ",      "Pide a tu profesor que lo revise",
                         "Pide a tu profesor que escriba",     "Pide a tu profesor que lo escriba",
                         "Pide a tu profesor que los escriba", "Pide a tu profesor que lo corrija",
                         "Pide a tu profesor que los corrija"};
constexpr Voz kVozBuzon{"No se pudo leer el buzón: ",
                        "Revíselo",
                        "Escriba",
                        "Escríbalo",
                        "Escríbalos",
                        "Corríjalo",
                        "Corríjalos"};

// "A", "A y B", "A, B y C".
QString enumera(const QStringList& nombres) {
  if (nombres.size() < 2) return nombres.join("");
  return QStringList(nombres.begin(), nombres.end() - 1).join(", ") + " y " + nombres.back();
}

QString conMayuscula(QString frase) {
  if (!frase.isEmpty()) frase[0] = frase[0].toUpper();
  return frase;
}

// Where the teacher should write a missing mail setting.
QString dondeEscribirCorreo() {
  const QStringList f = ficherosAjustes();
  return QString("en la sección [%1] del archivo %2 (o, para todos los alumnos de este equipo, en %3)")
      .arg(kSeccionCorreo, f.front(), f.at(1));
}

// The settings files, opened once per reading. Every missing or wrong setting
// of the section is gathered, so that one message names them all (termina()).
class Lector {
 public:
  // `seccion` is where obligatorio() and opcional() look; `voz` words the
  // errors; `rutas` are the files searched, in order; `donde` says where a
  // missing setting goes.
  explicit Lector(const char* seccion = kSeccionCorreo, const Voz& voz = kVozCorreo,
                  const QStringList& rutas = ficherosAjustes(), QString donde = dondeEscribirCorreo())
      : seccion_(seccion), voz_(voz), donde_(std::move(donde)) {
    for (const QString& ruta : rutas) {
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
      origen_ = s->fileName();
      const QVariant v = s->value(nombre);
      if (!v.isValid()) continue;
      QStringList partes = v.toStringList();
      partes.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
      if (partes.isEmpty()) continue;
      if (partes.size() > 1 && !admiteLista) {
        otras_ << QString("el ajuste %1 del archivo %2 contiene una coma. %3 su valor entre comillas dobles.")
                      .arg(clave, s->fileName(), voz_.escribaSuValor);
        return QStringList{partes.join(',')};
      }
      return partes;
    }
    return std::nullopt;
  }

  // The value, or empty when no file gives one (then named as missing).
  QString obligatorio(const char* clave) {
    auto v = valor(seccion_, clave, false);
    if (!v) {
      faltaAjuste(clave);
      return {};
    }
    return v->front();
  }

  QString opcional(const char* clave) {
    auto v = valor(seccion_, clave, false);
    return v ? v->front() : QString();
  }

  void faltaAjuste(const char* clave) {
    if (!faltan_.contains(clave)) faltan_ << clave;
  }

  // The value just read is wrong: the teacher mends it in the file it came from.
  void fallaValor(const char* clave, const QString& motivo) {
    erroneos_.push_back({origen_, QString("el ajuste %1 %2").arg(clave, motivo)});
  }

  bool faltaAlguno() const { return !faltan_.isEmpty(); }

  // The file the value just read came from.
  const QString& origen() const { return origen_; }

  // A closing sentence, said only along with the other problems.
  void anadeNota(const QString& frase) { notas_ << frase; }

  // Throws ErrorCorreo naming every missing and wrong setting, when there is any.
  void termina() const {
    QStringList frases;
    if (!faltan_.isEmpty()) {
      frases << (faltan_.size() == 1
                     ? QString("falta el ajuste %1. %2").arg(faltan_.front(), voz_.escribalo)
                     : QString("faltan los ajustes %1. %2").arg(enumera(faltan_), voz_.escribalos)) +
                    " " + donde_ + ".";
    }
    // The wrong values, file by file, each file's followed by where to mend them.
    QStringList archivos;
    for (const auto& e : erroneos_) {
      if (!archivos.contains(e.archivo)) archivos << e.archivo;
    }
    for (const QString& archivo : archivos) {
      QStringList motivos;
      for (const auto& e : erroneos_) {
        if (e.archivo == archivo) motivos << e.motivo;
      }
      frases << QString("%1. %2 en la sección [%3] del archivo %4.")
                    .arg(motivos.join("; "), motivos.size() == 1 ? voz_.corrijalo : voz_.corrijalos, seccion_,
                         archivo);
    }
    frases << otras_;
    if (frases.isEmpty()) return;
    frases << notas_;
    for (qsizetype i = 1; i < frases.size(); ++i) frases[i] = conMayuscula(frases[i]);
    falla(voz_.prefijo + frases.join(' '));
  }

 private:
  struct Erroneo {
    QString archivo;
    QString motivo;
  };

  const char* seccion_;
  const Voz& voz_;
  QString donde_;
  std::vector<std::unique_ptr<QSettings>> ficheros_;
  QString origen_;
  QStringList faltan_;
  std::vector<Erroneo> erroneos_;
  QStringList otras_;  // whole sentences of their own
  QStringList notas_;
};

std::string direccion(Lector& l, const char* clave, const QString& texto) {
  const std::string d = texto.trimmed().toStdString();
  if (tieneSaltoLinea(d)) {
    l.fallaValor(clave, "contiene un salto de línea");
  } else if (!esDireccionSimple(d)) {
    l.fallaValor(clave, QString("(%1) no es una dirección de correo sencilla como "
                                "nombre@dominio.es")
                            .arg(QString::fromStdString(d)));
  }
  return d;
}

bool esNombreHost(const QString& h) {
  if (h.isEmpty() || h.size() > 253) return false;
  for (QChar c : h) {
    const bool valido =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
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
    l.fallaValor(clave,
                 QString("(%1) no es un número de segundos entre 0 y %2").arg(texto).arg(kSegundosMaximos));
    return porDefecto;
  }
  return std::max(1, static_cast<int>(std::lround(s * 1000)));
}

}  // namespace

QStringList ficherosAjustes() {
  QStringList f;
  for (const QString& c : carpetasConfiguracion()) f << c + kRutaRelativa;
  return f;
}

namespace {

// Host, Port, Username, Password and CaFile, read and checked alike in both sections.
// `conCuenta` false: Username and Password are not needed (nor read).
void leeServidor(Lector& l, std::string& host, int& puerto, std::string& usuario, std::string& password,
                 std::string& ficheroCa, bool conCuenta = true) {
  const QString nombreHost = l.obligatorio("Host");
  if (nombreHost.isEmpty()) {
    // Named among the missing ones.
  } else if (tieneSaltoLinea(nombreHost.toStdString())) {
    l.fallaValor("Host", "contiene un salto de línea");
  } else if (!esNombreHost(nombreHost)) {
    l.fallaValor("Host", QString("(%1) no es un nombre de servidor").arg(nombreHost));
  }
  host = nombreHost.toStdString();

  const QString textoPuerto = l.opcional("Port");
  if (!textoPuerto.isEmpty()) {
    bool ok = false;
    puerto = textoPuerto.toInt(&ok);
    if (!ok || puerto < 1 || puerto > 65535) {
      l.fallaValor("Port", QString("(%1) no es un número de puerto entre 1 y 65535").arg(textoPuerto));
    }
  }

  if (conCuenta) {
    usuario = l.obligatorio("Username").toStdString();
    if (tieneSaltoLinea(usuario)) l.fallaValor("Username", "contiene un salto de línea");
    password = l.obligatorio("Password").toStdString();
    if (tieneSaltoLinea(password)) l.fallaValor("Password", "contiene un salto de línea");
  }

  const QString ca = l.opcional("CaFile");
  if (!ca.isEmpty()) {
    if (!QFileInfo(ca).isFile() || !QFileInfo(ca).isReadable()) {
      l.fallaValor("CaFile", QString("(%1) no es un archivo de certificados que se pueda leer").arg(ca));
    }
    ficheroCa = QFile::encodeName(ca).toStdString();
  }
}

}  // namespace

namespace {

// Autenticacion; unwritten, the account's password. A mailbox is always
// signed in to (`admiteNinguna` false).
Autenticacion leeAutenticacion(Lector& l, bool admiteNinguna = true) {
  const QString texto = l.opcional("Autenticacion").trimmed();
  if (texto.isEmpty() || texto.compare("contrasena", Qt::CaseInsensitive) == 0 ||
      texto.compare("contraseña", Qt::CaseInsensitive) == 0)
    return Autenticacion::Contrasena;
  if (admiteNinguna && texto.compare("ninguna", Qt::CaseInsensitive) == 0) return Autenticacion::Ninguna;
  if (texto.compare("oauth2", Qt::CaseInsensitive) == 0) return Autenticacion::OAuth2;
  l.fallaValor("Autenticacion", admiteNinguna
                                    ? QString("(%1) no es «contrasena», «ninguna» ni «oauth2»").arg(texto)
                                    : QString("(%1) no es «contrasena» ni «oauth2»").arg(texto));
  return Autenticacion::Contrasena;
}

// Autenticacion=oauth2: the sending account is one whole, read from the file
// that chose it (`ruta`), never part from the pupil's file and part from the
// school's.
void leeCuentaEnvio(const QString& ruta, AjustesCorreo& a) {
  Lector c(
      kSeccionCorreo, kVozCorreo, {ruta},
      QString("en la sección [%1] del archivo %2, junto a Autenticacion=oauth2").arg(kSeccionCorreo, ruta));
  a.ficheroCuenta = QFile::encodeName(ruta).toStdString();
  c.obligatorio("Proveedor");
  c.obligatorio("ClientId");
  a.tokenRenovacion = c.obligatorio("TokenRenovacion").trimmed().toStdString();
  if (tieneSaltoLinea(a.tokenRenovacion)) c.fallaValor("TokenRenovacion", "contiene un salto de línea");
  // Username names the sending account when it is not the From address.
  const QString usuario = c.opcional("Username");
  if (!usuario.isEmpty()) a.usuario = direccion(c, "Username", usuario);
  c.termina();
}

}  // namespace

AjustesCorreo leeAjustesCorreo() {
  Lector l;
  AjustesCorreo a;
  a.autenticacion = leeAutenticacion(l);
  const QString ficheroAutenticacion = l.origen();
  // A relay that trusts the school's network needs no account; an OAuth 2.0
  // sending account is named by Username, and signs in with its token.
  leeServidor(l, a.host, a.puerto, a.usuario, a.password, a.ficheroCa,
              a.autenticacion == Autenticacion::Contrasena);

  // Unwritten, the port decides, as common mail programs infer it.
  const QString seguridad = l.opcional("Seguridad").trimmed();
  if (seguridad.compare("starttls", Qt::CaseInsensitive) == 0 ||
      (seguridad.isEmpty() && a.puerto == kPuertoSubmission)) {
    a.seguridad = Seguridad::Starttls;
  } else if (!seguridad.isEmpty() && seguridad.compare("ssl", Qt::CaseInsensitive) != 0) {
    l.fallaValor("Seguridad", QString("(%1) no es «ssl» ni «starttls»").arg(seguridad));
  }

  const QString remitente = l.obligatorio("From");
  if (!remitente.isEmpty()) a.remitente = direccion(l, "From", remitente);
  if (const auto destinatarios = l.valor(kSeccionCorreo, "Recipients", true)) {
    for (const QString& d : *destinatarios) a.destinatarios.push_back(direccion(l, "Recipients", d));
  } else {
    l.faltaAjuste("Recipients");
  }

  const QString detalle = l.opcional("Detalle").trimmed().toLower();
  if (detalle == "no") {
    a.detalle = false;
  } else if (!detalle.isEmpty() && detalle != QString("sí") && detalle != "si") {
    l.fallaValor("Detalle", QString("(%1) no es «sí» ni «no»").arg(detalle));
  }

  a.msConexion = milisegundos(l, "ConnectTimeout", a.msConexion);
  a.msTotal = milisegundos(l, "Timeout", a.msTotal);
  if (!l.opcional("Timeout").isEmpty()) a.msReintentos = a.msTotal;
  l.termina();
  if (a.autenticacion == Autenticacion::OAuth2) leeCuentaEnvio(ficheroAutenticacion, a);
  return a;
}

namespace {

// Whether the file gives any key of the section.
bool tieneSeccion(const QString& ruta, const char* seccion) {
  if (!QFileInfo::exists(ruta)) return false;
  QSettings s(ruta, QSettings::IniFormat);
  s.beginGroup(seccion);
  return !s.childKeys().isEmpty();
}

// A path as one word of a shell command the teacher can copy.
QString palabraShell(const QString& ruta) {
  const bool sencilla = std::all_of(ruta.begin(), ruta.end(), [](QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QStringView(u"/._-+").contains(c);
  });
  if (sencilla && !ruta.isEmpty()) return ruta;
  return "'" + QString(ruta).replace("'", "'\\''") + "'";
}

// The teacher's file keeps the mailbox password: like ssh with a private key,
// it is not used while other users may read or change the file.
void compruebaSoloSuyo(const QString& ruta) {
  struct stat datos {};
  if (::stat(QFile::encodeName(ruta).constData(), &datos) != 0) return;
  const unsigned permisos = datos.st_mode & 0777;
  if ((permisos & 077) == 0) return;
  falla(QString("%1otros usuarios del equipo pueden leer o cambiar su archivo de ajustes %2 (permisos %3), "
                "que guarda la contraseña de su buzón, así que no se usa. Para que solo usted pueda leerlo "
                "y cambiarlo, escriba en un terminal: chmod 600 %4")
            .arg(kVozBuzon.prefijo, ruta, QString::number(permisos, 8), palabraShell(ruta)));
}

}  // namespace

QString ficheroAjustesPropio() { return ficherosAjustes().front(); }

AjustesBuzon leeAjustesBuzon() {
  // Only the teacher's own file: the system-wide ones are there for every
  // user of the computer to read, pupils included.
  const QString propio = ficheroAjustesPropio();
  if (tieneSeccion(propio, kSeccionBuzon)) compruebaSoloSuyo(propio);
  Lector l(kSeccionBuzon, kVozBuzon, {propio},
           QString("en la sección [%1] de su propio archivo de ajustes, %2, que solo usted debe poder leer "
                   "(chmod 600 %3)")
               .arg(kSeccionBuzon, propio, palabraShell(propio)));
  AjustesBuzon a;
  a.autenticacion = leeAutenticacion(l, false);
  const bool conToken = a.autenticacion == Autenticacion::OAuth2;
  leeServidor(l, a.host, a.puerto, a.usuario, a.password, a.ficheroCa, !conToken);
  if (conToken) {
    // The mailbox is named by its address; the token takes the password's place.
    a.usuario = l.obligatorio("Username").trimmed().toStdString();
    if (tieneSaltoLinea(a.usuario)) l.fallaValor("Username", "contiene un salto de línea");
  }
  const QString carpeta = l.opcional("Folder").trimmed();
  if (!carpeta.isEmpty()) {
    if (tieneSaltoLinea(carpeta.toStdString()) || carpeta.contains('"') || carpeta.contains('\\')) {
      l.fallaValor("Folder", QString("(%1) no es un nombre de carpeta válido").arg(carpeta));
    }
    a.carpeta = carpeta.toStdString();
  }
  a.msConexion = milisegundos(l, "ConnectTimeout", a.msConexion);
  a.msEspera = milisegundos(l, "Timeout", a.msEspera);
  if (l.faltaAlguno()) {
    for (const QString& comun : ficherosAjustes().mid(1)) {
      if (!tieneSeccion(comun, kSeccionBuzon)) continue;
      l.anadeNota(QString("la sección [%1] del archivo común %2 no se usa: ese archivo lo pueden leer todos "
                          "los usuarios del equipo, también los alumnos, y la contraseña de su buzón no debe "
                          "estar en él. Borre de allí esa sección.")
                      .arg(kSeccionBuzon, comun));
      break;
    }
  }
  l.termina();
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

AjustesCentro leeCentro() {
  AjustesCentro c;
  try {
    Lector l;
    // A name may hold commas ("IES Cervantes, Alcalá"), quoted or not; an
    // unquoted one reaches here as a list, its blanks gone, and gets back
    // the blank a comma takes in Spanish.
    const auto texto = [&l](const char* clave) {
      const auto v = l.valor(kSeccionCentro, clave, true);
      return v ? v->join(QStringLiteral(", ")).simplified() : QString();
    };
    c.nombre = texto("Nombre");
    c.departamento = texto("Departamento");
    c.curso = texto("Curso");
    c.autor = texto("Autor");
  } catch (const ErrorCorreo&) {
    // An unreadable settings file only costs the school's names: the program's own are shown.
  }
  return c;
}

}  // namespace telvio

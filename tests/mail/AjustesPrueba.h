#pragma once
// Points the settings search at two temporary folders, the pupil's and the
// school's, for the life of the object.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace telvio::prueba {

class CarpetasAjustes {
 public:
  CarpetasAjustes() {
    guarda("XDG_CONFIG_HOME", home_);
    guarda("XDG_CONFIG_DIRS", dirs_);
    setenv("XDG_CONFIG_HOME", usuario_.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", sistema_.path().toLocal8Bit().constData(), 1);
  }
  ~CarpetasAjustes() {
    restaura("XDG_CONFIG_HOME", home_);
    restaura("XDG_CONFIG_DIRS", dirs_);
  }

  QString fichUsuario() const { return usuario_.path() + "/telvio/telvio.ini"; }
  QString fichSistema() const { return sistema_.path() + "/telvio/telvio.ini"; }

  void escribeUsuario(const QByteArray& texto) const { escribe(fichUsuario(), texto); }
  void escribeSistema(const QByteArray& texto) const { escribe(fichSistema(), texto); }
  // The user's file with these permission bits (0600: the owner alone).
  void permisosUsuario(mode_t modo) const { ::chmod(QFile::encodeName(fichUsuario()).constData(), modo); }

 private:
  static void escribe(const QString& ruta, const QByteArray& texto) {
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto);
  }
  static void guarda(const char* nombre, std::pair<bool, std::string>& antes) {
    const char* v = std::getenv(nombre);
    antes = {v != nullptr, v ? v : ""};
  }
  static void restaura(const char* nombre, const std::pair<bool, std::string>& antes) {
    if (antes.first) {
      setenv(nombre, antes.second.c_str(), 1);
    } else {
      unsetenv(nombre);
    }
  }

  QTemporaryDir usuario_, sistema_;
  std::pair<bool, std::string> home_, dirs_;
};

// Sets environment variables (nullptr: unset) for the life of the object.
class VariablesEntorno {
 public:
  // Keeps the variable's value as it is now, to be put back at the end
  // whatever the test sets it to meanwhile.
  void guarda(const char* nombre) {
    if (!antes_.count(nombre)) {
      const char* v = std::getenv(nombre);
      antes_[nombre] = v ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  void pon(const char* nombre, const char* valor) {
    guarda(nombre);
    if (valor) {
      setenv(nombre, valor, 1);
    } else {
      unsetenv(nombre);
    }
  }
  ~VariablesEntorno() {
    for (const auto& [nombre, valor] : antes_) {
      if (valor) {
        setenv(nombre.c_str(), valor->c_str(), 1);
      } else {
        unsetenv(nombre.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> antes_;
};

}  // namespace telvio::prueba

// The graphical programs without a display: each one says so in Spanish and
// ends with status 2 instead of the toolkit's abort; the usage needs no display.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Pantalla.h"

namespace {

// The environment with the given variables set (an empty value: removed).
class Entorno {
 public:
  // Saves each variable before changing it, so the destructor can put back what was there. The old
  // value is copied into a std::string because the pointer from getenv may stop being valid once
  // setenv or unsetenv runs. Names are kept as bare pointers and must outlive the object, as
  // literals do.
  explicit Entorno(std::vector<std::pair<const char*, const char*>> variables) {
    for (const auto& [nombre, valor] : variables) {
      const char* antes = std::getenv(nombre);
      antes_.push_back({nombre, antes ? std::optional<std::string>(antes) : std::nullopt});
      if (*valor)
        setenv(nombre, valor, 1);
      else
        unsetenv(nombre);
    }
  }
  // Restores in the order of saving, so each variable should be listed once: a second entry would
  // have saved the value set by the first.
  ~Entorno() {
    for (const auto& [nombre, valor] : antes_) {
      if (valor)
        setenv(nombre, valor->c_str(), 1);
      else
        unsetenv(nombre);
    }
  }

 private:
  // nullopt records a variable that was not set at all, which is different from one set to an
  // empty string.
  std::vector<std::pair<const char*, std::optional<std::string>>> antes_;
};

struct CasoPantalla {
  const char* nombre;
  const char* plataforma;  // QT_QPA_PLATFORM, "" unset
  const char* display;
  const char* wayland;
  // What follows the program name on the command line.
  std::vector<std::string> argumentos;
  // The answer expected from hayPantalla.
  bool hay;
};

TEST(Pantalla, ComoElijeLaPlataformaElToolkit) {
  // A named platform needs its own server: "wayland" fails although DISPLAY is ":0". In a list one
  // usable entry is enough, so "wayland;xcb" passes with that same DISPLAY. The -platform option
  // beats QT_QPA_PLATFORM in both directions.
  const CasoPantalla casos[] = {
      {"NadaDefinido", "", "", "", {}, false},
      {"X11", "", ":0", "", {}, true},
      {"Wayland", "", "", "wayland-0", {}, true},
      {"Offscreen", "offscreen", "", "", {}, true},
      {"XcbSinDisplay", "xcb", "", "", {}, false},
      {"XcbConOpcionesYDisplay", "xcb:nograb", ":0", "", {}, true},
      {"WaylandSinSuServidor", "wayland", ":0", "", {}, false},
      {"ListaConUnaQueSirve", "wayland;xcb", ":0", "", {}, true},
      {"ListaSinNingunaQueSirva", "wayland;xcb", "", "", {}, false},
      {"OpcionPlatformManda", "xcb", "", "", {"-platform", "offscreen"}, true},
      {"OpcionPlatformSinPantalla", "offscreen", "", "", {"-platform", "xcb"}, false},
  };
  for (const CasoPantalla& c : casos) {
    SCOPED_TRACE(c.nombre);
    // All three variables are set or removed in each case, so the session running the tests cannot
    // leak in. Being local to the loop body, the object restores them before the next case.
    Entorno e({{"QT_QPA_PLATFORM", c.plataforma}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}});
    std::vector<std::string> args = {"programa"};
    args.insert(args.end(), c.argumentos.begin(), c.argumentos.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not grow or change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(telvio::hayPantalla(static_cast<int>(argv.size()), argv.data()), c.hay);
  }
}

struct Programa {
  const char* nombre;
  const char* ruta;
};

// LaAyudaNoNecesitaPantalla takes the first two entries by index, so the order matters.
const Programa kProgramas[] = {
    {"telvio", TELVIO_PROGRAMA_ALUMNOS},
    {"telvio-editor", TELVIO_PROGRAMA_EDITOR},
    {"telvio-informe", TELVIO_PROGRAMA_INFORME},
};

struct Salida {
  // Means something only when abortado is false; a crashed process has no valid exit code.
  int estado;
  bool abortado;
  QString error;
  QString salida;
};

Salida ejecutaSinPantalla(const char* ruta, const QStringList& argumentos) {
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM has to go too: this test program's main sets it to offscreen when empty, and
  // the child would inherit it and find a platform.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) entorno.remove(QLatin1String(v));
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.start(QString::fromLocal8Bit(ruta), argumentos);
  p.waitForFinished(30000);
  return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromUtf8(p.readAllStandardError()),
          QString::fromUtf8(p.readAllStandardOutput())};
}

TEST(Pantalla, CadaProgramaSinPantallaLoDiceYTerminaConEstado2) {
  for (const Programa& programa : kProgramas) {
    SCOPED_TRACE(programa.nombre);
    const Salida s = ejecutaSinPantalla(programa.ruta, {});
    EXPECT_FALSE(s.abortado) << s.error.toStdString();
    EXPECT_EQ(s.estado, telvio::kSinPantalla) << s.error.toStdString();
    // startsWith also proves that nothing, such as a toolkit warning, was printed before the
    // message.
    EXPECT_TRUE(s.error.startsWith(QString::fromLatin1(programa.nombre) +
                                   QStringLiteral(": no hay ninguna pantalla gráfica")))
        << s.error.toStdString();
    // qt.qpa is the logging category under which Qt reports platform plugin trouble.
    EXPECT_FALSE(s.error.contains(QStringLiteral("qt.qpa"))) << s.error.toStdString();
  }
}

TEST(Pantalla, LaAyudaNoNecesitaPantalla) {
  // Only these two share the "[FICHERO]" usage line; the report is checked separately below.
  for (const Programa& programa : {kProgramas[0], kProgramas[1]}) {
    SCOPED_TRACE(programa.nombre);
    const Salida s = ejecutaSinPantalla(programa.ruta, {QStringLiteral("--help")});
    EXPECT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_TRUE(s.salida.startsWith(QStringLiteral("Uso: ") + QString::fromLatin1(programa.nombre) +
                                    QStringLiteral(" [FICHERO]")))
        << s.salida.toStdString();
  }
  // The report reads mails without a display when told where from and where to.
  const Salida s = ejecutaSinPantalla(TELVIO_PROGRAMA_INFORME, {QStringLiteral("--help")});
  EXPECT_EQ(s.estado, 0);
  EXPECT_TRUE(s.salida.startsWith(QStringLiteral("Uso: telvio-informe"))) << s.salida.toStdString();
}

TEST(Pantalla, ElEditorRechazaUnaOpcionQueNoConoce) {
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // With a usable platform, the lack of a display cannot be what ends the program.
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.start(QStringLiteral(TELVIO_PROGRAMA_EDITOR), {QStringLiteral("--ayuda")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 2);
  const QString error = QString::fromUtf8(p.readAllStandardError());
  // Status 2 is also how a missing display ends, so the text is what identifies the cause.
  EXPECT_TRUE(error.contains(QStringLiteral("telvio-editor: opción desconocida «--ayuda»")))
      << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Uso: telvio-editor"))) << error.toStdString();
}

}  // namespace

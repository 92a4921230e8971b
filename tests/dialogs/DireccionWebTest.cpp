#include "DatosInstalados.h"
#include "DireccionWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>

#include "AjustesCorreo.h"

namespace {

struct CasoValida {
  const char* direccion;
  bool valida;
};

// Quoted, so that the empty address reads as one.
void PrintTo(const CasoValida& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.direccion));
}

class DireccionValida : public ::testing::TestWithParam<CasoValida> {};

TEST_P(DireccionValida, SoloHttpYHttpsConServidor) {
  EXPECT_EQ(telvio::esDireccionWebValida(QString::fromUtf8(GetParam().direccion)), GetParam().valida);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DireccionValida,
    ::testing::Values(CasoValida{"https://www.kestova.es/drelmont", true},
                      CasoValida{"http://kestova.es", true}, CasoValida{"HTTPS://KESTOVA.ES/a?b=1&c=2", true},
                      CasoValida{"file:///bin/sh", false}, CasoValida{"/usr/bin/xterm", false},
                      CasoValida{"--new-window", false}, CasoValida{"javascript:alert(1)", false},
                      CasoValida{"https://", false}, CasoValida{"www.kestova.es", false},
                      CasoValida{"", false}, CasoValida{" https://kestova.es", false}));

// The setting in the pupil's own telvio.ini ($XDG_CONFIG_HOME, a temporary
// folder for these tests).
class Ajuste : public ::testing::Test {
 protected:
  void TearDown() override { QFile::remove(fichero()); }
  static QString fichero() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/telvio/telvio.ini");
  }
  static void escribe(const QByteArray& contenido) {
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/telvio"));
    QFile f(fichero());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
  }
};

// The guide the link opens when no usable address is set: a page of its
// own, found in the build tree by the tests.
QString guia() { return QUrl::fromLocalFile(telvio::rutaGuia()).toString(); }

TEST(Guia, EsUnaPaginaEnEspanolQueSeEncuentra) {
  const QString ruta = telvio::rutaGuia();
  ASSERT_FALSE(ruta.isEmpty());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString pagina = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(pagina.contains(QStringLiteral("<html lang=\"es\">")));
  for (const char* apartado : {"Elegir una palabra", "Cómo se escribe cada parte", "colores", "Enviar"})
    EXPECT_TRUE(pagina.contains(QString::fromUtf8(apartado))) << apartado;
  // Self-contained: nothing fetched from elsewhere; its pictures lie beside it.
  EXPECT_FALSE(pagina.contains(QStringLiteral("<link")));
  static const QRegularExpression kFuente(QStringLiteral("src=\"([^\"]*)\""));
  for (auto it = kFuente.globalMatch(pagina); it.hasNext();) {
    const QString fuente = it.next().captured(1);
    EXPECT_FALSE(fuente.contains(QLatin1Char(':')) || fuente.startsWith(QLatin1Char('/')))
        << fuente.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(ruta).dir().filePath(fuente)).isFile()) << fuente.toStdString();
  }
}

// Installed, the program finds the guide beside it under its prefix.
TEST(Guia, SeEncuentraJuntoAlProgramaInstalado) {
  QTemporaryDir prefijo;
  ASSERT_TRUE(prefijo.isValid());
  ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("share/telvio")));
  QFile f(prefijo.filePath(QStringLiteral("share/telvio/guia.html")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html></html>");
  f.close();
  EXPECT_EQ(telvio::rutaGuia(prefijo.filePath(QStringLiteral("bin"))),
            QFileInfo(f.fileName()).canonicalFilePath());
}

// Installed, the program finds the lessons beside it under its prefix before
// any other copy; a prefix without them leaves the next place.
TEST(Lecciones, SeEncuentranJuntoAlProgramaInstalado) {
  QTemporaryDir prefijo;
  ASSERT_TRUE(prefijo.isValid());
  ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("bin")));
  const QString bin = prefijo.filePath(QStringLiteral("bin"));
  EXPECT_NE(telvio::carpetaLecciones(bin),
            QFileInfo(prefijo.filePath(QStringLiteral("share/telvio/lecciones"))).absoluteFilePath());
  ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("share/telvio/lecciones")));
  EXPECT_EQ(telvio::carpetaLecciones(bin),
            QFileInfo(prefijo.filePath(QStringLiteral("share/telvio/lecciones"))).canonicalFilePath());
}

TEST_F(Ajuste, SinAjusteElEnlaceAbreLaGuia) {
  escribe("[correo]\nHost=smtp.kestova.es\n");
  EXPECT_EQ(telvio::direccionWeb(), guia());
  EXPECT_TRUE(QUrl(telvio::direccionWeb()).isLocalFile());
}

struct CasoAjuste {
  const char* web;
  const char* abre;  // nullptr: the guide
};

void PrintTo(const CasoAjuste& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.web)); }

class AjusteWeb : public Ajuste, public ::testing::WithParamInterface<CasoAjuste> {};

// A bare host name is completed with https://; what is not a web address (a
// program, an option, a local file) gives the guide, never itself.
TEST_P(AjusteWeb, DaLaDireccionCompletaOLaGuia) {
  escribe(QByteArray("[informacion]\nWeb=") + GetParam().web + "\n");
  EXPECT_EQ(telvio::direccionWeb(), GetParam().abre ? QString::fromUtf8(GetParam().abre) : guia());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AjusteWeb,
    ::testing::Values(CasoAjuste{"https://www.kestova.es/lengua", "https://www.kestova.es/lengua"},
                      CasoAjuste{"www.colegio.es", "https://www.colegio.es"},
                      CasoAjuste{"colegio.es/lengua/guia", "https://colegio.es/lengua/guia"},
                      CasoAjuste{"aula.colegio.es:8080", "https://aula.colegio.es:8080"},
                      CasoAjuste{"", nullptr}, CasoAjuste{"localhost", nullptr},
                      CasoAjuste{"file:///usr/bin/xterm", nullptr}, CasoAjuste{"--version", nullptr},
                      CasoAjuste{"/bin/sh", nullptr}, CasoAjuste{"-x.colegio.es", nullptr},
                      CasoAjuste{"javascript:alert(1)", nullptr}));

}  // namespace

#include "DireccionWeb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

#include "AjustesCorreo.h"

namespace {

struct CasoValida {
  const char* direccion;
  bool valida;
};

void PrintTo(const CasoValida& c, std::ostream* os) { *os << c.direccion; }

class DireccionValida : public ::testing::TestWithParam<CasoValida> {};

TEST_P(DireccionValida, SoloHttpYHttpsConServidor) {
  EXPECT_EQ(telvio::esDireccionWebValida(QString::fromUtf8(GetParam().direccion)), GetParam().valida);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DireccionValida,
    ::testing::Values(CasoValida{"https://www.kestova.es/drelmont", true},
                      CasoValida{"http://kestova.es", true},
                      CasoValida{"HTTPS://KESTOVA.ES/a?b=1&c=2", true},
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

TEST_F(Ajuste, LaDireccionConfiguradaSeUsa) {
  escribe("[informacion]\nWeb=https://www.kestova.es/lengua\n");
  EXPECT_EQ(telvio::direccionWeb(), QStringLiteral("https://www.kestova.es/lengua"));
}

TEST_F(Ajuste, SinAjusteLaDireccionPorDefecto) {
  escribe("[correo]\nHost=smtp.kestova.es\n");
  EXPECT_EQ(telvio::direccionWeb(), QString::fromLatin1(telvio::kWebPorDefecto));
  EXPECT_TRUE(telvio::esDireccionWebValida(telvio::direccionWeb()));
}

TEST_F(Ajuste, UnaDireccionQueNoEsWebDaLaPorDefecto) {
  for (const QByteArray& mala : {QByteArray("file:///usr/bin/xterm"), QByteArray("--version"),
                                 QByteArray("/bin/sh")}) {
    escribe("[informacion]\nWeb=" + mala + "\n");
    EXPECT_EQ(telvio::direccionWeb(), QString::fromLatin1(telvio::kWebPorDefecto))
        << mala.toStdString();
  }
}

}  // namespace

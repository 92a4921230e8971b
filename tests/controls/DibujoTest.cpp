#include "Dibujo.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>

#include <gtest/gtest.h>

namespace {

// The SVG source of a picture drawn ahead, found by its name in resources/.
QString fuenteSvg(const QString& nombre) {
  for (const char* carpeta : {"", "ventana/"}) {
    const QString ruta = QStringLiteral(TELVIO_RECURSOS "/%1%2.svg").arg(QLatin1String(carpeta), nombre);
    if (QFileInfo::exists(ruta)) return ruta;
  }
  return {};
}

// Every picture drawn at build time is, byte for byte, what its SVG gives now
// at that size over that background, transparent edges included: the build
// has picked up the latest SVG and premultiplied pixels come back exactly.
TEST(Dibujo, CadaDibujoPrevioEsElDeSuSvg) {
  const QRegularExpression forma(
      QStringLiteral("^(.+)_(propio|(\\d+)x(\\d+))_([0-9a-f]{8})(_rgb32)?\\.pix$"));
  const QStringList previos = QDir(QStringLiteral(":/prerrender")).entryList();
  ASSERT_GE(previos.size(), 4) << "the glyphs of the toolbar at least";
  bool algunoSemitransparente = false;
  for (const QString& fichero : previos) {
    SCOPED_TRACE(fichero.toStdString());
    const QRegularExpressionMatch m = forma.match(fichero);
    ASSERT_TRUE(m.hasMatch());
    const QString svg = fuenteSvg(m.captured(1));
    ASSERT_FALSE(svg.isEmpty());
    const QSize tamano = m.captured(2) == QLatin1String("propio")
                             ? QSize()
                             : QSize(m.captured(3).toInt(), m.captured(4).toInt());
    const QColor fondo = QColor::fromRgba(m.captured(5).toUInt(nullptr, 16));
    const bool rgb32 = m.hasCaptured(6);
    ASSERT_EQ(rutaPrerrenderizada(svg, tamano, fondo, rgb32), QStringLiteral(":/prerrender/") + fichero);

    // An RGB32 one is what QImage's own conversion makes of the drawing.
    const QImage previo = rgb32 ? cargaDibujoRgb32(svg, tamano) : cargaDibujo(svg, tamano, fondo);
    const QImage vivo = rgb32 ? dibujaSvg(svg, tamano, fondo).convertToFormat(QImage::Format_RGB32)
                              : dibujaSvg(svg, tamano, fondo);
    ASSERT_FALSE(vivo.isNull());
    EXPECT_EQ(previo.format(), vivo.format());
    EXPECT_TRUE(previo == vivo);
    for (int y = 0; y < vivo.height() && !algunoSemitransparente; ++y)
      for (int x = 0; x < vivo.width(); ++x)
        if (const int a = qAlpha(vivo.pixel(x, y)); a > 0 && a < 255) {
          algunoSemitransparente = true;
          break;
        }
  }
  EXPECT_TRUE(algunoSemitransparente) << "no picture shows the premultiplied case";
}

// A picture drawn ahead is painted from the program's own bytes, not from an
// unpacked copy; painting over it then changes the copy it takes, never them.
TEST(Dibujo, UnDibujoPrevioSeUsaDondeEstaSinCopiarlo) {
  for (const char* nombre : {"glifo_correo", "Image1", "selpanel_fondo"}) {
    SCOPED_TRACE(nombre);
    const QString svg = fuenteSvg(QLatin1String(nombre));
    const bool rgb32 = QLatin1String(nombre) == QLatin1String("selpanel_fondo");
    const QSize tamano = QLatin1String(nombre) == QLatin1String("glifo_correo") ? QSize(36, 18)
                         : rgb32                                                ? QSize()
                                                                                : QSize(41, 527);
    const QColor fondo = tamano == QSize(36, 18) ? QColor(Qt::white) : QColor(Qt::transparent);
    const QResource recurso(rutaPrerrenderizada(svg, tamano, fondo, rgb32));
    ASSERT_TRUE(recurso.isValid());
    EXPECT_EQ(recurso.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray antes = recurso.uncompressedData();

    const auto carga = [&] {
      return rgb32 ? cargaDibujoRgb32(svg, tamano) : cargaDibujo(svg, tamano, fondo);
    };
    QImage dibujo = carga();
    ASSERT_FALSE(dibujo.isNull());
    EXPECT_EQ(dibujo.constBits(), recurso.data() + 12) << "the pixels after the 12-byte header";
    const QImage vivo = carga().copy();
    {
      QPainter p(&dibujo);
      p.fillRect(dibujo.rect(), Qt::red);
    }
    EXPECT_EQ(recurso.uncompressedData(), antes);
    EXPECT_TRUE(carga() == vivo);
  }
}

TEST(Dibujo, UnTamanoSinDibujoPrevioSeDibujaDelSvg) {
  const QString svg = fuenteSvg(QStringLiteral("glifo_correo"));
  ASSERT_FALSE(QFile::exists(rutaPrerrenderizada(svg, {37, 19}, Qt::white)));
  const QImage dibujo = cargaDibujo(svg, {37, 19}, Qt::white);
  EXPECT_EQ(dibujo.size(), QSize(37, 19));
  EXPECT_EQ(dibujo.format(), QImage::Format_RGB32);
  EXPECT_TRUE(cargaDibujo(fuenteSvg(QStringLiteral("no_existe")), {10, 10}, Qt::white).isNull());
}

}  // namespace

#include "Recursos.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Captura.h"
#include "Texto.h"

namespace {

// Every picture the window's layout leaves to us, with the size it is shown at.
struct CasoDibujo {
  const char* nombre;
  QSize tamano;
};

void PrintTo(const CasoDibujo& c, std::ostream* os) { *os << c.nombre; }

class Dibujo : public ::testing::TestWithParam<CasoDibujo> {
 protected:
  void SetUp() override { telvio::iniciaRecursosVentana(); }
};

TEST_P(Dibujo, ExisteConSuTamanoYSePinta) {
  const CasoDibujo& c = GetParam();
  const QString ruta = telvio::rutaDibujo(QString::fromLatin1(c.nombre));
  ASSERT_TRUE(QFile::exists(ruta)) << ruta.toStdString();
  QSvgRenderer svg(ruta);
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.defaultSize(), c.tamano);

  const QImage imagen = telvio::dibujoVentana(QString::fromLatin1(c.nombre)).toImage();
  ASSERT_EQ(imagen.size(), c.tamano);
  // Something is drawn, and not one flat colour.
  int opacos = 0;
  QSet<QRgb> colores;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb p = imagen.pixel(x, y);
      if (qAlpha(p) == 255) ++opacos;
      colores.insert(p);
    }
  EXPECT_GT(opacos, imagen.width() * imagen.height() / 4);
  EXPECT_GT(colores.size(), 8);
  guardaCaptura(imagen, QString::fromLatin1(c.nombre));
}

INSTANTIATE_TEST_SUITE_P(Ventana, Dibujo,
                         ::testing::Values(CasoDibujo{"Image3", {699, 24}}, CasoDibujo{"Image5", {699, 17}},
                                           CasoDibujo{"Image1", {41, 527}}, CasoDibujo{"Image4", {12, 527}},
                                           CasoDibujo{"Image2", {601, 385}}, CasoDibujo{"Image6", {81, 113}},
                                           CasoDibujo{"regular", {73, 65}}, CasoDibujo{"bien", {73, 65}},
                                           CasoDibujo{"muybien", {73, 65}}, CasoDibujo{"mal", {73, 65}}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Dibujo, UnNombreDesconocidoNoDaDibujo) {
  EXPECT_TRUE(telvio::dibujoVentana(QStringLiteral("Image99")).isNull());
}

// The frame strips share their outer edge where they meet: the left strip's
// top row continues the top strip's bottom row, and so on at each corner.
TEST(Dibujo, LasTirasDelMarcoCasanEnLasEsquinas) {
  const QImage arriba = telvio::dibujoVentana(QStringLiteral("Image3")).toImage();
  const QImage izquierda = telvio::dibujoVentana(QStringLiteral("Image1")).toImage();
  const QImage derecha = telvio::dibujoVentana(QStringLiteral("Image4")).toImage();
  const QImage abajo = telvio::dibujoVentana(QStringLiteral("Image5")).toImage();
  auto parecidos = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
  };
  int distintos = 0;
  for (int x = 0; x < 41; ++x) {
    distintos += !parecidos(arriba.pixel(x, 23), izquierda.pixel(x, 0));
    distintos += !parecidos(abajo.pixel(x, 0), izquierda.pixel(x, 526));
  }
  for (int x = 0; x < 12; ++x) {
    distintos += !parecidos(arriba.pixel(687 + x, 23), derecha.pixel(x, 0));
    distintos += !parecidos(abajo.pixel(687 + x, 0), derecha.pixel(x, 526));
  }
  // A speck of grain may sit on one side of a joint, never a whole stretch.
  EXPECT_LE(distintos, 6);
}

// The lesson's table of analysed words, as the help page shows it: each row's
// word with its parts joined by hyphens, and the cells of the answer columns.
struct FilaLeccion {
  QString palabra;
  QStringList respuestas;
};

std::vector<FilaLeccion> filasLeccion() {
  QFile svg(telvio::rutaDibujo(QStringLiteral("Image2")));
  if (!svg.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&svg);
  std::map<double, FilaLeccion> porAltura;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text")) continue;
    const QString clase = xml.attributes().value(QLatin1String("class")).toString();
    if (clase != QLatin1String("palabra") && clase != QLatin1String("respuesta")) continue;
    const double y = xml.attributes().value(QLatin1String("y")).toDouble();
    const QString texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    if (clase == QLatin1String("palabra"))
      porAltura[y].palabra = texto;
    else
      porAltura[y].respuestas << texto;
  }
  std::vector<FilaLeccion> filas;
  for (auto& [y, fila] : porAltura) filas.push_back(fila);
  return filas;
}

// A pupil who copies a cell of the lesson into its field gets it marked right:
// the cell is a bare term, or the terms of one category joined by one hyphen,
// exactly the word's parts (the correction keeps hyphens and blanks).
TEST(Leccion, CadaCasillaEsLoQueSeTeclea) {
  telvio::iniciaRecursosVentana();
  const std::vector<FilaLeccion> filas = filasLeccion();
  ASSERT_GE(filas.size(), 6u);
  bool dosTerminosEnUnaCategoria = false;
  for (const FilaLeccion& fila : filas) {
    SCOPED_TRACE(fila.palabra.toStdString());
    ASSERT_FALSE(fila.palabra.isEmpty());
    ASSERT_FALSE(fila.respuestas.isEmpty());
    QStringList partes = fila.palabra.split(QLatin1Char('-'));
    QStringList tecleadas;
    for (const QString& r : fila.respuestas) {
      SCOPED_TRACE(r.toStdString());
      EXPECT_FALSE(r.startsWith(QLatin1Char('-')) || r.endsWith(QLatin1Char('-')));
      EXPECT_FALSE(r.contains(QLatin1Char(' ')));
      EXPECT_FALSE(r.contains(QLatin1String("--")));
      const std::string cp = telvio::utf8ACp1252(r.toStdString());
      EXPECT_EQ(telvio::normaliza(cp), cp);
      EXPECT_EQ(r, r.toLower());
      dosTerminosEnUnaCategoria |= r.contains(QLatin1Char('-'));
      tecleadas << r.split(QLatin1Char('-'));
    }
    partes.sort();
    tecleadas.sort();
    EXPECT_EQ(tecleadas.join(QLatin1Char(' ')).toStdString(), partes.join(QLatin1Char(' ')).toStdString())
        << "las casillas no dan las partes de la palabra";
  }
  EXPECT_TRUE(dosTerminosEnUnaCategoria);
}

}  // namespace

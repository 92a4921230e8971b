// telvio_prerrenderiza SVG ANCHOxALTO|propio FONDO FICHERO [rgb32]: draws a picture
// of the program ahead, at build time, exactly as cargaDibujo would draw it at
// start, or as cargaDibujoRgb32 would with "rgb32". FONDO is #AARRGGBB.

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <cstdio>

#include "Dibujo.h"

int main(int argc, char** argv) {
  const bool rgb32 = argc == 6 && QByteArray(argv[5]) == "rgb32";
  if (argc != 5 && !rgb32) {
    std::fprintf(stderr, "uso: telvio_prerrenderiza SVG ANCHOxALTO|propio #AARRGGBB FICHERO [rgb32]\n");
    return 2;
  }
  // Text inside a picture needs the fonts, and so the application.
  QGuiApplication aplicacion(argc, argv);
  QSize tamano;
  const QString medida = QString::fromLocal8Bit(argv[2]);
  if (medida != QLatin1String("propio")) {
    const QStringList partes = medida.split(QLatin1Char('x'));
    if (partes.size() != 2) {
      std::fprintf(stderr, "telvio_prerrenderiza: medida no valida: %s\n", argv[2]);
      return 2;
    }
    tamano = QSize(partes[0].toInt(), partes[1].toInt());
  }
  const QColor fondo = QColor::fromString(QString::fromLatin1(argv[3]));
  QImage dibujo = dibujaSvg(QString::fromLocal8Bit(argv[1]), tamano, fondo);
  if (rgb32) dibujo = enRgb32(dibujo);
  if (dibujo.isNull() || !fondo.isValid()) {
    std::fprintf(stderr, "telvio_prerrenderiza: no se puede dibujar %s\n", argv[1]);
    return 1;
  }
  if (!guardaPrerrenderizado(dibujo, QString::fromLocal8Bit(argv[4]))) {
    std::fprintf(stderr, "telvio_prerrenderiza: no se puede escribir %s\n", argv[4]);
    return 1;
  }
  return 0;
}

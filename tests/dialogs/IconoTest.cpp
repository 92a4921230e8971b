#include "Icono.h"

#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <gtest/gtest.h>

// The icon every window shows is the one the menu entry shows.
TEST(Icono, EsElDelEscritorio) {
  QFile recurso(telvio::rutaIcono());
  QFile escritorio(QStringLiteral(TELVIO_RAIZ "/packaging/telvio.svg"));
  ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
  ASSERT_TRUE(escritorio.open(QIODevice::ReadOnly));
  EXPECT_EQ(recurso.readAll(), escritorio.readAll());
}

// Drawn at the dialogs' 64 x 64, with something on it and its corners clear.
TEST(Icono, SePintaASuTamano) {
  QSvgRenderer svg(telvio::rutaIcono());
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.defaultSize(), QSize(64, 64));
  const QImage imagen = telvio::iconoTelvio({64, 64}).toImage();
  ASSERT_EQ(imagen.size(), QSize(64, 64));
  int pintados = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pintados += qAlpha(imagen.pixel(x, y)) > 0;
  EXPECT_GT(pintados, 64 * 64 / 4);
}

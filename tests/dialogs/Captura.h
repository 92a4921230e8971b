#pragma once
// Saves a picture of a widget or image into $TELVIO_CAPTURAS when that is set,
// so the dialogs and pictures can be looked at after a test run.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

inline void guardaCaptura(const QImage& imagen, const QString& nombre) {
  const QString carpeta = qEnvironmentVariable("TELVIO_CAPTURAS");
  if (carpeta.isEmpty()) return;
  QDir().mkpath(carpeta);
  imagen.save(QDir(carpeta).filePath(nombre + QStringLiteral(".png")));
}

inline void guardaCaptura(QWidget& ventana, const QString& nombre) {
  guardaCaptura(ventana.grab().toImage(), nombre);
}

#include "Dibujo.h"

#include "Lienzo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QResource>

#include <cstring>

namespace {

constexpr QImage::Format kTransparente = QImage::Format_ARGB32_Premultiplied;

// A picture drawn ahead is stored as its raw pixels after a small header
// (width, height, QImage format, 32-bit each): reading it back is one copy,
// with no decoding, and premultiplied pixels come back exactly.
struct Cabecera {
  quint32 ancho, alto, formato;
};

QImage enFormatoDeFondo(QImage imagen, const QColor& fondo) {
  if (imagen.isNull()) return imagen;
  return fondo.alpha() == 255 ? imagen.convertToFormat(QImage::Format_RGB32)
                              : imagen.convertToFormat(kTransparente);
}

// The header and pixels of a picture drawn ahead, checked; null when the
// bytes are not one.
QImage imagenDeBytes(const uchar* datos, qsizetype tamano, bool sinCopia) {
  Cabecera c{};
  if (datos == nullptr || tamano < qsizetype(sizeof c)) return {};
  std::memcpy(&c, datos, sizeof c);
  const qsizetype bytes = qsizetype(c.ancho) * c.alto * 4;
  if (tamano != qsizetype(sizeof c) + bytes ||
      (c.formato != QImage::Format_RGB32 && c.formato != kTransparente))
    return {};
  const uchar* pixeles = datos + sizeof c;
  // Compiled-in pixels that are stored as they are and aligned for 32-bit
  // access are painted from where they lie: no copy, no memory written.
  if (sinCopia && reinterpret_cast<quintptr>(pixeles) % alignof(quint32) == 0)
    return QImage(pixeles, int(c.ancho), int(c.alto), int(c.ancho) * 4, QImage::Format(c.formato));
  QImage imagen(int(c.ancho), int(c.alto), QImage::Format(c.formato));
  if (imagen.isNull()) return {};
  for (int y = 0; y < imagen.height(); ++y)
    std::memcpy(imagen.scanLine(y), pixeles + qsizetype(y) * c.ancho * 4, c.ancho * 4);
  return imagen;
}

QImage leePrerrenderizado(const QString& ruta) {
  // The build stores these resources uncompressed; any other is read whole.
  const QResource recurso(ruta);
  if (recurso.isValid() && recurso.compressionAlgorithm() == QResource::NoCompression)
    return imagenDeBytes(recurso.data(), recurso.size(), true);
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray datos = f.readAll();
  return imagenDeBytes(reinterpret_cast<const uchar*>(datos.constData()), datos.size(), false);
}

}  // namespace

QImage leeFormatoPropio(const QString& ruta, const char* formato) {
  // Guessing the format, even with the right one named, would load every image plugin.
  QImageReader lector(ruta, formato);
  lector.setAutoDetectImageFormat(false);
  return lector.read();
}

QString rutaPrerrenderizada(const QString& recursoSvg, QSize tamano, const QColor& fondo, bool rgb32) {
  const QString medida = tamano.isEmpty() ? QStringLiteral("propio")
                                          : QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height());
  return QStringLiteral(":/prerrender/%1_%2_%3%4.pix")
      .arg(QFileInfo(recursoSvg).completeBaseName(), medida,
           QString::number(fondo.rgba(), 16).rightJustified(8, QLatin1Char('0')),
           rgb32 ? QStringLiteral("_rgb32") : QString());
}

QImage dibujaSvg(const QString& recursoSvg, QSize tamano, const QColor& fondo) {
  QImageReader lector(recursoSvg, "svg");
  if (!tamano.isEmpty()) lector.setScaledSize(tamano);
  lector.setBackgroundColor(fondo);
  return enFormatoDeFondo(lector.read(), fondo);
}

bool guardaPrerrenderizado(const QImage& dibujo, const QString& ruta) {
  if (dibujo.format() != QImage::Format_RGB32 && dibujo.format() != kTransparente) return false;
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const Cabecera c{quint32(dibujo.width()), quint32(dibujo.height()), quint32(dibujo.format())};
  bool bien = f.write(reinterpret_cast<const char*>(&c), sizeof c) == qint64(sizeof c);
  for (int y = 0; bien && y < dibujo.height(); ++y)
    bien = f.write(reinterpret_cast<const char*>(dibujo.constScanLine(y)), dibujo.width() * 4) ==
           qint64(dibujo.width()) * 4;
  return bien && f.flush();
}

QImage cargaDibujo(const QString& recursoSvg, QSize tamano, const QColor& fondo) {
  const QString previo = rutaPrerrenderizada(recursoSvg, tamano, fondo);
  if (QImage dibujo = leePrerrenderizado(previo); !dibujo.isNull())
    return enFormatoDeFondo(std::move(dibujo), fondo);
  return dibujaSvg(recursoSvg, tamano, fondo);
}

QImage enRgb32(const QImage& imagen) {
  if (imagen.isNull() || imagen.format() == QImage::Format_RGB32) return imagen;
  return imagen.convertToFormat(QImage::Format_RGB32);
}

QImage cargaDibujoRgb32(const QString& recursoSvg, QSize tamano) {
  const QString previo = rutaPrerrenderizada(recursoSvg, tamano, Qt::transparent, true);
  if (QImage dibujo = leePrerrenderizado(previo); dibujo.format() == QImage::Format_RGB32) return dibujo;
  return enRgb32(cargaDibujo(recursoSvg, tamano, Qt::transparent));
}

QImage svgEnEscala(const QString& recursoSvg, QSize logico, qreal escala, const QColor& fondo) {
  const QImage lienzo = Lienzo::imagenLogica(logico, escala);
  if (lienzo.isNull()) return QImage();
  QImage dibujo = dibujaSvg(recursoSvg, lienzo.size(), fondo);
  if (!dibujo.isNull()) dibujo.setDevicePixelRatio(lienzo.devicePixelRatio());
  return dibujo;
}

#include "Dibujo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A premultiplied picture is stored as its raw bytes: PNG knows only straight
// alpha, and a conversion there and back could move a half-transparent pixel.
constexpr QImage::Format kGuardado = QImage::Format_ARGB32;
constexpr QImage::Format kTransparente = QImage::Format_ARGB32_Premultiplied;

QImage enFormatoDeFondo(QImage imagen, const QColor& fondo)
{
    if (imagen.isNull())
        return imagen;
    return fondo.alpha() == 255 ? imagen.convertToFormat(QImage::Format_RGB32)
                                : imagen.convertToFormat(kTransparente);
}

} // namespace

QImage leeFormatoPropio(const QString& ruta, const char* formato)
{
    // Guessing the format, even with the right one named, would load every image plugin.
    QImageReader lector(ruta, formato);
    lector.setAutoDetectImageFormat(false);
    return lector.read();
}

QString rutaPrerrenderizada(const QString& recursoSvg, QSize tamano, const QColor& fondo)
{
    const QString medida = tamano.isEmpty()
        ? QStringLiteral("propio")
        : QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height());
    return QStringLiteral(":/prerrender/%1_%2_%3.png")
        .arg(QFileInfo(recursoSvg).completeBaseName(), medida,
             QString::number(fondo.rgba(), 16).rightJustified(8, QLatin1Char('0')));
}

QImage dibujaSvg(const QString& recursoSvg, QSize tamano, const QColor& fondo)
{
    QImageReader lector(recursoSvg, "svg");
    if (!tamano.isEmpty())
        lector.setScaledSize(tamano);
    lector.setBackgroundColor(fondo);
    return enFormatoDeFondo(lector.read(), fondo);
}

bool guardaPrerrenderizado(const QImage& dibujo, const QString& rutaPng)
{
    QImage crudo = dibujo;
    if (crudo.format() == kTransparente)
        crudo.reinterpretAsFormat(kGuardado);
    return crudo.save(rutaPng, "PNG");
}

QImage cargaDibujo(const QString& recursoSvg, QSize tamano, const QColor& fondo)
{
    const QString previo = rutaPrerrenderizada(recursoSvg, tamano, fondo);
    if (QFile::exists(previo)) {
        QImage leido = leeFormatoPropio(previo, "png");
        if (leido.format() == kGuardado)
            leido.reinterpretAsFormat(kTransparente);
        return enFormatoDeFondo(leido, fondo);
    }
    return dibujaSvg(recursoSvg, tamano, fondo);
}

#pragma once
// The program's pictures, whose source is SVG, as the bitmaps the controls paint.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The SVG picture `recursoSvg` (a file or a resource path such as
// ":/controles/glifo_correo.svg") drawn at `tamano` (its own size when empty)
// over `fondo`: an opaque colour gives an RGB32 image, a transparent one an
// ARGB32_Premultiplied image. Null when there is no such picture.
//
// The pictures the window paints at scale 1 are drawn ahead, at build time and
// by dibujaSvg, into files of raw pixels compiled in under ":/prerrender" (see
// rutaPrerrenderizada), uncompressed; such a picture is painted from those bytes
// where they lie in the program, pixel for pixel as drawn, so starting the
// program parses no SVG and decodes no image. Any other picture is drawn from
// its SVG when asked, through Qt's SVG image plugin, which is loaded only then.
QImage cargaDibujo(const QString& recursoSvg, QSize tamano, const QColor& fondo);

// The picture cargaDibujo gives over a transparent background, as RGB32: each
// pixel's premultiplied colour with its alpha dropped, which is what
// QImage::convertToFormat makes of it. Such pictures that the window paints are
// converted at build time too (the "rgb32" ones), so no conversion runs at start.
QImage cargaDibujoRgb32(const QString& recursoSvg, QSize tamano);

// `imagen` as RGB32, converted by QImage when it is in another format.
QImage enRgb32(const QImage& imagen);

// The drawing itself, from the SVG, always.
QImage dibujaSvg(const QString& recursoSvg, QSize tamano, const QColor& fondo);

// The SVG picture of `logico` logical pixels for a screen of pixel ratio
// `escala`: drawn at the device size, carrying that ratio.
QImage svgEnEscala(const QString& recursoSvg, QSize logico, qreal escala, const QColor& fondo);

// The resource path under which the build puts the picture drawn ahead for
// these arguments, e.g. ":/prerrender/glifo_correo_36x18_ffffffff.pix", or
// with "_rgb32" before ".pix" for cargaDibujoRgb32's.
QString rutaPrerrenderizada(const QString& recursoSvg, QSize tamano, const QColor& fondo, bool rgb32 = false);

// A bitmap in one of Qt's own formats ("png", "xpm"), read without loading any
// image plugin. Null when it cannot be read.
QImage leeFormatoPropio(const QString& ruta, const char* formato);

// Writes a picture drawn by dibujaSvg where cargaDibujo reads it back (the build tool's half).
bool guardaPrerrenderizado(const QImage& dibujo, const QString& ruta);

/*
 * Sizes marked labels from their text. The preparation pass stores the designed geometry and font
 * of each growing label as dynamic properties, and later adjustments start again from those stored
 * values, so a short text written after a long one brings back the designed place and size.
 */
#include "EtiquetasCrecientes.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace telvio {

namespace {

const char* const kAjusta = "telvio_ajusta";
const char* const kCrece = "telvio_crece";
const char* const kLugar = "telvio_lugar";
const char* const kLetraDeDiseno = "telvio_letra";
constexpr int kMargenPagina = 4;
constexpr int kLetraMasPequenaPx = 9;

void creceConSuTexto(QLabel* l) {
  const QRect lugar = l->property(kLugar).toRect();
  QFont letra = l->property(kLetraDeDiseno).value<QFont>();
  const int anchoPagina = std::max(l->parentWidget()->width(), lugar.right() + 1 + kMargenPagina);
  const int anchoMaximo = anchoPagina - 2 * kMargenPagina;
  const auto anchoDe = [&](const QFont& f) {
    return QFontMetrics(f).horizontalAdvance(l->text()) + 2 * l->margin() + 2;
  };
  // The loop stops at the smallest size even if the text is still too wide. A font set in points
  // reports a pixelSize of -1 and is not shrunk at all.
  while (anchoDe(letra) > anchoMaximo && letra.pixelSize() > kLetraMasPequenaPx)
    letra.setPixelSize(letra.pixelSize() - 1);
  l->setFont(letra);
  const int ancho = std::min(std::max(anchoDe(letra), lugar.width()), anchoMaximo);
  int x = lugar.x();
  if (l->alignment() & Qt::AlignHCenter)
    x = lugar.x() + (lugar.width() - ancho) / 2;
  else if (l->alignment() & Qt::AlignRight)
    x = lugar.x() + lugar.width() - ancho;
  // The width was capped at the page less 8 pixels, so the upper bound cannot fall below
  // kMargenPagina, as std::clamp requires.
  x = std::clamp(x, kMargenPagina, anchoPagina - kMargenPagina - ancho);
  l->setGeometry(x, lugar.y(), ancho, lugar.height());
  // Over the frames it may now reach.
  if (ancho > lugar.width()) l->raise();
}

}  // namespace

void preparaEtiquetas(QWidget& raiz) {
  for (QLabel* l : raiz.findChildren<QLabel*>()) {
    if (l->property(kCrece).toBool()) {
      l->setProperty(kLugar, l->geometry());
      l->setProperty(kLetraDeDiseno, l->font());
    } else if (l->property(kAjusta).toBool()) {
      ajustaEtiqueta(l);
    }
  }
}

void ajustaEtiqueta(QLabel* l) {
  if (l->property(kLugar).isValid()) return creceConSuTexto(l);
  if (!l->property(kAjusta).toBool()) return;
  const int derecha = l->x() + l->width();
  l->adjustSize();
  if (l->alignment() & Qt::AlignRight) l->move(derecha - l->width(), l->y());
}

}  // namespace telvio

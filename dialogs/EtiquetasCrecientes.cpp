/*
 * Fits marked labels to their texts. preparaEtiquetas stores the design geometry and font of each
 * growing label as dynamic properties, and must run before ajustaEtiqueta can grow one. Later
 * fittings start from those stored values, not from the current geometry, so changes do not add up
 * and a shorter text gets its design font back. A shadow is redirected to the label it shadows,
 * which then places itself and its shadows together.
 */
#include "EtiquetasCrecientes.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <climits>
#include <vector>

namespace telvio {

namespace {

const char* const kAjusta = "telvio_ajusta";
const char* const kCrece = "telvio_crece";
const char* const kSombraDe = "telvio_sombra_de";
const char* const kDesdeX = "telvio_desde_x";
const char* const kLugar = "telvio_lugar";
const char* const kLetraDeDiseno = "telvio_letra";
constexpr int kMargenPagina = 4;
constexpr int kLetraMasPequenaPx = 9;

QLabel* hermana(QLabel* l, const QString& nombre) {
  return l->parentWidget()->findChild<QLabel*>(nombre, Qt::FindDirectChildrenOnly);
}

// The growing labels that shadow `l`.
std::vector<QLabel*> sombrasDe(QLabel* l) {
  std::vector<QLabel*> sombras;
  // Only siblings with a recorded place count, because the offset is computed from it.
  for (QLabel* s : l->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (s != l && s->property(kLugar).isValid() && s->property(kSombraDe).toString() == l->objectName())
      sombras.push_back(s);
  return sombras;
}

// Its lines, as the label breaks them, fit its place.
bool caben(const QLabel* l, const QFont& letra, const QRect& lugar) {
  const int margen = 2 * l->margin();
  // The height is left practically unlimited so that boundingRect reports what the wrapped text
  // needs, which is then compared with the place.
  const QRect libre(0, 0, lugar.width() - margen, INT_MAX / 2);
  const QRect ocupa = QFontMetrics(letra).boundingRect(libre, Qt::TextWordWrap | l->alignment(), l->text());
  return ocupa.width() <= libre.width() && ocupa.height() <= lugar.height() - margen;
}

void envuelveEnSuLugar(QLabel* l, const QRect& lugar, QFont letra) {
  // A font sized in points reports a pixel size of -1, so only fonts set in pixels shrink here.
  while (!caben(l, letra, lugar) && letra.pixelSize() > kLetraMasPequenaPx)
    letra.setPixelSize(letra.pixelSize() - 1);
  l->setFont(letra);
  l->setGeometry(lugar);
}

void creceConSuTexto(QLabel* l) {
  const QRect lugar = l->property(kLugar).toRect();
  QFont letra = l->property(kLetraDeDiseno).value<QFont>();
  if (l->wordWrap()) return envuelveEnSuLugar(l, lugar, letra);

  // The shadows go along, so the room left is the label's and theirs.
  const std::vector<QLabel*> sombras = sombrasDe(l);
  int desvioIzquierda = 0, desvioDerecha = 0;
  for (QLabel* s : sombras) {
    const int dx = s->property(kLugar).toRect().x() - lugar.x();
    desvioIzquierda = std::min(desvioIzquierda, dx);
    desvioDerecha = std::max(desvioDerecha, dx);
  }
  const int anchoPagina = std::max(l->parentWidget()->width(), lugar.right() + 1 + kMargenPagina);
  const QVariant desde = l->property(kDesdeX);
  const int izquierda = desde.isValid() ? std::min(desde.toInt(), lugar.x()) : kMargenPagina;
  // With a 400-pixel page, no telvio_desde_x and a shadow 2 pixels to the right, this gives 400 -
  // 4 - 4 - 2 = 390.
  const int anchoMaximo = anchoPagina - kMargenPagina - izquierda - (desvioDerecha - desvioIzquierda);
  const auto anchoDe = [&](const QFont& f) {
    return QFontMetrics(f).horizontalAdvance(l->text()) + 2 * l->margin() + 2;
  };
  while (anchoDe(letra) > anchoMaximo && letra.pixelSize() > kLetraMasPequenaPx)
    letra.setPixelSize(letra.pixelSize() - 1);
  l->setFont(letra);
  const int ancho = std::min(std::max(anchoDe(letra), lugar.width()), anchoMaximo);
  const int alto = std::max(lugar.height(), QFontMetrics(letra).height() + 2 * l->margin());
  int x = lugar.x();
  if (l->alignment() & Qt::AlignHCenter)
    x = lugar.x() + (lugar.width() - ancho) / 2;
  else if (l->alignment() & Qt::AlignRight)
    x = lugar.x() + lugar.width() - ancho;
  // The cap on ancho keeps these bounds in order, as std::clamp requires: in the same example they
  // are 4 and 394 - ancho, and ancho is at most 390.
  x = std::clamp(x, izquierda - desvioIzquierda, anchoPagina - kMargenPagina - ancho - desvioDerecha);
  l->setGeometry(x, lugar.y(), ancho, alto);
  for (QLabel* s : sombras) {
    s->setFont(letra);
    s->setGeometry(l->geometry().translated(s->property(kLugar).toRect().topLeft() - lugar.topLeft()));
  }
  // Over the frames it may now reach, each shadow under its label.
  if (ancho > lugar.width()) {
    for (QLabel* s : sombras) s->raise();
    l->raise();
  }
}

}  // namespace

void preparaEtiquetas(QWidget& raiz) {
  for (QLabel* l : raiz.findChildren<QLabel*>()) {
    // Growing labels are only recorded here, not fitted; one that carries both marks is treated as
    // growing.
    if (l->property(kCrece).toBool()) {
      l->setProperty(kLugar, l->geometry());
      l->setProperty(kLetraDeDiseno, l->font());
    } else if (l->property(kAjusta).toBool()) {
      ajustaEtiqueta(l);
    }
  }
}

void ajustaEtiqueta(QLabel* l) {
  if (l->property(kLugar).isValid()) {
    // A shadow is placed with the label it shadows.
    if (const QVariant de = l->property(kSombraDe); de.isValid()) {
      // If the named label is not a sibling or has no recorded place, the shadow is fitted on its
      // own.
      if (QLabel* original = hermana(l, de.toString()); original && original->property(kLugar).isValid())
        return creceConSuTexto(original);
    }
    return creceConSuTexto(l);
  }
  if (!l->property(kAjusta).toBool()) return;
  const int derecha = l->x() + l->width();
  l->adjustSize();
  // A label at x 100 that shrinks from 50 to 30 pixels wide moves to 120, so its right edge stays
  // at 150.
  if (l->alignment() & Qt::AlignRight) l->move(derecha - l->width(), l->y());
}

}  // namespace telvio

#pragma once
// Labels that follow their text. A form marks them with a property:
// `telvio_ajusta` labels size themselves to their caption, as classic
// auto-size labels do (a right-aligned one keeps its right edge);
// `telvio_crece` labels keep their place in the form as long as the text the
// program writes fits, grow from it keeping their alignment, stay within their
// page, and write a text wider than the page smaller. A word-wrapped growing
// label keeps its place and writes its lines smaller until they fit it. A
// growing label with `telvio_sombra_de` set to another's name is that one's
// shadow: same font and size, always the design's few pixels away from it.
// `telvio_desde_x` keeps a growing label right of that x, clear of the
// controls at its left.

class QLabel;
class QWidget;

namespace telvio {

// Sizes the marked labels under `raiz` to their captions and records the
// place and font of the growing ones. Called once the form's fonts are set.
void preparaEtiquetas(QWidget& raiz);

// After the label's text changed.
void ajustaEtiqueta(QLabel* etiqueta);

}  // namespace telvio

#pragma once
// Labels that follow their text. A form marks them with a property:
// `telvio_ajusta` labels size themselves to their caption, as classic
// auto-size labels do (a right-aligned one keeps its right edge);
// `telvio_crece` labels keep their place in the form as long as the text the
// program writes fits, grow from it keeping their alignment, stay within their
// page, and write a text wider than the page smaller.

class QLabel;
class QWidget;

namespace telvio {

// Sizes the marked labels under `raiz` to their captions and records the
// place and font of the growing ones. Called once the form's fonts are set.
void preparaEtiquetas(QWidget& raiz);

// After the label's text changed.
void ajustaEtiqueta(QLabel* etiqueta);

}  // namespace telvio

#pragma once
// The look of the main window's forms: fonts, colours and the settings of the
// self-drawn controls, applied to each form once it is built. Places, sizes
// and captions are the forms' own (UnitTelvio.ui, PaginaAyuda.ui,
// PaginaAnalisis.ui).

namespace Ui {
class PagesDlg;
class PaginaAyuda;
class PaginaAnalisis;
}  // namespace Ui

class QWidget;

namespace telvio::aspecto {

// The window, its toolbar and frame, and the "Palabras" page.
void aspectoVentana(QWidget& ventana, Ui::PagesDlg& ui);
void aspectoPaginaAyuda(Ui::PaginaAyuda& ui);
void aspectoPaginaAnalisis(Ui::PaginaAnalisis& ui);

}  // namespace telvio::aspecto

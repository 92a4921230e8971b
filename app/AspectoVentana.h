#pragma once
// The look of the main window's forms: fonts, colours and the settings of the
// self-drawn controls, applied to each form once it is built. Places, sizes
// and captions are the forms' own (UnitTelvio.ui, PaginaAyuda.ui,
// PaginaAnalisis.ui), except the school's names.

namespace Ui {
class PagesDlg;
class PaginaAyuda;
class PaginaAnalisis;
}  // namespace Ui

class QWidget;

namespace telvio {
struct Centro;
}

namespace telvio::aspecto {

// The window, its toolbar and frame, and the "Palabras" page.
void aspectoVentana(QWidget& ventana, Ui::PagesDlg& ui);
void aspectoPaginaAyuda(Ui::PaginaAyuda& ui);
void aspectoPaginaAnalisis(Ui::PaginaAnalisis& ui);

// The school's names in the window's captions ("Drelmont" above the pages;
// "Kestova" and "Curso 2008/2009" on the analysis page), in the forms' fonts,
// colours and places, grown to fit.
void rotulosCentro(Ui::PagesDlg& ui, const Centro& centro);
void rotulosCentro(Ui::PaginaAnalisis& ui, const Centro& centro);

}  // namespace telvio::aspecto

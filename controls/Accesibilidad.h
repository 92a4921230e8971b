#pragma once

// What the self-drawn controls tell the accessibility layer (and through it
// the desktop's screen readers):
//
//   TSelPanel     a list; its rows are list items named by their texts, the
//                 highlighted row is the current (selected, and focused while
//                 the panel holds the focus) item, and pressing an item chooses
//                 it as a click does
//   TJCheck       a check box named by its caption (its accessible name when it
//                 has none), checked or not
//   TRoundButton  a push button named by its caption without "&" and the blanks
//                 around it, with its Alt accelerator as the press action's key
//   TJLabel       a label with its caption
//   TLCDControl   a meter (the progress bar role) whose value is its `Number`,
//                 from 0 to `NumberMax`
//
// Every control's constructor installs the factory; calling it again does nothing.
void instalaAccesibilidad();

class TSelPanel;
class TJCheck;
class TLCDControl;

// Notifications the controls send when what a screen reader shows changes.
void avisaResalteMovido(TSelPanel* panel, int fila);
void avisaFilasCambiadas(TSelPanel* panel);
void avisaEstadoCambiado(TJCheck* casilla);
void avisaValorCambiado(TLCDControl* indicador, int valor);

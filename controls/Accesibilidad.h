#pragma once

// The accessibility factory of the self-drawn controls: it hands the desktop's
// screen readers each control's interface (beside the control, in
// <unit>Accesible.h). A program that shows the controls installs it once,
// before its first window; calling it again does nothing. The controls raise
// their own accessibility events and do not depend on it.
//
// A TJLabel needs no interface of its own: it is a QLabel, and the toolkit's
// label interface already reads its caption as a label's text.
void instalaAccesibilidad();

#pragma once
// What every program with windows checks before it starts the toolkit: that
// there is a display to open them on. Without one the toolkit aborts with a
// message in English; the programs end instead with a sentence in Spanish.
// No Qt: this runs before any QApplication exists.

namespace telvio {

// The status a graphical program ends with when it has no display.
inline constexpr int kSinPantalla = 2;

// Whether the toolkit will find a display, judged as it picks its platform:
// `-platform NAME` on the command line or QT_QPA_PLATFORM (a list separated by
// ';', tried in order), else X11 or Wayland; X11 needs DISPLAY, Wayland
// WAYLAND_DISPLAY, and the platforms without a window system (offscreen,
// minimal, eglfs, linuxfb, vnc) need nothing.
bool hayPantalla(int argc, char** argv);

// True when there is a display; otherwise tells so on the error output, as
// `programa`, with `alternativa` (what can be done without one, may be null)
// after it, and returns false.
bool compruebaPantalla(const char* programa, int argc, char** argv, const char* alternativa = nullptr);

}  // namespace telvio

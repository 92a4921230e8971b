// telvio-editor: the teacher's word-file editor.
//   telvio-editor [FICHERO]

#include <QApplication>
#include <cstdio>

#include "EditorPalabras.h"
#include "Ordenes.h"
#include "Pantalla.h"
#include "TextosEspanoles.h"

namespace {

constexpr const char* kUso =
    "Uso: telvio-editor [FICHERO]\n"
    "  Abre el editor de lecciones de Telvio: las palabras de un fichero de palabras en una\n"
    "  tabla, comprobadas mientras se escriben y guardadas tal como las lee el programa de\n"
    "  los alumnos. Con FICHERO, el editor empieza con ese fichero; sin él, con una lección\n"
    "  vacía.\n"
    "  -h, --help  muestra esta ayuda y termina\n";

}  // namespace

// Ends with 0 after showing the help, kSinPantalla when the display check fails, 2 for a wrong
// command line, and otherwise with the result of the event loop.
int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it needs no display.
  if (telvio::pideUso(argc, argv)) {
    std::fputs(kUso, stdout);
    return 0;
  }
  // Must come before QApplication is built: Qt ends the process by itself when it cannot reach a
  // display, leaving no chance to return this status.
  if (!telvio::compruebaPantalla("telvio-editor", argc, argv)) return telvio::kSinPantalla;
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Telvio: editor de lecciones"));
  QApplication::setDesktopFileName(QStringLiteral("telvio-editor"));
  telvio::instalaTextosEspanoles(aplicacion);

  // The toolkit has taken its own options out.
  const telvio::LineaOrdenes linea = telvio::leeLineaOrdenes(QApplication::arguments().mid(1));
  if (linea.accion == telvio::LineaOrdenes::Accion::Error) {
    // Errors go to stderr and requested help to stdout. The message is converted to the system's
    // encoding for the terminal.
    std::fprintf(stderr, "telvio-editor: %s\n%s", linea.error.toLocal8Bit().constData(), kUso);
    return 2;
  }
  EditorPalabras editor;
  if (!linea.fichero.isEmpty()) editor.abre(linea.fichero);
  editor.show();
  return aplicacion.exec();
}

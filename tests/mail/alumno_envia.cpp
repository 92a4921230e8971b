// One pupil at one computer pressing "Enviar correo", as a program of its own:
// the engine, a window, and the mail module loaded as the program loads it,
// with the settings from the INI files ($XDG_CONFIG_HOME, then the system's).
// Many of these at once are a whole class at the bell.
//
//   alumno_envia MODULO NOMBRE
//
// Exits 0 once the results are sent; otherwise prints the error the pupil
// would read (UTF-8) and exits 1.
#include <QApplication>
#include <QPluginLoader>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "FabricaCorreo.h"
#include "Motor.h"
#include "Texto.h"
#include "VentanaMinima.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "uso: alumno_envia MODULO NOMBRE\n");
    return 2;
  }
  QPluginLoader modulo(QString::fromLocal8Bit(argv[1]));
  auto* fabrica = qobject_cast<FabricaCorreo*>(modulo.instance());
  if (!fabrica) {
    std::fprintf(stderr, "%s\n", qPrintable(modulo.errorString()));
    return 2;
  }
  QWidget ventanaQt;
  telvio::prueba::VentanaMinima ventana;
  std::unique_ptr<telvio::ClienteCorreo> correo(fabrica->creaCorreo(&ventanaQt));
  {
    // No word file: every word counts as corrected, and a name is all the
    // results mail needs.
    telvio::Motor motor(ventana, correo.get(), "/tmp");
    motor.BitBtn1Click(telvio::utf8ACp1252(argv[2]),
                       "6\xBA"
                       "B");
    motor.CorreoClick();
    if (motor.estado().ResultadosEnviados) return 0;
  }
  std::fprintf(stderr, "%s\n",
               ventana.errores.empty() ? "<sin error>" : telvio::cp1252AUtf8(ventana.errores.back()).c_str());
  return 1;
}

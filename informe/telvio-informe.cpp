// telvio-informe: the class report from the results mails.
//   telvio-informe [--nota N] [--umbral U] [--orden O] ORIGEN CARPETA
//       reads an mbox file, a Maildir folder or .eml files (or the [buzon]
//       mailbox when ORIGEN is --buzon) and writes the report into CARPETA.
#include <QApplication>
#include <QCommandLineParser>
#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "AjustesInforme.h"
#include "CacheBuzon.h"
#include "EscribeInforme.h"
#include "FuenteCorreos.h"
#include "Informe.h"
#include "InformeEscritorio.h"
#include "Ordenes.h"
#include "Pantalla.h"

namespace {

constexpr const char* kUso =
    "Uso: telvio-informe [--nota ultima|mejor|primera|media] [--umbral N] [--orden apellido|nombre]\n"
    "                    ORIGEN CARPETA\n"
    "  Lee los correos de resultados de Telvio y escribe el informe de la clase en CARPETA\n"
    "  (un informe.html, un informe.csv y un informe.xlsx por fichero de palabras, y un\n"
    "  index.html que los enlaza y nombra los correos que no se pudieron leer).\n"
    "  ORIGEN es un archivo mbox, una carpeta Maildir, un archivo .eml o una carpeta con\n"
    "  archivos .eml; con --buzon, el buzón IMAP de la sección [buzon] de su propio archivo\n"
    "  de ajustes, ~/.config/telvio/telvio.ini, que solo usted debe poder leer (chmod 600).\n"
    "  --nota    qué envío de cada alumno muestra la tabla: el último (por omisión), el mejor,\n"
    "            el primero o la media de todos\n"
    "  --umbral  marca a quien queda por debajo de este porcentaje de aciertos (50)\n"
    "  --orden   los alumnos por apellido (por omisión) o por nombre\n"
    "  Sin estas opciones valen Nota=, Umbral= y Orden= de la sección [informe] de ese archivo.\n"
    "Sin argumentos, le pregunta si leer ese buzón o correos guardados en archivos, escribe el\n"
    "informe en su carpeta de documentos y lo abre.\n";

// The options of the report given on the command line, over the teacher's
// [informe] settings. Throws std::runtime_error on a bad value.
telvio::OpcionesInforme leeOpciones(const QCommandLineParser& analizador,
                                    const std::vector<std::pair<QCommandLineOption, const char*>>& opciones) {
  telvio::OpcionesInforme o = telvio::leeAjustesInforme();
  for (const auto& [opcion, clave] : opciones)
    for (const QString& valor : analizador.values(opcion))
      telvio::aplicaAjusteInforme(o, clave, valor.toStdString(),
                                  "La opción --" + opcion.names().front().toStdString());
  return o;
}

void resumen(const telvio::Informe& informe, const std::string& indice) {
  std::printf("%s\n", telvio::resumenLectura(informe).c_str());
  for (const auto& d : informe.defectuosos())
    std::fprintf(stderr, "No se pudo leer el correo «%s»%s: %s.\n", d.asunto.c_str(),
                 telvio::senasCorreo(d).c_str(), d.motivo.c_str());
  std::printf("Informe: %s\n", indice.c_str());
}

// From the desktop entry: the [buzon] mailbox or saved mails, a progress
// window, the browser. The desktop file name lets the desktop show the menu
// entry's icon for these windows too.
int desdeEscritorio(int argc, char** argv) {
  if (!telvio::compruebaPantalla("telvio-informe", argc, argv,
                                 "Sin pantalla, el informe se escribe con «telvio-informe ORIGEN CARPETA» "
                                 "(véase telvio-informe --help)."))
    return telvio::kSinPantalla;
  QApplication app(argc, argv);
  QApplication::setApplicationName("telvio-informe");
  QApplication::setApplicationDisplayName("Informe de la clase");
  QApplication::setDesktopFileName("telvio-informe");
  return telvio::informeEscritorio(app);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return desdeEscritorio(argc, argv);
  QCommandLineParser analizador;
  const QCommandLineOption ayuda = telvio::opcionAyuda();
  const QCommandLineOption buzon(QStringLiteral("buzon"));
  const std::vector<std::pair<QCommandLineOption, const char*>> opciones = {
      {QCommandLineOption(QStringLiteral("nota"), {}, QStringLiteral("NOTA")), "Nota"},
      {QCommandLineOption(QStringLiteral("umbral"), {}, QStringLiteral("N")), "Umbral"},
      {QCommandLineOption(QStringLiteral("orden"), {}, QStringLiteral("ORDEN")), "Orden"}};
  QList<QCommandLineOption> todas = {ayuda, buzon};
  for (const auto& o : opciones) todas << o.first;
  const telvio::FalloOrden fallo = telvio::lee(analizador, todas, telvio::argumentos(argc, argv));
  if (analizador.isSet(ayuda)) {
    std::fputs(kUso, stdout);
    return 0;
  }
  telvio::OpcionesInforme ajustes;
  try {
    ajustes = leeOpciones(analizador, opciones);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (fallo.tipo == telvio::FalloOrden::Tipo::FaltaValor) {
    std::fprintf(
        stderr, "Falta el valor de --%s.\n",
        fallo.opcion.mid(fallo.opcion.startsWith(QLatin1String("--")) ? 2 : 1).toLocal8Bit().constData());
    return 2;
  }
  const bool delBuzon = analizador.isSet(buzon);
  const std::vector<std::string> args = telvio::posicionalesEnBytes(analizador, argc, argv);
  if (fallo || args.size() != (delBuzon ? 1u : 2u)) {
    std::fputs(kUso, stderr);
    return 2;
  }
  try {
    telvio::Informe informe;
    std::unique_ptr<telvio::FuenteCorreos> fuente;
    if (delBuzon) {
      // As the desktop opens it: the errors of its settings, which share the
      // pupils' mail's (Windows-1252), come out in UTF-8 like all the others.
      static const std::atomic<bool> sinCancelar{false};
      fuente = telvio::abreBuzonAjustes(sinCancelar);
    } else {
      fuente = telvio::abreFuenteLocal(args[0]);
    }
    telvio::leeFuente(*fuente, informe);
    resumen(informe, telvio::escribeInforme(informe, args.back(), ajustes, telvio::carpetaCacheUsuario()));
    return 0;
  } catch (const std::exception& e) {  // UTF-8
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// telvio-informe: the class report from the results mails.
//   telvio-informe ORIGEN CARPETA   reads an mbox file, a Maildir folder or .eml
//                                   files (or the [buzon] mailbox when ORIGEN is
//                                   --buzon) and writes the report into CARPETA.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "AjustesCorreo.h"
#include "BuzonImap.h"
#include "ClienteCorreo.h"
#include "EscribeInforme.h"
#include "FuenteCorreos.h"
#include "Informe.h"
#include "InformeEscritorio.h"
#include "Texto.h"

namespace {

constexpr const char* kBuzon = "--buzon";

constexpr const char* kUso =
    "Uso: telvio-informe ORIGEN CARPETA\n"
    "  Lee los correos de resultados de Telvio y escribe el informe de la clase en CARPETA\n"
    "  (un informe.html y un informe.csv por fichero de palabras, y un index.html).\n"
    "  ORIGEN es un archivo mbox, una carpeta Maildir, un archivo .eml o una carpeta con\n"
    "  archivos .eml; con --buzon, el buzón IMAP de la sección [buzon] de su propio archivo\n"
    "  de ajustes, ~/.config/telvio/telvio.ini, que solo usted debe poder leer (chmod 600).\n"
    "Sin argumentos, lee ese buzón, escribe el informe en su carpeta de documentos y lo abre.\n";

void resumen(const telvio::Informe& informe, const std::string& indice) {
  std::printf("%s\n", telvio::resumenLectura(informe).c_str());
  for (const auto& d : informe.defectuosos())
    std::fprintf(stderr, "No se pudo leer el correo «%s»: %s.\n", d.asunto.c_str(), d.motivo.c_str());
  std::printf("Informe: %s\n", indice.c_str());
}

// From the desktop entry: the [buzon] mailbox, a progress window, the browser.
int desdeEscritorio(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("telvio-informe");
  QApplication::setApplicationDisplayName("Informe de la clase");
  return telvio::informeEscritorio(app);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return desdeEscritorio(argc, argv);
  if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::fputs(kUso, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUso, stderr);
    return 2;
  }
  try {
    telvio::Informe informe;
    std::unique_ptr<telvio::FuenteCorreos> fuente;
    if (std::string(argv[1]) == kBuzon) {
      fuente = std::make_unique<telvio::BuzonImap>(telvio::leeAjustesBuzon());
    } else {
      fuente = telvio::abreFuenteLocal(argv[1]);
    }
    telvio::leeFuente(*fuente, informe);
    resumen(informe, telvio::escribeInforme(informe, argv[2]));
    return 0;
  } catch (const telvio::ErrorCorreo& e) {
    std::fprintf(stderr, "%s\n", telvio::cp1252AUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// telvio-check: tells a teacher what Telvio will make of a word file.
//
//   telvio-check FICHERO...      findings and the words the program loads
//   telvio-check --json FICHERO  the same as one JSON object
//
// Exit status: 0 when the program loads every file, 1 when it refuses one,
// 2 when a file cannot be read (or the command line is wrong).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Comprobador.h"
#include "Ordenes.h"

namespace {

constexpr int kCarga = 0;
constexpr int kRechaza = 1;
constexpr int kIlegible = 2;

const char* const kUso =
    "Uso: telvio-check FICHERO...\n"
    "     telvio-check --json FICHERO\n"
    "telvio-check comprueba ficheros de palabras de Telvio y muestra, línea a línea, lo que\n"
    "el programa hará con cada uno y las palabras que cargará con sus respuestas.\n"
    "Estado de salida: 0 si el programa carga todos los ficheros, 1 si rechaza alguno,\n"
    "2 si alguno no se puede leer.\n";

struct CierraFichero {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The report of one file, or the reason it could not be read (printed here).
std::optional<telvio::Comprobacion> compruebaFichero(const std::string& ruta) {
  errno = 0;
  std::unique_ptr<std::FILE, CierraFichero> f(telvio::abreFicheroDePalabras(ruta));
  if (!f) {
    const int e = errno;
    std::fprintf(
        stderr, "telvio-check: %s\n",
        telvio::textoFalloFichero(telvio::FalloFichero::Abrir, ruta, e, telvio::RedaccionFallo::Orden)
            .c_str());
    return std::nullopt;
  }
  try {
    telvio::FuenteFichero fuente(f.get());
    return telvio::compruebaPalabras(fuente);
  } catch (const telvio::ErrorFuente& e) {
    std::fprintf(
        stderr, "telvio-check: %s\n",
        telvio::textoFalloFichero(telvio::FalloFichero::Leer, ruta, e.codigo(), telvio::RedaccionFallo::Orden)
            .c_str());
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser analizador;
  const QCommandLineOption ayuda = telvio::opcionAyuda();
  const QCommandLineOption opcionJson(QStringLiteral("json"));
  const telvio::FalloOrden fallo =
      telvio::lee(analizador, {ayuda, opcionJson}, telvio::argumentos(argc, argv));
  if (analizador.isSet(ayuda)) {
    std::fputs(kUso, stdout);
    return kCarga;
  }
  if (fallo) {
    std::fprintf(stderr, "telvio-check: %s\n%s",
                 telvio::textoOpcionDesconocida(fallo.opcion).toLocal8Bit().constData(), kUso);
    return kIlegible;
  }
  const bool json = analizador.isSet(opcionJson);
  const std::vector<std::string> ficheros = telvio::posicionalesEnBytes(analizador, argc, argv);
  if (ficheros.empty() || (json && ficheros.size() != 1)) {
    std::fputs(json && !ficheros.empty() ? "telvio-check: --json admite un solo fichero\n" : kUso, stderr);
    return kIlegible;
  }

  int estado = kCarga;
  for (std::size_t i = 0; i < ficheros.size(); ++i) {
    const auto informe = compruebaFichero(ficheros[i]);
    if (!informe) {
      estado = kIlegible;
      continue;
    }
    if (!informe->cargaria() && estado == kCarga) estado = kRechaza;
    const std::string salida =
        json ? telvio::informeJson(*informe) : telvio::informeTexto(ficheros[i], *informe);
    if (!json && i > 0) std::fputs("\n", stdout);
    std::fwrite(salida.data(), 1, salida.size(), stdout);
  }
  std::fflush(stdout);
  return estado;
}

#include "EscribeInforme.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "HojaInforme.h"
#include "Informe.h"

namespace telvio {

namespace fs = std::filesystem;

namespace {

void escribe(const fs::path& ruta, const std::string& texto) {
  // Written beside and renamed over, so a report open in the browser is never half new.
  const fs::path temporal = ruta.string() + ".tmp";
  {
    std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
    f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    f.close();
    if (!f) throw std::runtime_error("No se puede escribir " + ruta.string() + ".");
  }
  std::error_code ec;
  fs::rename(temporal, ruta, ec);
  if (ec) throw std::runtime_error("No se puede escribir " + ruta.string() + ": " + ec.message() + ".");
}

}  // namespace

std::string escribeInforme(const Informe& informe, const std::string& carpeta,
                          const OpcionesInforme& opciones) {
  const fs::path raiz(carpeta);
  std::error_code ec;
  fs::create_directories(raiz, ec);
  if (ec) throw std::runtime_error("No se puede crear la carpeta " + carpeta + ": " + ec.message() + ".");
  std::vector<std::pair<std::string, std::string>> enlaces;
  std::set<std::string> usadas;
  for (const std::string& fichero : informe.ficheros()) {
    // Two word files whose names reduce to the same folder get a number.
    std::string nombre = carpetaFichero(fichero);
    for (int n = 2; usadas.count(nombre); ++n) nombre = carpetaFichero(fichero) + "-" + std::to_string(n);
    usadas.insert(nombre);
    fs::create_directories(raiz / nombre, ec);
    if (ec) throw std::runtime_error("No se puede crear la carpeta " + (raiz / nombre).string() + ".");
    const InformeFichero f = informe.calcula(fichero, opciones);
    escribe(raiz / nombre / "informe.html", paginaInforme(f));
    escribe(raiz / nombre / "informe.csv", tablaInforme(f));
    // Written beside and renamed over, as the others.
    const fs::path hoja = raiz / nombre / "informe.xlsx";
    escribeHojaInforme(f, hoja.string() + ".tmp");
    fs::rename(hoja.string() + ".tmp", hoja, ec);
    if (ec) throw std::runtime_error("No se puede escribir " + hoja.string() + ": " + ec.message() + ".");
    enlaces.emplace_back(fichero, nombre + "/informe.html");
  }
  const fs::path indice = raiz / "index.html";
  escribe(indice, indiceInforme(informe, enlaces));
  return indice.string();
}

}  // namespace telvio

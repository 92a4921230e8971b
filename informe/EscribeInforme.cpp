#include "EscribeInforme.h"

#include <sys/stat.h>

#include <QFile>
#include <QSaveFile>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "CacheBuzon.h"
#include "FuenteCorreos.h"
#include "FormatoResultados.h"
#include "HojaInforme.h"
#include "Informe.h"
#include "PaginaInforme.h"
#include "TablaInforme.h"

namespace telvio {

namespace fs = std::filesystem;

namespace {

// Written whole or not at all (QSaveFile writes beside and renames over), so
// a report open in the browser is never half new.
void guarda(const fs::path& ruta, std::string_view bytes) {
  QSaveFile f(QFile::decodeName(ruta.c_str()));
  const auto largo = static_cast<qint64>(bytes.size());
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), largo) != largo)
    throw std::runtime_error("No se puede escribir " + ruta.string() + ".");
  if (!f.commit())
    throw std::runtime_error("No se puede escribir " + ruta.string() + ": " + f.errorString().toStdString() +
                             ".");
}

// A file that already holds these very bytes is left as it is, so a report run
// again with nothing new writes nothing.
void escribe(const fs::path& ruta, const std::string& texto) {
  std::error_code ec;
  std::string ya;
  if (fs::file_size(ruta, ec) == texto.size() && !ec && leeFichero(ruta.string(), ya) && ya == texto) return;
  guarda(ruta, texto);
}

// The fingerprint of each workbook written, with the size and time of the
// file it became, kept in the teacher's cache folder: a workbook whose
// fingerprint has not changed, and whose file nobody has touched since, is
// not written again. Without a cache folder every workbook is written.
class HuellasHojas {
 public:
  explicit HuellasHojas(const std::string& carpetaCache) : carpeta_(carpetaCache) {
    if (carpeta_.empty()) return;
    ruta_ = carpeta_ + "/hojas.cache";
    std::string datos;
    leeFichero(ruta_, datos);
    std::istringstream f(datos);
    std::string linea;
    // One workbook a line: fingerprint, size, time in nanoseconds, path.
    while (std::getline(f, linea)) {
      std::istringstream l(linea);
      Registro r;
      std::string ruta;
      if (l >> std::hex >> r.huella >> std::dec >> r.tamano >> r.momento && l.get() == ' ' &&
          std::getline(l, ruta) && !ruta.empty())
        registros_[ruta] = r;
    }
  }

  bool igual(const fs::path& hoja, std::uint64_t huella) const {
    if (ruta_.empty()) return false;
    const auto it = registros_.find(hoja.string());
    return it != registros_.end() && it->second == estado(hoja, huella);
  }

  void escrita(const fs::path& hoja, std::uint64_t huella) {
    if (ruta_.empty() || hoja.string().find('\n') != std::string::npos) return;
    registros_[hoja.string()] = estado(hoja, huella);
    cambiada_ = true;
  }

  // Workbooks that are gone are forgotten.
  void guarda() const {
    if (ruta_.empty() || !cambiada_) return;
    std::ostringstream texto;
    for (const auto& [ruta, r] : registros_) {
      std::error_code ec;
      if (fs::exists(ruta, ec))
        texto << std::hex << r.huella << std::dec << ' ' << r.tamano << ' ' << r.momento << ' ' << ruta
              << '\n';
    }
    guardaEnCache(carpeta_, ruta_, texto.str());
  }

 private:
  struct Registro {
    std::uint64_t huella = 0;
    std::uintmax_t tamano = 0;
    long long momento = 0;
    bool operator==(const Registro&) const = default;
  };
  // A file that is not there gives an empty record, which matches none written.
  static Registro estado(const fs::path& hoja, std::uint64_t huella) {
    struct stat s {};
    if (::stat(hoja.c_str(), &s) != 0) return {};
    return {huella, static_cast<std::uintmax_t>(s.st_size),
            s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec};
  }

  std::string carpeta_, ruta_;
  std::map<std::string, Registro> registros_;
  bool cambiada_ = false;
};

}  // namespace

std::string carpetaFichero(std::string_view fichero) { return parteFicheroResultados(utf8ACp1252(fichero)); }

std::string escribeInforme(const Informe& informe, const std::string& carpeta,
                           const OpcionesInforme& opciones, const std::string& carpetaCache) {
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
    enlaces.emplace_back(fichero, nombre);
  }

  // One word file after another: the spreadsheet library is not made to write
  // two workbooks at once (it dates each one through the C library's shared
  // gmtime() buffer).
  HuellasHojas huellas(carpetaCache);
  const bool unSolo = enlaces.size() == 1;
  for (const auto& [fichero, nombre] : enlaces) {
    fs::create_directories(raiz / nombre, ec);
    if (ec) throw std::runtime_error("No se puede crear la carpeta " + (raiz / nombre).string() + ".");
    const InformeFichero f = informe.calcula(fichero, opciones);
    // A report of one word file opens on its page, which then says what was read.
    escribe(raiz / nombre / "informe.html",
            paginaInforme(f, unSolo ? resumenLectura(informe) : std::string()));
    escribe(raiz / nombre / "informe.csv", tablaInforme(f));
    const fs::path hoja = fs::absolute(raiz / nombre / "informe.xlsx");
    const std::uint64_t huella = huellaHojaInforme(f);
    if (huellas.igual(hoja, huella)) continue;
    // Written anew even with the bytes it has: the fingerprint said it may differ.
    std::string libro;
    try {
      libro = hojaInforme(f);
    } catch (const std::exception& e) {
      throw std::runtime_error("No se puede escribir " + hoja.string() + ": " + e.what() + ".");
    }
    guarda(hoja, libro);
    huellas.escrita(hoja, huella);
  }
  huellas.guarda();

  for (auto& [fichero, nombre] : enlaces) nombre += "/informe.html";
  const fs::path indice = raiz / "index.html";
  escribe(indice, indiceInforme(informe, enlaces));
  return unSolo ? (raiz / enlaces.front().second).string() : indice.string();
}

}  // namespace telvio

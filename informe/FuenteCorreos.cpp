/*
 * Reads local mail stores and feeds them, one raw mail at a time, into the report. abreFuenteLocal
 * looks at the path and builds one of two sources: a prepared list of one-mail files, or a single
 * mbox stream cut at its separator lines. leeFuente then pulls interpreted mails until the source
 * runs dry or the progress callback stops it. Each source remembers its position, from which
 * origen() names the mail last handed out. Failures to read travel as std::runtime_error with a
 * Spanish text.
 */
#include "FuenteCorreos.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "Informe.h"

namespace telvio {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void falla(const std::string& texto) { throw std::runtime_error(texto); }

std::string leeEntero(const fs::path& ruta) {
  std::string datos;
  if (!leeFichero(ruta.string(), datos)) falla("No se puede leer el correo " + ruta.string() + ".");
  return datos;
}

bool terminaEnEml(const fs::path& p) {
  std::string ext = p.extension().string();
  // Through unsigned char because std::tolower is undefined for negative values, which a plain
  // char above 127 can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".eml";
}

// A list of files, each one mail, read in the order given.
class FuenteFicheros : public FuenteCorreos {
 public:
  explicit FuenteFicheros(std::vector<fs::path> ficheros) : ficheros_(std::move(ficheros)) {}
  std::size_t total() const override { return ficheros_.size(); }
  bool siguiente(std::string& crudo) override {
    if (siguiente_ >= ficheros_.size()) return false;
    // The index moves on before the file is read, so if the read throws, origen() already names
    // the failing file.
    crudo = leeEntero(ficheros_[siguiente_++]);
    return true;
  }
  std::string origen() const override {
    return siguiente_ == 0 ? std::string() : "el archivo " + ficheros_[siguiente_ - 1].string();
  }

 private:
  std::vector<fs::path> ficheros_;
  std::size_t siguiente_ = 0;
};

// mbox: every line that begins with "From " starts a mail; a body line that
// began so was written as ">From " (and ">From " as ">>From ", mboxrd).
class FuenteMbox : public FuenteCorreos {
 public:
  explicit FuenteMbox(const fs::path& ruta) : f_(ruta, std::ios::binary), ruta_(ruta) {
    if (!f_) falla("No se puede leer el archivo mbox " + ruta.string() + ".");
    std::string linea;
    // Consumes the first separator, so siguiente always starts on the first line after one.
    if (!std::getline(f_, linea) || !linea.starts_with("From ")) {
      falla("El archivo " + ruta.string() + " no es un buzón mbox ni un correo .eml.");
    }
  }
  std::size_t total() const override { return 0; }
  bool siguiente(std::string& crudo) override {
    crudo.clear();
    if (fin_) return false;
    std::string linea;
    bool alguna = false;
    ++numero_;
    while (std::getline(f_, linea)) {
      // This separator belongs to the next mail and is now consumed; two in a row therefore hand
      // out an empty mail with true.
      if (linea.starts_with("From ")) return true;
      alguna = true;
      std::size_t mayores = 0;
      while (mayores < linea.size() && linea[mayores] == '>') ++mayores;
      // Drops one '>' only: ">>From x" becomes ">From x", while ">Hola" stays as it is.
      if (mayores > 0 && std::string_view(linea).substr(mayores).starts_with("From ")) linea.erase(0, 1);
      crudo += linea;
      crudo += '\n';
    }
    // getline stops alike at the end and on a read error; only bad() tells a cut-off mail from the
    // last one.
    if (f_.bad()) falla("No se pudo leer entero el archivo mbox " + ruta_.string() + ".");
    fin_ = true;
    return alguna;
  }

  std::string origen() const override {
    return "el correo n.º " + std::to_string(numero_) + " del archivo " + ruta_.string();
  }

 private:
  std::ifstream f_;
  fs::path ruta_;
  bool fin_ = false;
  std::size_t numero_ = 0;  // of the mail last handed out, from 1
};

bool esMaildir(const fs::path& carpeta) {
  std::error_code ec;
  return fs::is_directory(carpeta / "cur", ec) || fs::is_directory(carpeta / "new", ec);
}

// Lists regular files directly inside the folder, without hidden ones. Directory order is
// unspecified, so callers sort the result.
std::vector<fs::path> ficherosDe(const fs::path& carpeta, bool soloEml) {
  std::vector<fs::path> r;
  std::error_code ec;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string nombre = it->path().filename().string();
    if (nombre.starts_with('.')) continue;
    if (soloEml && !terminaEnEml(it->path())) continue;
    r.push_back(it->path());
  }
  // Catches both a folder that would not open and a listing that broke off midway.
  if (ec) falla("No se puede leer la carpeta " + carpeta.string() + ": " + ec.message() + ".");
  return r;
}

}  // namespace

// An empty file gives true with empty `datos`; false is kept for one that does not open.
bool leeFichero(const std::string& ruta, std::string& datos) {
  datos.clear();
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const auto largo = f.tellg();
  if (largo > 0) {
    datos.resize(static_cast<std::size_t>(largo));
    f.seekg(0);
    f.read(datos.data(), largo);
    // Keeps only the bytes really read, in case fewer arrived than the size announced.
    datos.resize(static_cast<std::size_t>(f.gcount()));
  }
  return true;
}

std::unique_ptr<FuenteCorreos> abreFuenteLocal(const std::string& ruta) {
  const fs::path p(ruta);
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    if (esMaildir(p)) {
      std::vector<fs::path> todos;
      for (const char* sub : {"cur", "new"}) {
        if (!fs::is_directory(p / sub, ec)) continue;
        auto parte = ficherosDe(p / sub, false);
        todos.insert(todos.end(), parte.begin(), parte.end());
      }
      // Maildir names begin with the moment of delivery: name order is arrival order.
      std::vector<std::pair<std::string, fs::path>> porNombre;
      porNombre.reserve(todos.size());
      for (auto& t : todos) porNombre.emplace_back(t.filename().string(), std::move(t));
      // Compares file names alone; with whole paths everything in cur/ would come before new/. So
      // new/100 precedes cur/200.
      std::sort(porNombre.begin(), porNombre.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      todos.clear();
      for (auto& [nombre, ruta] : porNombre) todos.push_back(std::move(ruta));
      return std::make_unique<FuenteFicheros>(std::move(todos));
    }
    auto eml = ficherosDe(p, true);
    if (eml.empty()) {
      throw std::runtime_error("La carpeta " + ruta +
                               " no es un Maildir (no tiene cur/ ni new/) "
                               "ni contiene archivos .eml.");
    }
    // Path order is text order: 10.eml comes before 2.eml.
    std::sort(eml.begin(), eml.end());
    return std::make_unique<FuenteFicheros>(std::move(eml));
  }
  if (!fs::exists(p, ec)) throw std::runtime_error("No existe " + ruta + ".");
  if (terminaEnEml(p)) return std::make_unique<FuenteFicheros>(std::vector<fs::path>{p});
  // Whatever remains is tried as mbox; the constructor throws unless the first line begins with
  // "From ".
  return std::make_unique<FuenteMbox>(p);
}

bool esCarpetaCorreos(const std::string& ruta) {
  const fs::path p(ruta);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return false;
  if (esMaildir(p)) return true;
  try {
    return !ficherosDe(p, true).empty();
  } catch (const std::runtime_error&) {
    return false;  // a folder that cannot be listed is not taken as chosen
  }
}

bool leeFuente(FuenteCorreos& fuente, Informe& informe,
               const std::function<bool(std::size_t, std::size_t)>& progreso) {
  // Counted before reading, so these mails are included even when `progreso` stops early.
  informe.cuentaOtros(static_cast<int>(fuente.saltados()));
  CorreoInterpretado correo;
  std::size_t leidos = 0;
  while (fuente.siguienteLeido(correo)) {
    informe.anade(std::move(correo));
    // Gives the moved-from object fresh values before the next mail fills it.
    correo = {};
    ++leidos;
    // The mail just read is already in the report when this stops; total is 0 for an mbox.
    if (progreso && !progreso(leidos, fuente.total())) return false;
  }
  return true;
}

}  // namespace telvio

#pragma once
// A folder of one test's own in the temporary directory, removed with all it
// holds when the test ends. The tests of several builds and helpers run side
// by side on one machine, so no file they write has a fixed name.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace telvio::prueba {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    std::string plantilla = ::testing::TempDir() + "telvio_XXXXXX";
    if (::mkdtemp(plantilla.data()) != nullptr)
      ruta_ = plantilla;
    else
      ADD_FAILURE() << "cannot make a temporary folder from " << plantilla;
  }
  ~CarpetaTemporal() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Whatever a test took away, the folder can be emptied again.
    for (const auto& e : fs::recursive_directory_iterator(ruta_, ec))
      if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(ruta_, ec);
  }
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  const std::string& ruta() const { return ruta_; }
  std::string camino(const std::string& nombre) const { return ruta_ + "/" + nombre; }
  // Writes `datos` byte for byte into a file of the folder and returns its path.
  std::string escribe(const std::string& nombre, const std::string& datos) const {
    const std::string r = camino(nombre);
    std::ofstream(r, std::ios::binary | std::ios::trunc) << datos;
    return r;
  }

 private:
  std::string ruta_;
};

}  // namespace telvio::prueba

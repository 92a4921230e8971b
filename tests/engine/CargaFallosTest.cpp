// Loading a word file that is missing, unreadable, not a file, vanishing,
// empty or huge: each ends either in the error box with the exercise on screen
// untouched, or in a load; and the biggest files are read without the memory
// growing with them.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CarpetaTemporal.h"
#include "Motor.h"
#include "VentanaFalsa.h"

namespace telvio {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

constexpr long kCrecimientoMaximoKb = 16 * 1024;
constexpr long long kDosGigas = 2LL * 1024 * 1024 * 1024;
constexpr std::size_t kCienMegas = 100u * 1024 * 1024;

// A window whose file dialog can act after the pupil has chosen, before the
// engine opens the file.
class VentanaConEleccion : public VentanaFalsa {
 public:
  std::function<void(const std::string&)> trasElegir;
  std::optional<std::string> pideFichero(const std::string& carpeta, const std::string& filtro) override {
    auto ruta = VentanaFalsa::pideFichero(carpeta, filtro);
    if (ruta && trasElegir) trasElegir(*ruta);
    return ruta;
  }
};

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
long estadoKb(const std::string& clave) {
  std::ifstream estado("/proc/self/status");
  for (std::string linea; std::getline(estado, linea);)
    if (linea.starts_with(clave + ":")) return std::stol(linea.substr(clave.size() + 1));
  return -1;
}

// How far the resident memory rises above what it is now. The kernel's
// high-water mark is brought down to the present size first, so what an
// earlier test of the same process used hides nothing.
class PicoMemoria {
 public:
  PicoMemoria() {
    std::ofstream("/proc/self/clear_refs") << "5";
    inicio_ = estadoKb("VmRSS");
  }
  bool valido() const { return inicio_ > 0 && estadoKb("VmHWM") <= inicio_ + kHolguraKb; }
  long crecimientoKb() const { return estadoKb("VmHWM") - inicio_; }

 private:
  static constexpr long kHolguraKb = 1024;
  long inicio_ = -1;
};

// While it lives, the process opens files as the user nobody, as a pupil's
// session would: root reads any file whatever its permissions. Under another
// user it changes nothing.
class ComoNadie {
 public:
  ComoNadie() {
    if (::geteuid() != 0) return;
    const passwd* nadie = usuario();
    if (nadie == nullptr) {
      ADD_FAILURE() << "no user nobody to run as";
      return;
    }
    cambiado_ = ::setegid(nadie->pw_gid) == 0 && ::seteuid(nadie->pw_uid) == 0;
    EXPECT_TRUE(cambiado_) << "cannot act as nobody: " << std::strerror(errno);
  }
  ~ComoNadie() {
    if (!cambiado_) return;
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
  }
  ComoNadie(const ComoNadie&) = delete;
  ComoNadie& operator=(const ComoNadie&) = delete;

  // Makes nobody the owner of a path when the test runs as root.
  static void entrega(const std::string& ruta) {
    if (::geteuid() != 0) return;
    const passwd* nadie = usuario();
    ASSERT_NE(nadie, nullptr);
    EXPECT_EQ(::chown(ruta.c_str(), nadie->pw_uid, nadie->pw_gid), 0) << ruta;
  }

 private:
  static const passwd* usuario() { return ::getpwnam("nobody"); }
  bool cambiado_ = false;
};

void escribe(const std::string& ruta, const std::string& datos) {
  std::ofstream(ruta, std::ios::binary | std::ios::trunc) << datos;
}

enum class Final { CajaDeError, Carga };

struct CasoCarga {
  const char* nombre;
  // Makes the file (or whatever sits at the path) and returns the path the pupil chooses.
  std::function<std::string(const std::string& carpeta, VentanaConEleccion& v)> prepara;
  Final final;
  std::string motivo;                 // part of the error box's text
  std::vector<std::string> palabras;  // the words of a load
  bool grande = false;                // memory must stay flat while reading it
  bool sinPrivilegios = false;        // the load runs as an ordinary user, also under root
};

// ctest lists each case by its name.
void PrintTo(const CasoCarga& c, std::ostream* os) { *os << c.nombre; }

class CargaFallos : public ::testing::TestWithParam<CasoCarga> {
 protected:
  prueba::CarpetaTemporal temporal_;
  const std::string& carpeta_ = temporal_.ruta();
};

TEST_P(CargaFallos, AcabaEnCajaDeErrorOEnCarga) {
  const CasoCarga& c = GetParam();
  VentanaConEleccion v;
  Motor motor(v, nullptr);
  // A first exercise, with one word corrected, that a failed load must leave alone.
  const std::string previo = carpeta_ + "/previo.txt";
  escribe(previo,
          "ni\xF1"
          "as\nLEXEMA: ni\xF1\n*\ndeshacer\nPREFIJO: des\n*\nFLN\n");
  v.respuestasDialogo.push_back(previo);
  motor.FormCreate();
  v.pulsaFila(1);
  motor.SelPanel1Change();
  motor.CorregirClick();
  const Ejercicio antes = motor.estado();
  const std::vector<std::string> filasAntes = v.filas;
  ASSERT_EQ(antes.NumPalabras, 2);
  ASSERT_EQ(antes.TotalFallos, 1);

  const std::vector<std::string> marcadasAntes(v.marcadas.begin(), v.marcadas.end());
  ASSERT_EQ(marcadasAntes, std::vector<std::string>{"JCheck1"});

  const std::string ruta = c.prepara(carpeta_, v);
  v.respuestasDialogo.push_back(ruta);
  long crecimiento = 0;
  if (c.sinPrivilegios) {
    ComoNadie nadie;
    motor.LeeFichClick();
  } else {
    const PicoMemoria pico;
    if (c.grande) {
      ASSERT_TRUE(pico.valido()) << "the peak memory cannot be measured from here";
    }
    motor.LeeFichClick();
    crecimiento = pico.crecimientoKb();
  }

  const Ejercicio& e = motor.estado();
  EXPECT_FALSE(v.terminado.has_value());
  EXPECT_THAT(v.mensajes, IsEmpty());
  if (c.final == Final::CajaDeError) {
    ASSERT_EQ(v.errores.size(), 1u);
    EXPECT_THAT(v.errores[0], HasSubstr(utf8ACp1252(ruta)));
    EXPECT_THAT(v.errores[0], HasSubstr(c.motivo));
    EXPECT_EQ(e.NumPalabras, antes.NumPalabras);
    EXPECT_EQ(e.Palabras, antes.Palabras);
    EXPECT_EQ(e.Soluciones, antes.Soluciones);
    EXPECT_EQ(e.Resuelta, antes.Resuelta);
    EXPECT_EQ(v.filas, filasAntes);
    EXPECT_EQ(std::vector<std::string>(v.marcadas.begin(), v.marcadas.end()), marcadasAntes);
  } else {
    EXPECT_THAT(v.errores, IsEmpty());
    EXPECT_EQ(e.NumPalabras, static_cast<int>(c.palabras.size()));
    EXPECT_EQ(v.filas, c.palabras);
    EXPECT_EQ(v.textos["total"], std::to_string(c.palabras.size()));
    EXPECT_THAT(v.marcadas, IsEmpty());
    EXPECT_FALSE(e.Resuelta[1]);
  }
  // Either way the counters of the run are kept.
  EXPECT_EQ(e.TotalFallos, antes.TotalFallos);
  EXPECT_EQ(e.TotalAciertos, antes.TotalAciertos);
  if (c.grande) {
    EXPECT_LT(crecimiento, kCrecimientoMaximoKb) << "peak memory grew by " << crecimiento << " kB";
  }
}

std::string grandeDispersa(const std::string& carpeta) {
  const std::string ruta = carpeta + "/dos_gigas.txt";
  const int fd = ::open(ruta.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, kDosGigas), 0);
  ::close(fd);
  return ruta;
}

// One line of 100 MB, written in pieces so that the test itself stays small.
std::string lineaDeCienMegas(const std::string& carpeta) {
  const std::string ruta = carpeta + "/linea_enorme.txt";
  std::ofstream f(ruta, std::ios::binary);
  const std::string trozo(1 << 20, 'a');
  for (std::size_t escrito = 0; escrito < kCienMegas; escrito += trozo.size()) f << trozo;
  f << "\nLEXEMA: a\n*\nFLN\n";
  return ruta;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CargaFallos,
    ::testing::Values(
        CasoCarga{"FicheroQueNoExiste",
                  [](const std::string& d, VentanaConEleccion&) { return d + "/no_existe.txt"; },
                  Final::CajaDeError,
                  "el fichero no existe",
                  {}},
        CasoCarga{"Carpeta",
                  [](const std::string& d, VentanaConEleccion&) {
                    fs::create_directory(d + "/una_carpeta.txt");
                    return d + "/una_carpeta.txt";
                  },
                  Final::CajaDeError,
                  "es una carpeta",
                  {}},
        // The pupil's own file, which its owner may write but not read.
        CasoCarga{"SinPermisoDeLectura",
                  [](const std::string& d, VentanaConEleccion&) {
                    const std::string r = d + "/sin_permiso.txt";
                    escribe(r, "palabra\n*\nFLN\n");
                    ::chmod(d.c_str(), 0711);
                    ::chmod(r.c_str(), 0200);
                    ComoNadie::entrega(r);
                    return r;
                  },
                  Final::CajaDeError,
                  "no hay permiso para leerlo",
                  {},
                  false,
                  true},
        CasoCarga{"Tuberia",
                  [](const std::string& d, VentanaConEleccion&) {
                    const std::string r = d + "/tuberia.txt";
                    EXPECT_EQ(::mkfifo(r.c_str(), 0600), 0);
                    return r;
                  },
                  Final::CajaDeError,
                  "tuber\xED"
                  "a",
                  {}},
        CasoCarga{"Dispositivo",
                  [](const std::string&, VentanaConEleccion&) { return std::string("/dev/zero"); },
                  Final::CajaDeError,
                  "dispositivo",
                  {}},
        CasoCarga{"BorradoEntreElegirYLeer",
                  [](const std::string& d, VentanaConEleccion& v) {
                    const std::string r = d + "/borrado.txt";
                    escribe(r, "palabra\n*\nFLN\n");
                    v.trasElegir = [](const std::string& elegido) { fs::remove(elegido); };
                    return r;
                  },
                  Final::CajaDeError,
                  "el fichero no existe",
                  {}},
        CasoCarga{"FicheroVacio",
                  [](const std::string& d, VentanaConEleccion&) {
                    escribe(d + "/vacio.txt", "");
                    return d + "/vacio.txt";
                  },
                  Final::Carga,
                  "",
                  {}},
        CasoCarga{"UnSoloByteNulo",
                  [](const std::string& d, VentanaConEleccion&) {
                    escribe(d + "/nulo.txt", std::string(1, '\0'));
                    return d + "/nulo.txt";
                  },
                  Final::Carga,
                  "",
                  {}},
        // Two gigabytes of NUL bytes are one line with no end; its first 80
        // characters are the only word.
        CasoCarga{"DosGigasDispersos",
                  [](const std::string& d, VentanaConEleccion&) { return grandeDispersa(d); },
                  Final::Carga,
                  "",
                  {std::string(80, '\0')},
                  true},
        CasoCarga{"UnaLineaDeCienMegas",
                  [](const std::string& d, VentanaConEleccion&) { return lineaDeCienMegas(d); },
                  Final::Carga,
                  "",
                  {std::string(80, 'a')},
                  true}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

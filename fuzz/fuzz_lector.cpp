// The word-file reader on any bytes, through leePalabras as the program and the
// checker call it. Besides "no crash", every reading must respect the limits of
// the exercise state, load only what the input holds, in its order, and
// readings that must agree do agree: the same bytes handed over in pieces of
// any size, the reading that goes on after a bad key, and the UTF-8 form of a
// Windows-1252 file (with and without a byte-order mark). A well-formed file
// written from the same bytes loads exactly the words and answers written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FicheroGenerado.h"
#include "LectorPalabras.h"
#include "Propiedades.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;
using telvio::fuzz::tieneCaracter;

// The bytes of a file handed out in short pieces, as a pipe or a slow disk may.
class FuenteTrozos final : public FuenteBytes {
 public:
  FuenteTrozos(std::string_view datos, std::uint32_t semilla) : datos_(datos), estado_(semilla | 1) {}
  std::size_t lee(char* destino, std::size_t n) override {
    estado_ ^= estado_ << 13;
    estado_ ^= estado_ >> 17;
    estado_ ^= estado_ << 5;
    const std::size_t trozo = 1 + estado_ % 7;
    const std::size_t k = std::min({n, trozo, datos_.size() - pos_});
    std::memcpy(destino, datos_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  void rebobina(unsigned long long desplazamiento) override {
    pos_ = static_cast<std::size_t>(std::min<unsigned long long>(desplazamiento, datos_.size()));
  }

 private:
  std::string_view datos_;
  std::size_t pos_ = 0;
  std::uint32_t estado_;
};

bool textoDeLinea(std::string_view t) {
  return !tieneCaracter(t, '\n') && !tieneCaracter(t, '\r') && !tieneCaracter(t, '\x1A');
}

void compruebaLimites(const ResultadoLectura& r) {
  exige(r.palabras.size() <= static_cast<std::size_t>(kMaxPalabras), "at most 14 words");
  for (const PalabraCargada& p : r.palabras) {
    exige(p.palabra.size() >= 2 && p.palabra.size() <= kLargoLinea, "a word has 2 to 80 characters");
    exige(textoDeLinea(p.palabra), "a word holds no line break and no Ctrl-Z");
    exige(p.palabra.find("FLN") == std::string::npos, "no word holds the end marker");
    exige(p.linea >= 1, "a word has a line number");
    for (const std::string& s : p.soluciones) {
      exige(s.size() <= kLargoRespuesta, "an answer has at most 66 characters");
      exige(textoDeLinea(s), "an answer holds no line break and no Ctrl-Z");
    }
  }
  if (r.error) exige(r.error->suceso == Suceso::ClaveErronea, "the error is a bad key");
}

void compruebaAviso(const Aviso& a) {
  exige(a.categoria >= 0 && a.categoria <= kNumCategorias, "an event names category 0..7");
  exige(a.palabra >= 0 && a.palabra <= kMaxPalabras, "an event names word 0..14");
  exige(a.texto.size() <= kLargoLinea, "an event's text is at most one line");
  const bool conCategoria = a.suceso == Suceso::ValorCortado || a.suceso == Suceso::ValorRepetido ||
                            a.suceso == Suceso::ValorEsCategoria || a.suceso == Suceso::ValorLeido;
  if (conCategoria) exige(a.categoria >= 1, "a stored value has a category 1..7");
  if (a.suceso == Suceso::ClaveFueraDeRango) exige(a.categoria == 0, "no category for a key outside 1..7");
}

bool mismasPalabras(const ResultadoLectura& a, const ResultadoLectura& b) {
  if (a.palabras.size() != b.palabras.size()) return false;
  for (std::size_t i = 0; i < a.palabras.size(); ++i) {
    const auto &x = a.palabras[i], &y = b.palabras[i];
    if (x.linea != y.linea || x.palabra != y.palabra || x.soluciones != y.soluciones) return false;
  }
  if (a.error.has_value() != b.error.has_value()) return false;
  if (a.error && (a.error->linea != b.error->linea || a.error->texto != b.error->texto)) return false;
  return true;
}

// Every word is in the input after the word before it, and every answer after
// its word (an answer that is a category's digit may stand for its name).
void compruebaProcedencia(std::string_view bytes, const ResultadoLectura& r) {
  std::string texto(bytes);
  if (r.codificacion == Codificacion::Utf8) {
    if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
    texto = utf8ACp1252(texto);
  }
  std::erase(texto, '\r');  // a line keeps none
  std::size_t desde = 0;
  for (const PalabraCargada& p : r.palabras) {
    const std::size_t i = texto.find(p.palabra, desde);
    exige(i != std::string::npos, "each word comes from the input, after the word before it");
    desde = i + p.palabra.size();
    for (const std::string& s : p.soluciones) {
      if (s.empty()) continue;
      bool esta = texto.find(s, desde) != std::string::npos;
      if (!esta && s.size() == 1 && s[0] >= '1' && s[0] <= '7')
        esta = texto.find(kNombresCategoria[s[0] - '1'], desde) != std::string::npos;
      exige(esta, "each answer comes from the input, after its word");
    }
  }
}

ResultadoLectura lee(FuenteBytes& f) {
  ResultadoLectura r = leePalabras(f);
  compruebaLimites(r);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);

  FuenteMemoria memoria(bytes);
  const ResultadoLectura r = lee(memoria);
  compruebaProcedencia(bytes, r);

  // A file written from these bytes, read back.
  {
    FuzzedDataProvider datosFichero(datos, largo);
    const fuzz::FicheroGenerado g = fuzz::generaFichero(datosFichero);
    FuenteMemoria f(g.bytes);
    const ResultadoLectura leido = lee(f);
    exige(!leido.error, "a well-formed file has no bad key");
    exige((leido.codificacion == Codificacion::Utf8) == g.utf8, "a written file is read in its encoding");
    exige(leido.palabras.size() == g.palabras.size(),
          "a written file loads as many words as it holds, up to 14");
    for (std::size_t w = 0; w < g.palabras.size() && w < leido.palabras.size(); ++w) {
      exige(leido.palabras[w].palabra == g.palabras[w].palabra, "a written word loads as written");
      exige(leido.palabras[w].linea == g.palabras[w].linea, "a written word loads with its line");
      exige(leido.palabras[w].soluciones == g.palabras[w].soluciones, "written answers load as written");
    }
  }

  // Reading on after a bad key reports every event but loads nothing more.
  {
    FuenteMemoria f(bytes);
    OpcionesLectura op;
    op.seguirTrasError = true;
    op.alSuceso = compruebaAviso;
    const ResultadoLectura todo = leePalabras(f, op);
    compruebaLimites(todo);
    exige(mismasPalabras(todo, r), "reading on after a bad key loads the same words");
  }

  // Short reads change nothing.
  {
    std::uint32_t semilla = 2166136261u;
    for (std::size_t i = 0; i < std::min<std::size_t>(largo, 16); ++i)
      semilla = (semilla ^ datos[i]) * 16777619u;
    FuenteTrozos trozos(bytes, semilla);
    const ResultadoLectura t = lee(trozos);
    exige(mismasPalabras(t, r), "a file read in short pieces gives the same words");
    exige(t.codificacion == r.codificacion, "a file read in short pieces has the same encoding");
    FuenteMemoria entera(bytes);
    FuenteTrozos aTrozos(bytes, semilla);
    exige(detectaCodificacion(aTrozos) == detectaCodificacion(entera),
          "the encoding detected does not depend on the size of the reads");
  }

  // A Windows-1252 file saved again as UTF-8 reads the same.
  FuenteMemoria otra(bytes);
  if (detectaCodificacion(otra) == Codificacion::Windows1252) {
    const std::string utf8 = cp1252AUtf8(bytes);
    for (const std::string& forma : {utf8, "\xEF\xBB\xBF" + utf8}) {
      FuenteMemoria f(forma);
      const ResultadoLectura u = lee(f);
      exige(mismasPalabras(u, r), "the UTF-8 form of a file gives the same words");
    }
  }
  return 0;
}

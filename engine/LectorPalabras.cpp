#include "LectorPalabras.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace telvio {

ErrorFuente::ErrorFuente(int codigo) : std::runtime_error(motivoError(codigo)), codigo_(codigo) {}

std::string motivoError(int codigo) {
  switch (codigo) {
    case ENOENT:
      return "el fichero no existe";
    case EACCES:
    case EPERM:
      return "no hay permiso para leerlo";
    case EISDIR:
      return "es una carpeta, no un fichero";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EIO:
      return "error de entrada/salida del disco";
    case ENOMEM:
      return "no hay memoria suficiente";
    case ENODEV:
      return "no es un fichero de texto sino un dispositivo o una tubería";
    case ELOOP:
    case ENAMETOOLONG:
      return "la ruta no es válida";
    case EMFILE:
    case ENFILE:
      return "hay demasiados ficheros abiertos";
    default:
      return std::strerror(codigo);
  }
}

std::string textoFalloFichero(FalloFichero fallo, std::string_view nombre, int codigo,
                              RedaccionFallo redaccion) {
  const bool caja = redaccion != RedaccionFallo::Orden;
  std::string t = caja ? "No se puede " : "no se puede ";
  t += fallo == FalloFichero::Abrir ? "abrir " : "leer ";
  if (redaccion == RedaccionFallo::CajaFichero) t += "el fichero ";
  t += "«";
  t += nombre;
  t += "»: " + motivoError(codigo);
  if (caja) t += '.';
  return t;
}

std::FILE* abreFicheroDePalabras(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  int fallo = 0;
  if (::fstat(fd, &st) != 0)
    fallo = errno;
  else if (S_ISDIR(st.st_mode))
    fallo = EISDIR;
  else if (!S_ISREG(st.st_mode))
    fallo = ENODEV;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    fallo = errno;
  std::FILE* f = fallo ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    if (!fallo) fallo = errno;
    ::close(fd);
    errno = fallo;
  }
  return f;
}

std::size_t FuenteMemoria::lee(char* destino, std::size_t n) {
  const std::size_t k = std::min(n, datos_.size() - pos_);
  std::memcpy(destino, datos_.data() + pos_, k);
  pos_ += k;
  return k;
}

void FuenteMemoria::rebobina(unsigned long long desplazamiento) {
  pos_ = static_cast<std::size_t>(std::min<unsigned long long>(desplazamiento, datos_.size()));
}

std::size_t FuenteFichero::lee(char* destino, std::size_t n) {
  const std::size_t k = std::fread(destino, 1, n, f_);
  if (k < n && std::ferror(f_)) {
    throw ErrorFuente(errno);
  }
  return k;
}

void FuenteFichero::rebobina(unsigned long long desplazamiento) {
  std::clearerr(f_);
  if (fseeko(f_, static_cast<off_t>(desplazamiento), SEEK_SET) != 0) {
    throw ErrorFuente(errno);
  }
}

namespace {

constexpr std::size_t kBuffer = 1 << 16;

constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
constexpr std::uint64_t kAltos = 0x8080808080808080ULL;

inline bool especial(unsigned char c, bool altosNormales) {
  return c == '\n' || c == '\r' || c == kCtrlZ || (c >= 0x80 && !altosNormales);
}

// Length of the leading run of plain bytes: no LF, no CR, no Ctrl-Z and, unless
// `altosNormales`, no byte above 127. Eight bytes are checked at a time for
// anything below 32 or above 127; only such words are looked at byte by byte.
std::size_t tramoLlano(const char* p, std::size_t n, bool altosNormales) {
  const std::uint64_t mascaraAltos = altosNormales ? 0 : kAltos;
  std::size_t i = 0;
  while (i + 8 <= n) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    const std::uint64_t control = (x - kUnos * 0x20) & ~x & kAltos;
    if ((control | (x & mascaraAltos)) == 0) {
      i += 8;
      continue;
    }
    for (std::size_t j = 0; j < 8; ++j)
      if (especial(static_cast<unsigned char>(p[i + j]), altosNormales)) return i + j;
    i += 8;
  }
  for (; i < n; ++i)
    if (especial(static_cast<unsigned char>(p[i]), altosNormales)) break;
  return i;
}

// Length of the leading run of bytes below 128, 64 bytes to a step.
std::size_t primerAlto(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
#if defined(__SSE2__)
    const auto* v = reinterpret_cast<const __m128i*>(p + i);
    const __m128i todos = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                       _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    if (_mm_movemask_epi8(todos) != 0) break;
#else
    std::uint64_t x[8];
    std::memcpy(x, p + i, 64);
    if (((x[0] | x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) & kAltos) != 0) break;
#endif
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) break;
  return i;
}

// Incremental UTF-8 validation, a block of the source at a time.
class ValidadorUtf8 {
 public:
  // False as soon as the bytes seen so far cannot be UTF-8.
  bool alimenta(const char* p, std::size_t n) {
    std::size_t i = 0;
    // A character cut by the end of the last block, completed from this one.
    while (largoCortado_ > 0 && i < n) {
      cortado_[largoCortado_++] = p[i++];
      const CaracterUtf8 c = leeUtf8(std::string_view(cortado_, largoCortado_));
      if (c.estado == EstadoUtf8::Valido)
        largoCortado_ = 0;
      else if (c.estado != EstadoUtf8::Truncado)
        return valido_ = false;
    }
    while (i < n) {
      // Skip plain ASCII eight bytes at a time.
      while (i + 8 <= n) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        if (x & kAltos) break;
        i += 8;
      }
      if (i >= n) break;
      if (static_cast<unsigned char>(p[i]) < 0x80) {
        ++i;
        continue;
      }
      multibyte_ = true;
      const CaracterUtf8 c = leeUtf8(std::string_view(p + i, n - i));
      if (c.estado == EstadoUtf8::Truncado) {
        std::memcpy(cortado_, p + i, c.largo);
        largoCortado_ = c.largo;
        return true;
      }
      if (c.estado != EstadoUtf8::Valido) return valido_ = false;
      i += c.largo;
    }
    return true;
  }
  bool completo() const { return valido_ && largoCortado_ == 0; }
  bool multibyte() const { return multibyte_; }

 private:
  char cortado_[4] = {};
  std::size_t largoCortado_ = 0;
  bool valido_ = true;
  bool multibyte_ = false;
};

// The bytes of the source as lines of Windows-1252 text, following the line
// rules of a word file: LF or CR LF ends a line, a lone CR is dropped, Ctrl-Z
// ends the input, only the first 80 characters of a line are kept.
//
// The encoding is settled lazily: as long as only ASCII has been met both
// readings agree; at the first byte above 127 the rest of the source is checked
// once, and the file is UTF-8 when all of it is valid UTF-8.
//
// Most lines hold nothing but plain text up to their LF (or CR LF). Such a line
// is handed out as a piece of the buffer, found with memchr; the bytes that
// make a line need more care (a CR elsewhere, Ctrl-Z, a byte above 127 that
// the encoding has to settle or decode) are found ahead, a whole stretch of the
// buffer at a time, so no plain line is looked at byte by byte. A line with any
// of them, or one that runs past the end of the buffer, goes the careful way.
class LectorLineas {
 public:
  explicit LectorLineas(FuenteBytes& fuente) : fuente_(fuente) {}

  // False at the end of the input. `linea` stays valid until the next call.
  // `cortada` tells whether characters beyond the 80th were skipped.
  bool siguiente(std::string_view& linea, bool& cortada) {
    if (terminado_) {
      linea = {};
      cortada = false;
      return false;
    }
    if (lineaLlana(linea, cortada)) return true;
    const bool hay = lineaCuidada(cortada);
    linea = linea_;
    lineaEnBuffer_ = false;
    return hay;
  }

  // Whether the last line handed out holds a '*' or a ':', the bytes the rules
  // of a body line ask about.
  bool contieneAsterisco() { return contiene('*', marcas_[kMarcaAsterisco]); }
  bool contieneDosPuntos() { return contiene(':', marcas_[kMarcaDosPuntos]); }

  long long numero() const { return numero_; }
  Codificacion codificacion() const {
    return estado_ == Estado::Utf8 ? Codificacion::Utf8 : Codificacion::Windows1252;
  }

 private:
  enum class Estado { Indeciso, Cp1252, Utf8 };

  // Where the next byte of one kind lies in the buffer, searched from `desde`
  // (len_ when there is none). A position found stays good while reading has
  // not passed it, so each stretch of the buffer is searched once per kind.
  using Marca = std::size_t;
  static constexpr Marca kSinBuscar = static_cast<Marca>(-1);
  enum { kMarcaCr, kMarcaCtrlZ, kMarcaAlto, kMarcaAsterisco, kMarcaDosPuntos, kNumMarcas };

  template <class Buscador>
  std::size_t hasta(Marca& m, std::size_t desde, Buscador&& busca) {
    if (m == kSinBuscar || m < desde) m = busca(desde);
    return m;
  }

  bool contiene(char c, Marca& m) {
    if (!lineaEnBuffer_) return std::memchr(linea_.data(), c, linea_.size()) != nullptr;
    return hasta(m, inicioLinea_, [this, c](std::size_t d) { return buscaByte(d, c); }) < finLinea_;
  }

  std::size_t buscaByte(std::size_t desde, char c) const {
    const void* p = std::memchr(buf_ + desde, c, len_ - desde);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - buf_) : len_;
  }

  // The next line when it lies whole in the buffer and holds only plain text:
  // no CR but the one of a CR LF, no Ctrl-Z and, while the encoding is open or
  // UTF-8, no byte above 127.
  bool lineaLlana(std::string_view& linea, bool& cortada) {
    const char* inicio = buf_ + pos_;
    const auto* lf = static_cast<const char*>(std::memchr(inicio, '\n', len_ - pos_));
    if (!lf) return false;
    std::size_t largo = static_cast<std::size_t>(lf - inicio);
    if (largo > 0 && inicio[largo - 1] == '\r') --largo;
    if (pos_ + largo > llanoHasta_ && pos_ + largo > buscaLlano()) return false;
    cortada = largo > kLargoLinea;
    linea = std::string_view(inicio, cortada ? kLargoLinea : largo);
    lineaEnBuffer_ = true;
    inicioLinea_ = pos_;
    finLinea_ = pos_ + linea.size();
    pos_ = static_cast<std::size_t>(lf - buf_) + 1;
    ++numero_;
    return true;
  }

  // Where, from pos_ on, the first byte lies that a plain line cannot hold.
  std::size_t buscaLlano() {
    llanoHasta_ =
        std::min(hasta(marcas_[kMarcaCr], pos_, [this](std::size_t d) { return buscaByte(d, '\r'); }),
                 hasta(marcas_[kMarcaCtrlZ], pos_, [this](std::size_t d) { return buscaByte(d, kCtrlZ); }));
    if (estado_ != Estado::Cp1252)
      llanoHasta_ = std::min(llanoHasta_, hasta(marcas_[kMarcaAlto], pos_, [this](std::size_t d) {
                               return d + primerAlto(buf_ + d, len_ - d);
                             }));
    return llanoHasta_;
  }

  void olvidaMarcas() {
    for (Marca& m : marcas_) m = kSinBuscar;
    llanoHasta_ = 0;
  }

  // The next line byte by byte, into linea_, across refills of the buffer.
  bool lineaCuidada(bool& cortada) {
    std::string& linea = linea_;
    linea.clear();
    cortada = false;
    bool algo = false;
    for (;;) {
      if (pos_ == len_ && !rellena()) {
        terminado_ = true;
        if (algo) ++numero_;
        return algo;
      }
      algo = true;
      const std::size_t llano = tramoLlano(buf_ + pos_, len_ - pos_, estado_ == Estado::Cp1252);
      anade(linea, buf_ + pos_, llano, cortada);
      pos_ += llano;
      if (pos_ == len_) continue;
      const auto c = static_cast<unsigned char>(buf_[pos_]);
      if (c == '\n') {
        ++pos_;
        ++numero_;
        return true;
      }
      if (c == '\r') {
        ++pos_;
      } else if (c == kCtrlZ) {
        terminado_ = true;
        ++numero_;
        return true;
      } else if (estado_ == Estado::Indeciso) {
        decide();
      } else {
        anadeUtf8(linea, cortada);
      }
    }
  }

  static void anade(std::string& linea, const char* p, std::size_t n, bool& cortada) {
    const std::size_t cabe = kLargoLinea - linea.size();
    if (n > cabe) {
      cortada = true;
      n = cabe;
    }
    linea.append(p, n);
  }

  bool rellena() {
    // Keep up to three unread bytes: a UTF-8 sequence may straddle two reads.
    const std::size_t quedan = len_ - pos_;
    std::memmove(buf_, buf_ + pos_, quedan);
    inicioBuf_ += pos_;
    pos_ = 0;
    len_ = quedan;
    olvidaMarcas();
    const std::size_t k = fuente_.lee(buf_ + len_, kBuffer - len_);
    len_ += k;
    return k > 0;
  }

  // At the first byte above 127: check the rest of the source, then come back.
  void decide() {
    const unsigned long long desde = inicioBuf_ + pos_;
    ValidadorUtf8 v;
    fuente_.rebobina(desde);
    bool valido = true;
    for (;;) {
      const std::size_t k = fuente_.lee(buf_, kBuffer);
      if (k == 0) break;
      if (!v.alimenta(buf_, k)) {
        valido = false;
        break;
      }
    }
    estado_ = valido && v.completo() ? Estado::Utf8 : Estado::Cp1252;
    // A byte-order mark at the very start is not text.
    unsigned long long vuelta = desde;
    if (estado_ == Estado::Utf8 && desde == 0) {
      char bom[3] = {};
      fuente_.rebobina(0);
      std::size_t leidos = 0;
      while (leidos < 3) {
        const std::size_t k = fuente_.lee(bom + leidos, 3 - leidos);
        if (k == 0) break;
        leidos += k;
      }
      if (leidos == 3 && std::memcmp(bom, "\xEF\xBB\xBF", 3) == 0) vuelta = 3;
    }
    fuente_.rebobina(vuelta);
    inicioBuf_ = vuelta;
    pos_ = len_ = 0;
    olvidaMarcas();
  }

  // One UTF-8 character at pos_ (the source was checked, so it is complete).
  void anadeUtf8(std::string& linea, bool& cortada) {
    // A source may hand out fewer bytes than asked: read until the character is whole.
    CaracterUtf8 c = leeUtf8(std::string_view(buf_ + pos_, len_ - pos_));
    while (c.estado == EstadoUtf8::Truncado && rellena())
      c = leeUtf8(std::string_view(buf_ + pos_, len_ - pos_));
    if (c.estado != EstadoUtf8::Valido) {
      // Cannot happen on a checked source; treat the byte as unknown.
      ++pos_;
      char q = '?';
      anade(linea, &q, 1, cortada);
      return;
    }
    pos_ += c.largo;
    const int byte = unicodeACp1252(c.punto);
    const char ch = byte < 0 ? '?' : static_cast<char>(byte);
    anade(linea, &ch, 1, cortada);
  }

  FuenteBytes& fuente_;
  char buf_[kBuffer];
  std::size_t pos_ = 0, len_ = 0;
  Marca marcas_[kNumMarcas] = {kSinBuscar, kSinBuscar, kSinBuscar, kSinBuscar, kSinBuscar};
  std::string linea_;           // a line put together byte by byte
  std::size_t llanoHasta_ = 0;  // buf_[pos_, llanoHasta_) holds only plain text
  bool lineaEnBuffer_ = false;  // or else the line is buf_[inicioLinea_, finLinea_)
  std::size_t inicioLinea_ = 0, finLinea_ = 0;
  unsigned long long inicioBuf_ = 0;
  long long numero_ = 0;
  bool terminado_ = false;
  Estado estado_ = Estado::Indeciso;
};

bool contiene(std::string_view t, std::string_view s) { return t.find(s) != std::string_view::npos; }

bool esNombreCategoria(std::string_view t) {
  for (auto nombre : kNombresCategoria)
    if (t == nombre) return true;
  return false;
}

// One reading of a word file, step by step as the rules of the file go: a word
// line, then its body up to the line with '*', until the end marker, the 15th
// word or the end of the input.
class Lectura {
 public:
  Lectura(FuenteBytes& fuente, const OpcionesLectura& opciones)
      : lector_(fuente), opciones_(opciones), escucha_(static_cast<bool>(opciones.alSuceso)) {}

  ResultadoLectura leeTodo() {
    for (;;) {
      bool saltoLineaCorta = false;
      if (!leeLineaDePalabra(saltoLineaCorta)) {
        avisa(Suceso::FinSinFln);
        break;
      }
      if (esMarcaDeFin() || !cabeOtra()) break;
      empiezaPalabra(saltoLineaCorta);
      if (!leeCuerpo()) break;
    }
    r_.codificacion = lector_.codificacion();
    return std::move(r_);
  }

 private:
  // Events cost nothing when nobody listens: the program reads without a listener.
  void avisa(Suceso s, std::string_view texto = {}, int palabra = 0, int categoria = 0) {
    if (escucha_) opciones_.alSuceso(Aviso{s, lector_.numero(), std::string(texto), palabra, categoria});
  }

  // Reads a line; false at the end of the input.
  bool lee() {
    if (!lector_.siguiente(linea_, cortada_)) return false;
    if (cortada_) avisa(Suceso::LineaCortada, linea_, contadas_);
    return true;
  }

  // A word is expected: lines shorter than two characters are skipped. False
  // at the end of the input.
  bool leeLineaDePalabra(bool& saltoLineaCorta) {
    for (;;) {
      if (!lee()) return false;
      linea_ = sinBlancos(linea_);
      if (linea_.size() > 1) return true;
      if (linea_.size() == 1) {
        avisa(Suceso::LineaCortaSaltada, linea_);
        saltoLineaCorta = true;
      }
    }
  }

  // The end marker: "FLN" anywhere in the word line, in these capitals only.
  bool esMarcaDeFin() {
    if (contiene(linea_, "FLN")) {
      avisa(Suceso::Fin, linea_);
      return true;
    }
    if (contiene(mayusculas(linea_), "FLN")) avisa(Suceso::FlnMinusculas, linea_);
    return false;
  }

  // A word line met when 14 words are loaded ends the reading.
  bool cabeOtra() {
    if (contadas_ != kMaxPalabras) return true;
    avisa(Suceso::PalabraSobrante, linea_);
    return false;
  }

  // The word line becomes the next word, loaded unless a bad key came before.
  void empiezaPalabra(bool saltoLineaCorta) {
    ++contadas_;
    actual_ = nullptr;
    if (!r_.error) {
      r_.palabras.push_back(PalabraCargada{lector_.numero(), std::string(linea_), {}});
      actual_ = &r_.palabras.back();
    }
    dada_ = {};
    if (saltoLineaCorta) avisa(Suceso::PalabraTrasLineaCorta, linea_, contadas_);
    avisa(Suceso::PalabraLeida, linea_, contadas_);
  }

  // The word's body, up to the line with '*'. False when reading ends inside it.
  bool leeCuerpo() {
    for (;;) {
      if (!lee()) {
        avisa(Suceso::FinSinAsterisco, {}, contadas_);
        return false;
      }
      if (linea_.empty()) continue;
      if (lector_.contieneAsterisco()) {
        finDePalabra();
        return true;
      }
      if (!lector_.contieneDosPuntos()) {
        if (escucha_) avisa(Suceso::LineaIgnorada, sinBlancos(linea_), contadas_);
        continue;
      }
      if (!lineaDeClave()) return false;
    }
  }

  // The line with '*' ends the word; nothing else on it is read.
  void finDePalabra() {
    if (escucha_ && lector_.contieneDosPuntos()) avisa(Suceso::ValorPerdido, sinBlancos(linea_), contadas_);
  }

  // A key, a colon and the value. False when a bad key ends the reading.
  bool lineaDeClave() {
    std::string resto(sinBlancos(linea_));
    const std::string clave = separaCampo(resto);
    const bool valorEsNombre = esNombreCategoria(std::string_view(resto).substr(0, resto.find(':')));
    std::string valor = separaCampo(resto);
    const NumeroClave numero = convierteClave(clave);
    if (!numero.esNumero) return claveErronea(clave);
    if (numero.valor < 1 || numero.valor > kNumCategorias) {
      avisa(Suceso::ClaveFueraDeRango, clave, contadas_);
      return true;
    }
    guardaValor(static_cast<int>(numero.valor), valorEsNombre, std::move(valor));
    return true;
  }

  // A key neither a category name nor a whole number: the first one refuses the
  // file; reading goes on only when asked to, and loads nothing more.
  bool claveErronea(const std::string& clave) {
    Aviso a{Suceso::ClaveErronea, lector_.numero(), clave, contadas_, 0};
    if (opciones_.alSuceso) opciones_.alSuceso(a);
    if (!r_.error) r_.error = a;
    actual_ = nullptr;  // what follows a bad key is never loaded
    return opciones_.seguirTrasError;
  }

  // The value as the expected answer of category k: without blanks at the
  // ends, cut to 66 characters, a later one replacing an earlier one.
  void guardaValor(int k, bool valorEsNombre, std::string valor) {
    if (valorEsNombre) avisa(Suceso::ValorEsCategoria, valor, contadas_, k);
    quitaBlancos(valor);
    if (valor.size() > kLargoRespuesta) avisa(Suceso::ValorCortado, valor, contadas_, k);
    avisa(Suceso::ValorLeido, valor, contadas_, k);
    if (valor.size() > kLargoRespuesta) valor.resize(kLargoRespuesta);
    if (dada_[k]) avisa(Suceso::ValorRepetido, valor, contadas_, k);
    dada_[k] = true;
    if (actual_) actual_->soluciones[k - 1] = std::move(valor);
  }

  LectorLineas lector_;
  const OpcionesLectura& opciones_;
  const bool escucha_;
  ResultadoLectura r_;
  int contadas_ = 0;  // words met, also after a bad key when reading goes on
  // The current line, valid until the next read. Its blanks at both ends are
  // removed where the rules look at more than whether it is empty or holds a
  // '*' or a ':', which blanks cannot change.
  std::string_view linea_;
  bool cortada_ = false;
  PalabraCargada* actual_ = nullptr;             // the word being read, null when not loaded
  std::array<bool, kNumCategorias + 1> dada_{};  // the categories its key lines named
};

}  // namespace

Codificacion detectaCodificacion(FuenteBytes& fuente) {
  fuente.rebobina(0);
  ValidadorUtf8 v;
  char buf[kBuffer];
  // The first three bytes may come in more than one read.
  std::string inicio;
  for (;;) {
    const std::size_t k = fuente.lee(buf, sizeof buf);
    if (k == 0) break;
    if (inicio.size() < 3) inicio.append(buf, std::min<std::size_t>(k, 3 - inicio.size()));
    if (!v.alimenta(buf, k)) return Codificacion::Windows1252;
  }
  const bool bom = inicio == "\xEF\xBB\xBF";
  return v.completo() && (v.multibyte() || bom) ? Codificacion::Utf8 : Codificacion::Windows1252;
}

ResultadoLectura leePalabras(FuenteBytes& fuente, const OpcionesLectura& opciones) {
  return Lectura(fuente, opciones).leeTodo();
}

}  // namespace telvio

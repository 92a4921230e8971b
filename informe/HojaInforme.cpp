#include "HojaInforme.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace telvio {

namespace {

// The cell formats the workbook uses, as data, so that a change of look also
// changes the workbook's fingerprint.
enum class Formato { Ninguno, Titulo, Porcentaje };
struct Estilo {
  bool negrita;
  std::uint32_t fondo;  // 0: none
  const char* numero;   // "": general
};
constexpr Estilo kEstilos[] = {{false, 0, ""}, {true, 0xE3F2FD, ""}, {false, 0, "0%"}};

// Everything the workbook is made of, as calls. The sheets are filled through
// it twice over when a report is written again: once into a fingerprint, and
// into the file only when that changed.
class Destino {
 public:
  virtual ~Destino() = default;
  virtual void hoja(const char* nombre) = 0;
  virtual void columna(lxw_col_t c, double ancho) = 0;
  // The title row frozen, and a filter over its `columnas` columns.
  virtual void titulos(lxw_col_t columnas) = 0;
  virtual void texto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) = 0;
  virtual void numero(lxw_row_t f, lxw_col_t c, double n, Formato formato) = 0;
};

class Huella final : public Destino {
 public:
  Huella() {
    for (const Estilo& e : kEstilos) {
      mezcla(e.negrita ? 1 : 0);
      mezcla(e.fondo);
      mezcla(std::string_view(e.numero));
    }
  }
  std::uint64_t valor() const { return h_; }
  void hoja(const char* nombre) override {
    mezcla(1);
    mezcla(std::string_view(nombre));
  }
  void columna(lxw_col_t c, double ancho) override {
    mezcla(2);
    mezcla(c);
    mezcla(ancho);
  }
  void titulos(lxw_col_t columnas) override {
    mezcla(3);
    mezcla(columnas);
  }
  void texto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) override {
    mezcla(4);
    mezcla(f);
    mezcla(c);
    mezcla(s);
    mezcla(static_cast<int>(formato));
  }
  void numero(lxw_row_t f, lxw_col_t c, double n, Formato formato) override {
    mezcla(5);
    mezcla(f);
    mezcla(c);
    mezcla(n);
    mezcla(static_cast<int>(formato));
  }

 private:
  // FNV-1a over the bytes; a text goes with its length, so that no two
  // different sequences of calls read the same.
  void bytes(const void* p, std::size_t n) {
    for (const unsigned char* b = static_cast<const unsigned char*>(p); n--; ++b) {
      h_ ^= *b;
      h_ *= 1099511628211ULL;
    }
  }
  void mezcla(std::string_view s) {
    mezcla(s.size());
    bytes(s.data(), s.size());
  }
  template <class T>
  void mezcla(T n) {
    bytes(&n, sizeof n);
  }
  std::uint64_t h_ = 1469598103934665603ULL;
};

class Libro final : public Destino {
 public:
  explicit Libro(lxw_workbook* libro) : libro_(libro) {
    formatos_.push_back(nullptr);  // Formato::Ninguno: the sheet's default
    for (const Estilo& e : std::span(kEstilos).subspan(1)) {
      lxw_format* f = workbook_add_format(libro_);
      if (e.negrita) format_set_bold(f);
      if (e.fondo) format_set_bg_color(f, e.fondo);
      if (*e.numero) format_set_num_format(f, e.numero);
      formatos_.push_back(f);
    }
  }
  void hoja(const char* nombre) override {
    h_ = workbook_add_worksheet(libro_, nombre);
    if (!h_) throw std::runtime_error(std::string("no se pudo crear la hoja ") + nombre);
  }
  void columna(lxw_col_t c, double ancho) override {
    comprueba(worksheet_set_column(h_, c, c, ancho, nullptr));
  }
  void titulos(lxw_col_t columnas) override {
    worksheet_freeze_panes(h_, 1, 0);
    comprueba(worksheet_autofilter(h_, 0, 0, 0, static_cast<lxw_col_t>(columnas - 1)));
  }
  void texto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) override {
    // Written as text always: an answer that begins with '=' stays an answer.
    if (s.empty()) return;
    const std::string t(s);
    comprueba(worksheet_write_string(h_, f, c, t.c_str(), formato_(formato)));
  }
  void numero(lxw_row_t f, lxw_col_t c, double n, Formato formato) override {
    comprueba(worksheet_write_number(h_, f, c, n, formato_(formato)));
  }

 private:
  lxw_format* formato_(Formato f) { return formatos_[static_cast<std::size_t>(f)]; }
  static void comprueba(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(e));
  }
  lxw_workbook* libro_;
  lxw_worksheet* h_ = nullptr;
  std::vector<lxw_format*> formatos_;
};

void titulos(Destino& d, const char* hoja, std::initializer_list<std::pair<const char*, double>> columnas) {
  d.hoja(hoja);
  lxw_col_t c = 0;
  for (const auto& [texto, ancho] : columnas) {
    d.columna(c, ancho);
    d.texto(0, c++, texto, Formato::Titulo);
  }
  d.titulos(c);
}

void llena(Destino& d, const InformeFichero& f) {
  titulos(d, kHojaClase,
          {{"Alumno", 32},
           {"Grupo", 12},
           {"Aciertos", 10},
           {"Fallos", 10},
           {"Fecha", 17},
           {"Envíos", 8},
           {"Aciertos de cada envío %", 26},
           {"Categoría más débil", 24},
           {"Aciertos en ella", 16},
           {"Respuestas en ella", 18},
           {"Por debajo del umbral", 20}});
  lxw_row_t r = 1;
  for (const auto& a : f.alumnos) {
    std::string intentos;
    for (const auto& i : a.intentos) intentos += (intentos.empty() ? "" : " → ") + std::to_string(i.pa);
    d.texto(r, 0, a.alumno, Formato::Ninguno);
    d.texto(r, 1, a.grupo, Formato::Ninguno);
    d.numero(r, 2, a.pa / 100.0, Formato::Porcentaje);
    d.numero(r, 3, a.pf / 100.0, Formato::Porcentaje);
    d.texto(r, 4, a.fecha, Formato::Ninguno);
    d.numero(r, 5, a.envios, Formato::Ninguno);
    d.texto(r, 6, intentos, Formato::Ninguno);
    d.texto(r, 7, textoCategoriaDebil(a), Formato::Ninguno);
    // The weakest categories named together have the same figures (the same
    // rate of the same number of answers); "ninguna" and "—" have none.
    if (!a.categoriasDebiles.empty()) {
      d.numero(r, 8, a.categoriasDebiles.front().aciertos, Formato::Ninguno);
      d.numero(r, 9, a.categoriasDebiles.front().total, Formato::Ninguno);
    }
    d.texto(r, 10, a.bajoUmbral ? "sí" : "no", Formato::Ninguno);
    ++r;
  }

  titulos(d, kHojaPalabras,
          {{"Puesto", 8},
           {"Palabra", 20},
           {"Categoría", 14},
           {"Respuesta correcta", 20},
           {"Aciertos", 10},
           {"Respuestas acertadas", 20},
           {"Respuestas", 12},
           {"Respuestas equivocadas más frecuentes", 48}});
  r = 1;
  for (const auto& p : f.clase.preguntas) {
    std::string errores;
    for (const auto& [respuesta, veces] : p.errores) {
      if (!errores.empty()) errores += ", ";
      errores += (respuesta.empty() ? std::string("(en blanco)") : "«" + respuesta + "»") + " ×" +
                 std::to_string(veces);
    }
    d.numero(r, 0, p.puesto, Formato::Ninguno);
    d.texto(r, 1, p.palabra, Formato::Ninguno);
    d.texto(r, 2, p.categoria, Formato::Ninguno);
    d.texto(r, 3, p.esperada, Formato::Ninguno);
    d.numero(r, 4, p.total ? static_cast<double>(p.aciertos) / p.total : 0.0, Formato::Porcentaje);
    d.numero(r, 5, p.aciertos, Formato::Ninguno);
    d.numero(r, 6, p.total, Formato::Ninguno);
    d.texto(r, 7, errores, Formato::Ninguno);
    ++r;
  }
}

}  // namespace

std::uint64_t huellaHojaInforme(const InformeFichero& f) {
  Huella h;
  llena(h, f);
  return h.valor();
}

std::string hojaInforme(const InformeFichero& f) {
  // The library writes only to a path: a private temporary file, read back.
  QTemporaryFile temporal;
  if (!temporal.open()) throw std::runtime_error(temporal.errorString().toStdString());
  lxw_workbook* libro = workbook_new(QFile::encodeName(temporal.fileName()).constData());
  if (!libro) throw std::runtime_error(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE));
  std::string error;
  try {
    Libro destino(libro);
    llena(destino, f);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Closing writes the file and frees the workbook, also after an error.
  const lxw_error cierre = workbook_close(libro);
  if (error.empty() && cierre != LXW_NO_ERROR) error = lxw_strerror(cierre);
  if (!error.empty()) throw std::runtime_error(error);
  const QByteArray bytes = temporal.readAll();
  return bytes.toStdString();
}

}  // namespace telvio

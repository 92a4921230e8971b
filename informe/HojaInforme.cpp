#include "HojaInforme.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace telvio {

namespace {

// The cell formats the workbook uses, as data, so that a change of look also
// changes the workbook's fingerprint. A text wraps between words when its
// column is at its widest; a figure stands in the middle of its column, so
// that it never touches the text of the cell beside it; every cell of a row
// begins at the row's top, level with a neighbour that wraps.
enum class Formato { Ninguno, Titulo, Porcentaje };
struct Estilo {
  bool negrita;
  std::uint32_t fondo;  // 0: none
  const char* numero;   // "": general
  std::uint8_t alineacion;
  std::uint8_t vertical;
  bool ajusta;
};
// A text, a figure, a title, a percentage.
constexpr Estilo kEstilos[] = {{false, 0, "", LXW_ALIGN_LEFT, LXW_ALIGN_VERTICAL_TOP, true},
                               {false, 0, "", LXW_ALIGN_CENTER, LXW_ALIGN_VERTICAL_TOP, false},
                               {true, 0xE3F2FD, "", LXW_ALIGN_CENTER, LXW_ALIGN_VERTICAL_BOTTOM, true},
                               {false, 0, "0%", LXW_ALIGN_CENTER, LXW_ALIGN_VERTICAL_TOP, false}};
constexpr std::size_t estiloDe(Formato formato, bool cifra) {
  switch (formato) {
    case Formato::Titulo:
      return 2;
    case Formato::Porcentaje:
      return 3;
    case Formato::Ninguno:
      break;
  }
  return cifra ? 1 : 0;
}

// How every sheet prints: landscape on A4, as many pages tall as it takes but
// one page wide, the title row on every page, the cells' lines printed and
// each page numbered.
struct Impresion {
  std::uint8_t papel;  // 9: A4
  bool apaisada;
  std::uint16_t paginasDeAncho, paginasDeAlto;  // 0: as many as it takes
  double margenLado, margenArriba;              // inches: narrow, for a larger print
  bool lineas;
  const char* pie;
};
constexpr Impresion kImpresion{9, true, 1, 0, 0.4, 0.6, true, "&CPágina &P de &N"};

// Column widths in the spreadsheet's unit, the width of a digit. A column is
// as wide as its longest cell up to its maximum, then its texts wrap; never
// narrower than its longest word, which would be cut in two; its title wraps
// beyond kTituloEnUnaLinea rather than widen a column of short figures.
constexpr double kTituloEnUnaLinea = 12;
constexpr double kMargen = 1.5;    // both sides' room, so no text touches the line
constexpr double kAltoLinea = 15;  // points: a line of the workbook's 11-point text

// The width of a text of one line, in digits: what the usual sans-serif faces
// give (Calibri, which the workbook names, and the wider faces that stand in
// for it where it is missing), on the generous side: a text measured too
// narrow would wrap onto a line its row has no room for.
double anchoTexto(std::string_view utf8, bool negrita) {
  double ancho = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const std::size_t largo = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string_view c = utf8.substr(i, largo);
    i += largo;
    if (largo == 1 && std::string_view(" .,;:'!|()-/ilIjtfr").find(c[0]) != std::string_view::npos)
      ancho += 0.6;
    else if (c == "m" || c == "w" || c == "M" || c == "W" || c == "%" || c == "→" || c == "×" || c == "—")
      ancho += 1.5;
    else if ((largo == 1 && std::isupper(b)) || c == "Á" || c == "É" || c == "Í" || c == "Ó" || c == "Ú" ||
             c == "Ñ" || c == "Ü")
      ancho += 1.25;
    else
      ancho += 1;
  }
  return negrita ? ancho * 1.1 : ancho;
}

// A figure as the sheet shows it.
std::string cifra(double n, Formato formato) {
  char texto[32];
  if (formato == Formato::Porcentaje)
    std::snprintf(texto, sizeof texto, "%.0f%%", n * 100);
  else
    std::snprintf(texto, sizeof texto, "%g", n);
  return texto;
}

// How many lines a text takes in a column `ancho` digits wide, wrapped
// between words as the spreadsheet wraps it.
int lineas(std::string_view texto, double ancho, bool negrita) {
  int n = 1;
  double linea = 0;
  const double blanco = anchoTexto(" ", negrita);
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t fin = std::min(texto.find(' ', i), texto.size());
    const double palabra = anchoTexto(texto.substr(i, fin - i), negrita);
    if (linea > 0 && linea + blanco + palabra > ancho) {
      ++n;
      linea = palabra;
    } else {
      linea += (linea > 0 ? blanco : 0) + palabra;
    }
    i = fin + 1;
  }
  return n;
}

// The longest word of a text.
double palabraMasLarga(std::string_view texto, bool negrita) {
  double mayor = 0;
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t fin = std::min(texto.find(' ', i), texto.size());
    mayor = std::max(mayor, anchoTexto(texto.substr(i, fin - i), negrita));
    i = fin + 1;
  }
  return mayor;
}

// Everything the workbook is made of, as calls. The sheets are filled through
// it twice over when a report is written again: once into a fingerprint, and
// into the file only when that changed. The columns' widths, the rows' heights
// and the page set-up follow from the cells written, once a sheet is finished.
class Destino {
 public:
  virtual ~Destino() = default;
  // A new sheet; the one before is finished.
  void hoja(const char* nombre) {
    terminaHoja();
    empiezaHoja(nombre);
  }
  // A column's widest before its texts wrap.
  void columna(lxw_col_t c, double maximo) {
    if (c >= maximos_.size()) maximos_.resize(c + 1u, LXW_DEF_COL_WIDTH);
    maximos_[c] = maximo;
  }
  // The title row frozen, and a filter over its `columnas` columns.
  virtual void titulos(lxw_col_t columnas) = 0;
  void texto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) {
    celdas_.push_back({f, c, std::string(s), formato == Formato::Titulo});
    escribeTexto(f, c, s, formato);
  }
  void numero(lxw_row_t f, lxw_col_t c, double n, Formato formato) {
    celdas_.push_back({f, c, cifra(n, formato), false});
    escribeNumero(f, c, n, formato);
  }
  // The open sheet's widths, heights and page set-up; nothing without one.
  void terminaHoja() {
    if (celdas_.empty()) return;
    // What each column's cells ask of its width.
    struct Medida {
      double contenido = 0, titulo = 0, palabra = 0;
    };
    std::vector<Medida> medidas;
    for (const Celda& k : celdas_) {
      if (k.c >= medidas.size()) medidas.resize(k.c + 1u);
      Medida& m = medidas[k.c];
      double& largo = k.titulo ? m.titulo : m.contenido;
      largo = std::max(largo, anchoTexto(k.texto, k.titulo));
      m.palabra = std::max(m.palabra, palabraMasLarga(k.texto, k.titulo));
    }
    std::vector<double> anchos;
    for (lxw_col_t c = 0; c < medidas.size(); ++c) {
      const Medida& m = medidas[c];
      const double maximo = c < maximos_.size() ? maximos_[c] : LXW_DEF_COL_WIDTH;
      anchos.push_back(std::max(
          m.palabra, std::min(std::max(m.contenido, std::min(m.titulo, kTituloEnUnaLinea)), maximo)));
      anchoColumna(c, anchos.back() + kMargen);
    }
    // A row as tall as its cell of most lines: the spreadsheet does not
    // measure a row of wrapped text when it opens the file.
    std::map<lxw_row_t, int> altas;
    for (const Celda& k : celdas_) {
      const int n = lineas(k.texto, anchos[k.c], k.titulo);
      if (n > 1) altas[k.f] = std::max(altas[k.f], n);
    }
    for (const auto& [f, n] : altas) altoFila(f, n * kAltoLinea);
    imprime();
    celdas_.clear();
    maximos_.clear();
  }

 protected:
  virtual void empiezaHoja(const char* nombre) = 0;
  virtual void anchoColumna(lxw_col_t c, double ancho) = 0;
  virtual void altoFila(lxw_row_t f, double alto) = 0;
  virtual void imprime() = 0;
  virtual void escribeTexto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) = 0;
  virtual void escribeNumero(lxw_row_t f, lxw_col_t c, double n, Formato formato) = 0;

 private:
  struct Celda {
    lxw_row_t f;
    lxw_col_t c;
    std::string texto;  // as shown
    bool titulo;
  };
  std::vector<Celda> celdas_;
  std::vector<double> maximos_;
};

class Huella final : public Destino {
 public:
  Huella() {
    for (const Estilo& e : kEstilos) {
      mezcla(e.negrita ? 1 : 0);
      mezcla(e.fondo);
      mezcla(std::string_view(e.numero));
      mezcla(e.alineacion);
      mezcla(e.vertical);
      mezcla(e.ajusta);
    }
  }
  std::uint64_t valor() const { return h_; }
  void titulos(lxw_col_t columnas) override {
    mezcla(3);
    mezcla(columnas);
  }

 protected:
  void empiezaHoja(const char* nombre) override {
    mezcla(1);
    mezcla(std::string_view(nombre));
  }
  void anchoColumna(lxw_col_t c, double ancho) override {
    mezcla(2);
    mezcla(c);
    mezcla(ancho);
  }
  void altoFila(lxw_row_t f, double alto) override {
    mezcla(7);
    mezcla(f);
    mezcla(alto);
  }
  void imprime() override {
    mezcla(6);
    mezcla(kImpresion.papel);
    mezcla(kImpresion.apaisada);
    mezcla(kImpresion.paginasDeAncho);
    mezcla(kImpresion.paginasDeAlto);
    mezcla(kImpresion.margenLado);
    mezcla(kImpresion.margenArriba);
    mezcla(kImpresion.lineas);
    mezcla(std::string_view(kImpresion.pie));
  }
  void escribeTexto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) override {
    mezcla(4);
    mezcla(f);
    mezcla(c);
    mezcla(s);
    mezcla(static_cast<int>(formato));
  }
  void escribeNumero(lxw_row_t f, lxw_col_t c, double n, Formato formato) override {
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
    for (const Estilo& e : kEstilos) {
      lxw_format* f = workbook_add_format(libro_);
      if (e.negrita) format_set_bold(f);
      if (e.fondo) format_set_bg_color(f, e.fondo);
      if (*e.numero) format_set_num_format(f, e.numero);
      format_set_align(f, e.alineacion);
      format_set_align(f, e.vertical);
      if (e.ajusta) format_set_text_wrap(f);
      formatos_.push_back(f);
    }
  }
  void titulos(lxw_col_t columnas) override {
    worksheet_freeze_panes(h_, 1, 0);
    comprueba(worksheet_autofilter(h_, 0, 0, 0, static_cast<lxw_col_t>(columnas - 1)));
  }

 protected:
  void empiezaHoja(const char* nombre) override {
    h_ = workbook_add_worksheet(libro_, nombre);
    if (!h_) throw std::runtime_error(std::string("no se pudo crear la hoja ") + nombre);
  }
  void anchoColumna(lxw_col_t c, double ancho) override {
    comprueba(worksheet_set_column(h_, c, c, ancho, nullptr));
  }
  void altoFila(lxw_row_t f, double alto) override { comprueba(worksheet_set_row(h_, f, alto, nullptr)); }
  void imprime() override {
    worksheet_set_paper(h_, kImpresion.papel);
    if (kImpresion.apaisada) worksheet_set_landscape(h_);
    worksheet_fit_to_pages(h_, kImpresion.paginasDeAncho, kImpresion.paginasDeAlto);
    worksheet_set_margins(h_, kImpresion.margenLado, kImpresion.margenLado, kImpresion.margenArriba,
                          kImpresion.margenArriba);
    comprueba(worksheet_repeat_rows(h_, 0, 0));
    if (kImpresion.lineas) worksheet_gridlines(h_, LXW_SHOW_ALL_GRIDLINES);
    comprueba(worksheet_set_footer(h_, kImpresion.pie));
  }
  void escribeTexto(lxw_row_t f, lxw_col_t c, std::string_view s, Formato formato) override {
    // Written as text always: an answer that begins with '=' stays an answer.
    if (s.empty()) return;
    const std::string t(s);
    comprueba(worksheet_write_string(h_, f, c, t.c_str(), formatos_[estiloDe(formato, false)]));
  }
  void escribeNumero(lxw_row_t f, lxw_col_t c, double n, Formato formato) override {
    comprueba(worksheet_write_number(h_, f, c, n, formatos_[estiloDe(formato, true)]));
  }

 private:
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
  for (const auto& [texto, maximo] : columnas) {
    d.columna(c, maximo);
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
           {"Categoría más débil", 40},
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
  h.terminaHoja();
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
    destino.terminaHoja();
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

#include "HojaInforme.h"

#include <xlsxwriter.h>

#include <stdexcept>

namespace telvio {

namespace {

class Hoja {
 public:
  Hoja(lxw_workbook* libro, const char* nombre, lxw_format* titulo) : h_(workbook_add_worksheet(libro, nombre)), titulo_(titulo) {
    if (!h_) throw std::runtime_error(std::string("no se pudo crear la hoja ") + nombre);
    worksheet_freeze_panes(h_, 1, 0);
  }
  void titulos(std::initializer_list<std::pair<const char*, double>> columnas) {
    lxw_col_t c = 0;
    for (const auto& [texto, ancho] : columnas) {
      worksheet_set_column(h_, c, c, ancho, nullptr);
      texto_(0, c++, texto, titulo_);
    }
    worksheet_autofilter(h_, 0, 0, 0, static_cast<lxw_col_t>(columnas.size() - 1));
  }
  void texto(lxw_row_t f, lxw_col_t c, const std::string& s) { texto_(f, c, s.c_str(), nullptr); }
  void numero(lxw_row_t f, lxw_col_t c, double n, lxw_format* formato = nullptr) {
    comprueba(worksheet_write_number(h_, f, c, n, formato));
  }

 private:
  void texto_(lxw_row_t f, lxw_col_t c, const char* s, lxw_format* formato) {
    // Written as text always: an answer that begins with '=' stays an answer.
    if (*s) comprueba(worksheet_write_string(h_, f, c, s, formato));
  }
  static void comprueba(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(e));
  }
  lxw_worksheet* h_;
  lxw_format* titulo_;
};

void llena(lxw_workbook* libro, const InformeFichero& f) {
  lxw_format* titulo = workbook_add_format(libro);
  format_set_bold(titulo);
  format_set_bg_color(titulo, 0xE3F2FD);
  lxw_format* pct = workbook_add_format(libro);
  format_set_num_format(pct, "0%");

  Hoja clase(libro, kHojaClase, titulo);
  clase.titulos({{"Alumno", 32}, {"Grupo", 12}, {"Aciertos", 10}, {"Fallos", 10}, {"Fecha", 17},
                 {"Envíos", 8}, {"Aciertos de cada envío %", 26}, {"Categoría más débil", 24},
                 {"Aciertos en ella", 16}, {"Respuestas en ella", 18}, {"Por debajo del umbral", 20}});
  lxw_row_t r = 1;
  for (const auto& a : f.alumnos) {
    std::string intentos;
    for (const auto& i : a.intentos) intentos += (intentos.empty() ? "" : " → ") + std::to_string(i.pa);
    clase.texto(r, 0, a.alumno);
    clase.texto(r, 1, a.grupo);
    clase.numero(r, 2, a.pa / 100.0, pct);
    clase.numero(r, 3, a.pf / 100.0, pct);
    clase.texto(r, 4, a.fecha);
    clase.numero(r, 5, a.envios);
    clase.texto(r, 6, intentos);
    clase.texto(r, 7, a.categoriaDebil);
    if (a.pctCategoriaDebil >= 0) {
      clase.numero(r, 8, a.aciertosDebil);
      clase.numero(r, 9, a.totalDebil);
    }
    clase.texto(r, 10, a.bajoUmbral ? "sí" : "no");
    ++r;
  }

  Hoja palabras(libro, kHojaPalabras, titulo);
  palabras.titulos({{"Puesto", 8}, {"Palabra", 20}, {"Categoría", 14}, {"Respuesta correcta", 20},
                    {"Aciertos", 10}, {"Respuestas acertadas", 20}, {"Respuestas", 12},
                    {"Respuestas equivocadas más frecuentes", 48}});
  r = 1;
  for (const auto& p : f.preguntas) {
    std::string errores;
    for (const auto& [respuesta, veces] : p.errores) {
      if (!errores.empty()) errores += ", ";
      errores += (respuesta.empty() ? std::string("(en blanco)") : "«" + respuesta + "»") + " ×" + std::to_string(veces);
    }
    palabras.numero(r, 0, p.puesto);
    palabras.texto(r, 1, p.palabra);
    palabras.texto(r, 2, p.categoria);
    palabras.texto(r, 3, p.esperada);
    palabras.numero(r, 4, p.total ? static_cast<double>(p.aciertos) / p.total : 0.0, pct);
    palabras.numero(r, 5, p.aciertos);
    palabras.numero(r, 6, p.total);
    palabras.texto(r, 7, errores);
    ++r;
  }
}

}  // namespace

void escribeHojaInforme(const InformeFichero& f, const std::string& ruta) {
  lxw_workbook* libro = workbook_new(ruta.c_str());
  if (!libro) throw std::runtime_error("No se puede escribir " + ruta + ".");
  std::string error;
  try {
    llena(libro, f);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Closing writes the file and frees the workbook, also after an error.
  const lxw_error cierre = workbook_close(libro);
  if (error.empty() && cierre != LXW_NO_ERROR) error = lxw_strerror(cierre);
  if (!error.empty()) throw std::runtime_error("No se puede escribir " + ruta + ": " + error + ".");
}

}  // namespace telvio

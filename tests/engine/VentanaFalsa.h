#pragma once
// A window that remembers what the engine told it, for the engine's tests.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ventana.h"

namespace telvio {

class VentanaFalsa : public Ventana {
 public:
  struct Formato {
    std::string campo;
    int inicio, largo;
    Color color;
    bool negrita;
  };
  struct Mensaje {
    std::string texto, titulo;
  };

  // State of the window as the engine left it.
  std::map<std::string, std::string> textos;
  std::map<std::string, std::vector<std::string>> memos;
  std::set<std::string> marcadas;
  std::map<std::string, bool> visibles;
  std::map<std::string, bool> habilitados;
  std::vector<Formato> formatos;
  std::map<std::string, int> posiciones;
  std::map<std::string, int> numeros;
  std::string foco;
  std::string pagina = "TabSheet3";
  std::vector<std::string> filas;
  std::string resp;
  int respIndex = 0;
  std::vector<Mensaje> mensajes;
  std::vector<std::string> errores;
  int vecesMostrada = 0;
  std::optional<int> terminado;
  std::vector<std::string> carpetasDialogo, filtrosDialogo;

  // Answers of the file dialog, in order; an empty optional is a cancel.
  std::deque<std::optional<std::string>> respuestasDialogo;
  // The pupil's choice in the send error box, and the answers of the dialog
  // that saves the results, with the names it proposed.
  bool guardarTrasError = false;
  std::deque<std::optional<std::string>> respuestasGuardar;
  std::vector<std::string> nombresPropuestos;
  // Called when the focus leaves a control, as the real window's exit handlers are.
  std::function<void(const std::string&)> alDejarFoco;
  // The tab order of the analysis page.
  std::vector<std::string> ordenTab = {"RichEdit1", "RichEdit2", "RichEdit3", "RichEdit4",
                                       "RichEdit5", "RichEdit6", "RichEdit7", "Corregir"};

  static std::string nombre(Control c) { return std::string(nombreControl(c)); }
  void ponTexto(const std::string& control, const std::string& texto);
  std::string leeTexto(const std::string& control);
  void enfoca(const std::string& control);

  // Presses row `fila` (1-based) of the word panel as the panel reports it.
  void pulsaFila(int fila);
  bool visible(const std::string& control) const;
  // The formats applied to a field since the last time its text was written.
  std::vector<Formato> formatosDe(const std::string& campo) const;

  // The window's operations, recorded under each control's name.
  void ponTexto(Control control, const std::string& texto) override { ponTexto(nombre(control), texto); }
  std::string leeTexto(Control control) override { return leeTexto(nombre(control)); }
  void borraLineas(Control memo) override { memos[nombre(memo)].clear(); }
  void anadeLinea(Control memo, const std::string& linea) override { memos[nombre(memo)].push_back(linea); }
  void marca(Control casilla, bool marcada) override;
  void muestra(Control control, bool visible) override { visibles[nombre(control)] = visible; }
  void habilita(Control control, bool h) override { habilitados[nombre(control)] = h; }
  void formatea(Control campo, int inicio, int largo, Color color, bool negrita) override {
    formatos.push_back({nombre(campo), inicio, largo, color, negrita});
  }
  void enfoca(Control control) override { enfoca(nombre(control)); }
  void enfocaSiguiente(Control desde, bool adelante) override;
  std::optional<Control> controlConFoco() override { return controlLlamado(foco); }
  void ponPosicion(Control barra, int p) override { posiciones[nombre(barra)] = p; }
  void ponNumero(Control indicador, int n) override { numeros[nombre(indicador)] = n; }
  void activaPagina(Control p) override { pagina = nombre(p); }
  Control paginaActiva() override { return controlLlamado(pagina).value(); }
  void vaciaPanel() override { filas.clear(); }
  void anadeFila(const std::string& texto) override { filas.push_back(texto); }
  std::string respPanel() override { return resp; }
  int respIndexPanel() override { return respIndex; }
  std::optional<std::string> pideFichero(const std::string& carpeta, const std::string& filtro) override;
  void mensaje(const std::string& texto, const std::string& titulo) override {
    mensajes.push_back({texto, titulo});
  }
  void error(const std::string& texto) override { errores.push_back(texto); }
  bool errorEnvio(const std::string& texto) override {
    errores.push_back(texto);
    return guardarTrasError;
  }
  std::optional<std::string> pideFicheroResultados(const std::string& nombre) override {
    nombresPropuestos.push_back(nombre);
    if (respuestasGuardar.empty()) return std::nullopt;
    auto r = respuestasGuardar.front();
    respuestasGuardar.pop_front();
    return r;
  }
  void muestraVentana() override { ++vecesMostrada; }
  void termina(int codigo) override { terminado = codigo; }
};

}  // namespace telvio

#pragma once
// Just enough of a main window for pressing "Enviar correo" through the
// engine: memos, message boxes and error boxes are recorded, the rest ignored.

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Ventana.h"

namespace telvio::prueba {

class VentanaMinima : public Ventana {
 public:
  static std::string nombre(Control c) { return std::string(nombreControl(c)); }
  std::map<std::string, std::vector<std::string>> memos;
  std::map<std::string, std::string> textos;
  std::vector<std::string> mensajes;  // titles of the message boxes shown
  std::vector<std::string> errores;   // texts of the error boxes shown
  bool lineasEnOtroHilo = false;      // a memo line arrived off the GUI thread

  void ponTexto(Control c, const std::string& t) override { textos[nombre(c)] = t; }
  std::string leeTexto(Control control) override {
    const std::string c = nombre(control);
    if (!memos.count(c)) return textos[c];
    std::string t;
    for (const auto& l : memos[c]) t += l + "\r\n";
    return t;
  }
  void borraLineas(Control memo) override { memos[nombre(memo)].clear(); }
  void anadeLinea(Control memo, const std::string& linea) override {
    lineasEnOtroHilo |= std::this_thread::get_id() != hiloGui_;
    memos[nombre(memo)].push_back(linea);
  }
  void marca(Control, bool) override {}
  void muestra(Control, bool) override {}
  void habilita(Control, bool) override {}
  void formatea(Control, int, int, Color, bool) override {}
  void enfoca(Control) override {}
  void enfocaSiguiente(Control, bool) override {}
  std::optional<Control> controlConFoco() override { return std::nullopt; }
  void ponPosicion(Control, int) override {}
  void ponNumero(Control, int) override {}
  void activaPagina(Control p) override { pagina_ = p; }
  Control paginaActiva() override { return pagina_; }
  void vaciaPanel() override {}
  void anadeFila(const std::string&) override {}
  std::string respPanel() override { return {}; }
  int respIndexPanel() override { return respIndex; }
  int respIndex = 0;  // the word chosen in the panel
  std::optional<std::string> pideFichero(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void mensaje(const std::string&, const std::string& titulo) override { mensajes.push_back(titulo); }
  void error(const std::string& texto) override { errores.push_back(texto); }
  // The send error box: recorded as an error; the pupil asks to save the
  // results into `ficheroResultados` when it is set.
  std::optional<std::string> ficheroResultados;
  std::vector<std::string> nombresPropuestos;
  bool errorEnvio(const std::string& texto) override {
    errores.push_back(texto);
    return ficheroResultados.has_value();
  }
  std::optional<std::string> pideFicheroResultados(const std::string& nombre) override {
    nombresPropuestos.push_back(nombre);
    return ficheroResultados;
  }
  void muestraVentana() override {}
  void termina(int) override {}

 private:
  std::thread::id hiloGui_ = std::this_thread::get_id();
  Control pagina_ = Control::TabSheet1;
};

}  // namespace telvio::prueba

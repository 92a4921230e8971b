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
  std::map<std::string, std::vector<std::string>> memos;
  std::map<std::string, std::string> textos;
  std::vector<std::string> mensajes;  // titles of the message boxes shown
  std::vector<std::string> errores;   // texts of the error boxes shown
  bool lineasEnOtroHilo = false;      // a memo line arrived off the GUI thread

  void ponTexto(const std::string& c, const std::string& t) override { textos[c] = t; }
  std::string leeTexto(const std::string& c) override {
    if (!memos.count(c)) return textos[c];
    std::string t;
    for (const auto& l : memos[c]) t += l + "\r\n";
    return t;
  }
  void borraLineas(const std::string& memo) override { memos[memo].clear(); }
  void anadeLinea(const std::string& memo, const std::string& linea) override {
    lineasEnOtroHilo |= std::this_thread::get_id() != hiloGui_;
    memos[memo].push_back(linea);
  }
  void marca(const std::string&, bool) override {}
  void muestra(const std::string&, bool) override {}
  void habilita(const std::string&, bool) override {}
  void formatea(const std::string&, int, int, Color, bool) override {}
  void enfoca(const std::string&) override {}
  void enfocaSiguiente(const std::string&, bool) override {}
  std::string controlConFoco() override { return {}; }
  void ponPosicion(const std::string&, int) override {}
  void ponNumero(const std::string&, int) override {}
  void activaPagina(const std::string& p) override { pagina_ = p; }
  std::string paginaActiva() override { return pagina_; }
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
  std::string pagina_ = "TabSheet1";
};

}  // namespace telvio::prueba

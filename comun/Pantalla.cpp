/*
 * Predicts from the command line and the environment alone whether a window could open, without
 * connecting to any display. The platform list comes from the last -platform option, else from
 * QT_QPA_PLATFORM, and one usable entry is enough. compruebaPantalla turns a negative answer into
 * a message.
 */
#include "Pantalla.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace telvio {

namespace {

// A variable set to an empty string counts as not set.
bool definida(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

// Whether one platform of the list can start here.
bool puedeIniciar(std::string_view plataforma) {
  // A platform may carry options after a colon ("xcb:nograb").
  plataforma = plataforma.substr(0, plataforma.find(':'));
  if (plataforma.starts_with("xcb")) return definida("DISPLAY");
  if (plataforma.starts_with("wayland")) return definida("WAYLAND_DISPLAY");
  return !plataforma.empty();
}

}  // namespace

bool hayPantalla(int argc, char** argv) {
  std::string lista;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      lista = argv[i + 1];
  if (lista.empty() && definida("QT_QPA_PLATFORM")) lista = std::getenv("QT_QPA_PLATFORM");
  if (lista.empty()) return definida("DISPLAY") || definida("WAYLAND_DISPLAY");
  // With "wayland;xcb" the entries start at 0 and 8; then inicio becomes 12, past the size of 11,
  // and the loop ends.
  for (std::size_t inicio = 0; inicio <= lista.size();) {
    std::size_t fin = lista.find(';', inicio);
    if (fin == std::string::npos) fin = lista.size();
    if (puedeIniciar(std::string_view(lista).substr(inicio, fin - inicio))) return true;
    inicio = fin + 1;
  }
  return false;
}

bool compruebaPantalla(const char* programa, int argc, char** argv, const char* alternativa) {
  if (hayPantalla(argc, argv)) return true;
  std::fprintf(stderr,
               "%s: no hay ninguna pantalla gráfica en la que abrir la ventana (no están definidas "
               "DISPLAY ni WAYLAND_DISPLAY); el programa se abre desde el escritorio.\n",
               programa);
  if (alternativa) std::fprintf(stderr, "%s\n", alternativa);
  return false;
}

}  // namespace telvio

/*
 * Keeps the controls' state in containers keyed by control name, so that a test can act as the
 * user and then read what was left there. Writing a text also drops that control's formats, and
 * moving the focus may run alDejarFoco. The file dialog answers from a queue the test fills
 * beforehand.
 */
#include "VentanaFalsa.h"

#include <algorithm>

namespace telvio {

void VentanaFalsa::pulsaFila(int fila) {
  respIndex = fila;
  // Row 0 or one past the end leaves resp empty, though respIndex keeps the number given.
  resp = fila >= 1 && fila <= static_cast<int>(filas.size()) ? filas[fila - 1] : "";
}

bool VentanaFalsa::visible(const std::string& control) const {
  auto it = visibles.find(control);
  return it != visibles.end() && it->second;
}

std::vector<VentanaFalsa::Formato> VentanaFalsa::formatosDe(const std::string& campo) const {
  std::vector<Formato> r;
  for (const auto& f : formatos)
    if (f.campo == campo) r.push_back(f);
  return r;
}

void VentanaFalsa::ponTexto(const std::string& control, const std::string& texto) {
  textos[control] = texto;
  // A new text starts out plain.
  std::erase_if(formatos, [&](const Formato& f) { return f.campo == control; });
}

std::string VentanaFalsa::leeTexto(const std::string& control) {
  // Memo lines win over a text stored under the same name, and the last line also ends in CR LF.
  if (auto m = memos.find(control); m != memos.end()) {
    std::string t;
    for (const auto& l : m->second) t += l + "\r\n";
    return t;
  }
  auto it = textos.find(control);
  return it == textos.end() ? "" : it->second;
}

void VentanaFalsa::marca(Control casilla, bool marcada) {
  if (marcada)
    marcadas.insert(nombre(casilla));
  else
    marcadas.erase(nombre(casilla));
}

void VentanaFalsa::enfoca(const std::string& control) {
  if (control == foco) return;
  const std::string antes = foco;
  // Set before the callback, which therefore already sees the new focus.
  foco = control;
  if (!antes.empty() && alDejarFoco) alDejarFoco(antes);
}

void VentanaFalsa::enfocaSiguiente(Control desde, bool adelante) {
  auto it = std::find(ordenTab.begin(), ordenTab.end(), nombre(desde));
  if (it == ordenTab.end()) return;
  const auto i = static_cast<std::size_t>(it - ordenTab.begin());
  const std::size_t n = ordenTab.size();
  // Wraps at both ends: with eight controls, back from 0 gives (0 + 8 - 1) % 8 = 7.
  enfoca(ordenTab[adelante ? (i + 1) % n : (i + n - 1) % n]);
}

std::optional<std::string> VentanaFalsa::pideFichero(const std::string& carpeta, const std::string& filtro) {
  carpetasDialogo.push_back(carpeta);
  filtrosDialogo.push_back(filtro);
  // An empty queue counts as a cancel.
  if (respuestasDialogo.empty()) return std::nullopt;
  auto r = respuestasDialogo.front();
  respuestasDialogo.pop_front();
  return r;
}

}  // namespace telvio

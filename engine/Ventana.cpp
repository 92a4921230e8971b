/*
 * Turns control numbers and names into `Control` values and back. Everything rests on one
 * ordering: the name table follows the enumerators, and each numbered family sits in consecutive
 * values. The numbered lookups add an offset to a family's first member, while the name lookups
 * use the value as a table index, so reordering `Control` means reordering the table too.
 */
#include "Ventana.h"

#include <array>
#include <stdexcept>

namespace telvio {

namespace {

// In the order of `Control`.
constexpr std::array<std::string_view, kNumControles> kNombres{
    "LeeFich",      "Corregir",     "SelPanel1",    "TabSheet1",    "TabSheet2",    "TabSheet3",
    "Frase",        "Label17",      "Taciertos",    "TFallos",      "resueltas",    "total",
    "Memo1",        "Memo2",        "Memo3",        "LCDControl1",  "LCDControl2",  "mal",
    "bien",         "regular",      "muybien",      "RichEdit1",    "RichEdit2",    "RichEdit3",
    "RichEdit4",    "RichEdit5",    "RichEdit6",    "RichEdit7",    "JCheck1",      "JCheck2",
    "JCheck3",      "JCheck4",      "JCheck5",      "JCheck6",      "JCheck7",      "JCheck8",
    "JCheck9",      "JCheck10",     "JCheck11",     "JCheck12",     "JCheck13",     "JCheck14",
    "ProgressBar1", "ProgressBar2", "ProgressBar3", "ProgressBar4", "ProgressBar5", "ProgressBar6",
    "ProgressBar7", "Label1",       "Label2",       "Label3",       "Label4",       "Label5",
    "Label6",       "Label7",       "Label8",       "Label9",       "Label10",      "Label11",
    "Label12",      "Label13",      "Label14",
};

// The i-th (1-based) of `cuantos` controls that follow `primero`.
Control enSerie(Control primero, int i, int cuantos, const char* que) {
  // Without this check a bad number would land silently in the next family: field 8 would come out
  // as JCheck1.
  if (i < 1 || i > cuantos) throw std::out_of_range(std::string(que) + " fuera de rango");
  return static_cast<Control>(static_cast<int>(primero) + i - 1);
}

}  // namespace

Control campoRespuesta(int k) { return enSerie(Control::RichEdit1, k, kNumCategorias, "campo"); }
Control casilla(int n) { return enSerie(Control::JCheck1, n, kMaxPalabras, "casilla"); }
Control barraFallos(int k) { return enSerie(Control::ProgressBar1, k, kNumCategorias, "barra"); }
Control contadorFallos(int k) { return enSerie(Control::Label1, k, kNumCategorias, "contador"); }
// Counts from Label8, so category 3 gives Label10.
Control contadorAciertos(int k) { return enSerie(Control::Label8, k, kNumCategorias, "contador"); }

int categoriaDeCampo(Control c) {
  const int i = static_cast<int>(c) - static_cast<int>(Control::RichEdit1);
  // Reverses campoRespuesta: RichEdit3 is offset 2 and gives 3. Other controls give 0 instead of
  // throwing.
  return i >= 0 && i < kNumCategorias ? i + 1 : 0;
}

// `at` throws std::out_of_range for a value cast from outside the enumeration.
std::string_view nombreControl(Control c) { return kNombres.at(static_cast<std::size_t>(c)); }

std::optional<Control> controlLlamado(std::string_view nombre) {
  // Linear search for an exact, case-sensitive match.
  for (std::size_t i = 0; i < kNombres.size(); ++i)
    if (kNombres[i] == nombre) return static_cast<Control>(i);
  return std::nullopt;
}

}  // namespace telvio

#pragma once
// What the exercise needs of its window: operations on the window's controls,
// each named by a `Control`, so that a name the window does not have cannot be
// written. Every text crossing this seam is Windows-1252; file paths are the
// system's own bytes.

#include <optional>
#include <string>
#include <string_view>

#include "Texto.h"

namespace telvio {

// The controls of the window the exercise acts on, by their names on the
// window. The numbered ones follow each other: reach them with the functions
// below, which check the number.
enum class Control {
  LeeFich,
  Corregir,
  SelPanel1,
  TabSheet1,
  TabSheet2,
  TabSheet3,  // the pages "Ayuda", "Palabras", "Análisis"
  Frase,
  Label17,
  Taciertos,
  TFallos,
  resueltas,
  total,
  Memo1,
  Memo2,
  Memo3,
  LCDControl1,
  LCDControl2,
  mal,
  bien,
  regular,
  muybien,  // the faces
  RichEdit1,
  RichEdit2,
  RichEdit3,
  RichEdit4,
  RichEdit5,
  RichEdit6,
  RichEdit7,
  JCheck1,
  JCheck2,
  JCheck3,
  JCheck4,
  JCheck5,
  JCheck6,
  JCheck7,
  JCheck8,
  JCheck9,
  JCheck10,
  JCheck11,
  JCheck12,
  JCheck13,
  JCheck14,
  ProgressBar1,
  ProgressBar2,
  ProgressBar3,
  ProgressBar4,
  ProgressBar5,
  ProgressBar6,
  ProgressBar7,
  Label1,
  Label2,
  Label3,
  Label4,
  Label5,
  Label6,
  Label7,  // failures per category
  Label8,
  Label9,
  Label10,
  Label11,
  Label12,
  Label13,
  Label14,  // hits per category
};
inline constexpr int kNumControles = static_cast<int>(Control::Label14) + 1;

// The answer field of category k (RichEdit<k>), 1 <= k <= kNumCategorias.
Control campoRespuesta(int k);
// The check box beside word n (JCheck<n>), 1 <= n <= kMaxPalabras.
Control casilla(int n);
// The failure bar of category k (ProgressBar<k>).
Control barraFallos(int k);
// The failure and hit counters of category k (Label<k>, Label<k + 7>).
Control contadorFallos(int k);
Control contadorAciertos(int k);
// The answer field's category when `c` is one, else 0.
int categoriaDeCampo(Control c);

// A control's name on the window ("RichEdit3"), and the control of a name.
std::string_view nombreControl(Control c);
std::optional<Control> controlLlamado(std::string_view nombre);

struct Color {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kNegro{0, 0, 0};
inline constexpr Color kVerdeAcierto{0, 128, 0};
inline constexpr Color kRojoFallo{255, 0, 0};

class Ventana {
 public:
  virtual ~Ventana() = default;

  // Caption of a label or button, text of a field or of a memo (a memo's text is
  // each of its lines followed by CR LF). Writing an answer field's text leaves
  // it in black, not bold.
  virtual void ponTexto(Control control, const std::string& texto) = 0;
  virtual std::string leeTexto(Control control) = 0;

  // A memo's lines.
  virtual void borraLineas(Control memo) = 0;
  virtual void anadeLinea(Control memo, const std::string& linea) = 0;

  virtual void marca(Control casilla, bool marcada) = 0;  // JCheck<n>.Checked
  virtual void muestra(Control control, bool visible) = 0;
  virtual void habilita(Control control, bool habilitado) = 0;

  // Colour and boldness of a range of an answer field's text: `inicio` is a
  // 0-based offset, `largo` < 0 means up to the end; the field's typing
  // attributes follow the last range formatted.
  virtual void formatea(Control campo, int inicio, int largo, Color color, bool negrita) = 0;

  // Keyboard focus.
  virtual void enfoca(Control control) = 0;
  // Moves the focus from `desde` to the next (or previous) control of the tab order
  // that can take it.
  virtual void enfocaSiguiente(Control desde, bool adelante) = 0;
  // The control that has the focus; nothing when none of these has it.
  virtual std::optional<Control> controlConFoco() = 0;

  virtual void ponPosicion(Control barra, int posicion) = 0;  // ProgressBar<k>
  virtual void ponNumero(Control indicador, int numero) = 0;  // LCDControl<n>.Number

  // Pages of PageControl1 (TabSheet1..TabSheet3).
  virtual void activaPagina(Control pagina) = 0;
  virtual Control paginaActiva() = 0;

  // The word panel SelPanel1: its rows and what the last press left in it.
  virtual void vaciaPanel() = 0;
  virtual void anadeFila(const std::string& texto) = 0;
  virtual std::string respPanel() = 0;  // Resp
  virtual int respIndexPanel() = 0;     // RespIndex, 0..14

  // Asks for a word file; nothing when the pupil cancels.
  virtual std::optional<std::string> pideFichero(const std::string& carpetaInicial,
                                                 const std::string& filtro) = 0;

  // A message box with an OK button and no icon; blocks until it is closed.
  virtual void mensaje(const std::string& texto, const std::string& titulo) = 0;
  // The standard error box.
  virtual void error(const std::string& texto) = 0;
  // The error box of a send that failed, with a further button
  // (textos::kGuardarResultados); true when the pupil pressed it.
  virtual bool errorEnvio(const std::string& texto) = 0;
  // Asks where to save the results file, proposing the name `nombre`; the
  // path chosen (the system's bytes), or nothing when the pupil cancels.
  virtual std::optional<std::string> pideFicheroResultados(const std::string& nombre) = 0;

  virtual void muestraVentana() = 0;     // shows the main window
  virtual void termina(int codigo) = 0;  // ends the program at once
};

}  // namespace telvio

#pragma once
// What the exercise needs of its window, as operations on controls named by
// text ("RichEdit3", "JCheck12", "Label17"). Every text crossing this seam is
// Windows-1252; file paths are the system's own bytes. The engine composes
// numbered names itself.

#include <optional>
#include <string>

namespace telvio {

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
  virtual void ponTexto(const std::string& control, const std::string& texto) = 0;
  virtual std::string leeTexto(const std::string& control) = 0;

  // A memo's lines.
  virtual void borraLineas(const std::string& memo) = 0;
  virtual void anadeLinea(const std::string& memo, const std::string& linea) = 0;

  virtual void marca(const std::string& casilla, bool marcada) = 0;  // JCheck<n>.Checked
  virtual void muestra(const std::string& control, bool visible) = 0;
  virtual void habilita(const std::string& control, bool habilitado) = 0;

  // Colour and boldness of a range of an answer field's text: `inicio` is a
  // 0-based offset, `largo` < 0 means up to the end; the field's typing
  // attributes follow the last range formatted.
  virtual void formatea(const std::string& campo, int inicio, int largo, Color color, bool negrita) = 0;

  // Keyboard focus.
  virtual void enfoca(const std::string& control) = 0;
  // Moves the focus from `desde` to the next (or previous) control of the tab order
  // that can take it.
  virtual void enfocaSiguiente(const std::string& desde, bool adelante) = 0;
  // Name of the control that has the focus; empty when none of the window's has it.
  virtual std::string controlConFoco() = 0;

  virtual void ponPosicion(const std::string& barra, int posicion) = 0;  // ProgressBar<k>
  virtual void ponNumero(const std::string& indicador, int numero) = 0;  // LCDControl<n>.Number

  // Pages of PageControl1 by name ("TabSheet1".."TabSheet3").
  virtual void activaPagina(const std::string& pagina) = 0;
  virtual std::string paginaActiva() = 0;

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

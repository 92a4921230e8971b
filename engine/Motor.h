#pragma once
// The exercise's logic behind every handler of the main window. The window
// forwards its events here; whatever the engine needs of the window it asks
// through Ventana, and it sends the results through a ClienteCorreo.

#include <string>

#include "ClienteCorreo.h"
#include "Ejercicio.h"
#include "LectorPalabras.h"
#include "Ventana.h"

namespace telvio {

// Fixed texts the pupil sees.
namespace textos {
inline constexpr const char* kErrorFichero = "ERROR EN FICHERO DE FRASES";
inline constexpr const char* kTituloMensaje = "Telvio";
inline constexpr const char* kFiltroFichero = "Archivos de texto (*.TXT)|*.TXT";
inline constexpr const char* kYaAnalizada =
    "\xA1"
    "Esta palabra ya est\xE1 analizada!";
inline constexpr const char* kAbreNuevo = "\xA1 Abre un nuevo archivo para analizar !";
inline constexpr const char* kSeparador = " -> ";
inline constexpr const char* kTituloAviso = "Aviso";
inline constexpr const char* kTituloEnviado = "Mensaje de correo:";
inline constexpr const char* kGuardarResultados = "Guardar los resultados en un archivo\x85";
// The two boxes of the results mail, lines separated by CR.
std::string avisoCorreo();
std::string correoEnviado();
}  // namespace textos

// The keys the answer fields hand to the exercise as they go down.
enum class Tecla { Arriba, Abajo, Otra };

class Motor : public ObservadorCorreo {
 public:
  // `carpetaInicial` is where the file dialog opens (empty: the current working
  // directory at each load); `correo` may be null when the program has no mail
  // client (a send then reports that in the error box).
  Motor(Ventana& ventana, ClienteCorreo* correo, std::string carpetaInicial = {});
  ~Motor() override;

  Ejercicio& estado() { return e_; }
  const Ejercicio& estado() const { return e_; }
  int PalabraActual();

  // Main window created: counters reset, then the first load.
  void FormCreate();
  void LeeFichClick();
  // Loads a chosen file as the dialog's confirmation would. The exercise is
  // replaced only when the whole file was read without error.
  void cargaFichero(const std::string& ruta);
  // Name without folder of the file last loaded, Windows-1252.
  const std::string& nombreFichero() const { return nombreFichero_; }

  void SelPanel1Change();
  void SelPanel1MouseDown();
  void borraCheck();

  // Answer fields, k = 1..7.
  void RichEditExit(int k);
  void RichEdit1Exit() { RichEditExit(1); }
  void RichEdit2Exit() { RichEditExit(2); }
  void RichEdit3Exit() { RichEditExit(3); }
  void RichEdit4Exit() { RichEditExit(4); }
  void RichEdit5Exit() { RichEditExit(5); }
  void RichEdit6Exit() { RichEditExit(6); }
  void RichEdit7Exit() { RichEditExit(7); }
  // Enter in a field: moves the focus on; true when the character is to be discarded.
  bool RichEdit1KeyPress(Control campo, char tecla);
  // Down and Up: move the focus; true when the key is to be discarded.
  bool RichEdit2KeyDown(Control campo, Tecla tecla);
  // RichEdit21, the column of category names, takes no focus: it has no
  // OnEnter handler to hand the focus on to RichEdit2.

  void CorregirClick();
  void corrigePalabra(int w);

  void VerEstadisticaClick();
  void PageControl1Change();

  // The pupil-data dialog's "Salir": texts as typed (Windows-1252).
  void BitBtn1Click(const std::string& alumno, const std::string& curso);

  void CorreoClick();
  // The results as a mail file for the pupil to hand in: asks where, writes
  // the message the mail would carry and says where it went. True when saved.
  bool guardaResultados();
  void IdSMTP1Status(const std::string& texto) override;
  void IdSSLIOHandlerSocket1StatusInfo(const std::string& texto) override;

 private:
  void aplicaCarga(const ResultadoLectura& r, const std::string& ruta);
  void califica();
  MensajeCorreo mensajeResultados();

  Ventana& v_;
  ClienteCorreo* correo_;
  std::string carpetaInicial_;
  std::string nombreFichero_;  // the loaded file's name without folder, Windows-1252
  Ejercicio e_;
};

}  // namespace telvio

#pragma once
// The mail client as the exercise sees it: connect, send, disconnect, each
// either done or failing with an ErrorCorreo that carries the text to show.

#include <optional>
#include <stdexcept>
#include <string>

#include "Ejercicio.h"

namespace telvio {

// The text is Windows-1252, ready for the pupil's error box.
class ErrorCorreo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MensajeCorreo {
  // Fixed beginning of the subject; the client adds the date and time of sending.
  std::string asunto;
  // Windows-1252 body: name, ", ", group, two blanks, the results line and CR LF.
  std::string cuerpo;
  // The exercise as it stood when the pupil pressed the button, and the name
  // without folder of the word file (Windows-1252): the client may send every
  // answer along with the body. Absent: the body is all there is to send.
  std::optional<Ejercicio> estado = std::nullopt;
  std::string fichero = {};
};

// Receives the client's status lines (Windows-1252), on the thread that runs the
// exercise.
class ObservadorCorreo {
 public:
  virtual ~ObservadorCorreo() = default;
  virtual void IdSMTP1Status(const std::string& texto) = 0;
  virtual void IdSSLIOHandlerSocket1StatusInfo(const std::string& texto) = 0;
};

class ClienteCorreo {
 public:
  virtual ~ClienteCorreo() = default;
  // Sender and recipients come from the client's own settings.
  virtual void conecta() = 0;
  virtual void envia(const MensajeCorreo& mensaje) = 0;
  virtual void desconecta() = 0;
  virtual void ponObservador(ObservadorCorreo* observador) = 0;
  // Writes the message as envia would send it (text part and attachment) to
  // a mail file (.eml) at `ruta`, the system's bytes, for the pupil to hand in
  // when it cannot be sent. Needs no server; throws ErrorCorreo when the file
  // cannot be written, and then leaves no part of it behind.
  virtual void guarda(const MensajeCorreo& mensaje, const std::string& ruta) = 0;
};

}  // namespace telvio

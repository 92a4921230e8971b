#pragma once
// A failed transfer to a mail server (its cause, causaDe) told in Spanish.
// The sentences about the server are the same for every reader; whatever
// speaks to the reader (register, advice, what was left undone) comes from the
// program that shows the text: the pupils' mail client (destinoAlumno, in
// ClienteSmtps.h) or the class report's mailbox (in informe/BuzonImap.h).

#include <functional>
#include <string>

#include "TransferenciaCurl.h"

namespace telvio {

// The sentences that speak to the reader, in the reader's register.
struct FrasesLector {
  const char* compruebaInternet;    // followed by "; si la tiene, <advice>"
  const char* intentaloEnUnRato;    // followed by "; si vuelve a pasar, <advice>"
  const char* compruebaEIntentalo;  // the same, after a time limit ran out
  const char* intentaloDeNuevo;
  const char* quizaLlego;
};

// Who reads the text and where the settings are mended.
struct DestinoFallo {
  std::string prefijo;  // "No se pudo enviar el correo: "
  std::string host;
  int puerto = 0;
  // The sentence that sends the reader to whoever mends `ajustes` (for
  // instance "los ajustes Host y Port"), ending in a full stop.
  std::function<std::string(const std::string& ajustes)> consejo;
  // What a failure before the request leaves undone, as a clause without a
  // full stop: "no se ha enviado nada", "no se ha leído ningún correo".
  std::string nadaHecho;
  // The setting that chooses TLS from the first byte or STARTTLS
  // ("Seguridad"); empty where the settings have none.
  std::string claveSeguridad;
  // In the same register as `consejo`.
  FrasesLector frases;
};

// The text for the user (UTF-8): the prefix, then the cause in plain Spanish
// with what to do, then the original words in parentheses; for any other
// cause, the prefix and the original words.
std::string explicaFallo(const Fallo& fallo, const DestinoFallo& destino);

}  // namespace telvio

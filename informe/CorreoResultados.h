#pragma once
// One results mail understood: its text line and the answers' attachment read
// back into a send of a pupil, or the reason it cannot be. Pure code, no I/O.

#include <string>
#include <string_view>
#include <vector>

#include "FormatoResultados.h"

namespace telvio {

struct FilaRespuesta {
  std::string palabra;    // UTF-8
  int categoria = 0;      // 1..7
  std::string esperada;   // UTF-8
  std::string respuesta;  // UTF-8
  bool acierto = false;
};

// One results mail. Texts are UTF-8.
struct Envio {
  std::string alumno, grupo, fichero;
  long long momento = 0;         // Date header, seconds since 1970 UTC; 0 when it had none
  std::string fecha;             // as shown: "15/12/2026 10:31"
  std::string idMensaje;         // Message-ID, empty when it had none
  bool conDetalle = false;       // it carried the answers' attachment
  int aciertos = 0, fallos = 0;  // counted from the attachment
  int pa = 0, pf = 0;            // hit and failure percentages
  std::vector<FilaRespuesta> filas;
};

enum class TipoCorreo { Resultados, Otro, Defectuoso };

struct CorreoInterpretado {
  TipoCorreo tipo = TipoCorreo::Otro;
  std::string asunto;     // UTF-8
  std::string error;      // why a Defectuoso one could not be read (Spanish, said of the mail)
  std::string remitente;  // the From header, for a Defectuoso one
  std::string fecha;      // its date as shown ("15/12/2026 10:31"), for a Defectuoso one
  std::string origen;     // where the source found it ("buzón, carpeta INBOX, UID 17"), set by the source
  Envio envio;
};

// Reads one raw mail. A results mail forwarded as an attachment
// (message/rfc822) is read as the mail it carries. Mails whose subject does not begin with kPrefijoAsunto
// are Otro; results mails whose text line or attachment cannot be read are
// Defectuoso with the reason. A mail without the attachment counts with the
// percentages of its text line.
CorreoInterpretado interpretaCorreo(std::string_view crudo);

}  // namespace telvio

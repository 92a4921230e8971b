#include "ExplicaFallo.h"

namespace telvio {

namespace {

// Advice sentences start in lower case so they can follow a comma.
std::string mayuscula(std::string frase) {
  if (!frase.empty() && frase[0] >= 'a' && frase[0] <= 'z')
    frase[0] = static_cast<char>(frase[0] - 'a' + 'A');
  return frase;
}

}  // namespace

std::string explicaFallo(const Fallo& f, const DestinoFallo& d) {
  const std::string& servidor = d.host;
  // The advice as a sentence of its own, and after a comma.
  auto consejo = [&d](const std::string& ajustes) { return mayuscula(d.consejo(ajustes)); };
  auto siVuelve = [&d](const std::string& ajustes) { return "si vuelve a pasar, " + d.consejo(ajustes); };
  const std::string nadaEnviado = ", así que " + d.nadaHecho + ". ";
  // Where TLS from the first byte and STARTTLS are confused: the port and the
  // setting that says which of the two it speaks.
  const std::string puertoYSeguridad =
      d.claveSeguridad.empty() ? "el ajuste Port" : "los ajustes Port y " + d.claveSeguridad;
  const std::string enElPuerto = " en el puerto " + std::to_string(d.puerto);
  const FrasesLector& frases = d.frases;
  const std::string quizaLlego = frases.quizaLlego;
  std::string causa;
  switch (causaDe(f)) {
    case Causa::ServidorDesconocido:
      causa = "no se encuentra el servidor " + servidor + ". " + frases.compruebaInternet +
              "; si la tiene, " + d.consejo("el ajuste Host");
      break;
    case Causa::ConexionRechazada:
      causa = "el servidor " + servidor + " no acepta la conexión por el puerto " + std::to_string(d.puerto) +
              ". " + frases.intentaloEnUnRato + "; " + siVuelve("los ajustes Host y Port");
      break;
    case Causa::SinRespuesta:
      causa =
          "el servidor " + servidor + " no ha respondido a tiempo. " +
          (f.datosEntregados ? quizaLlego
                             : frases.compruebaEIntentalo + std::string("; ") +
                                   siVuelve(f.quizaTlsDirecto && !d.claveSeguridad.empty()
                                                ? "los ajustes Host, Port, " + d.claveSeguridad + " y Timeout"
                                                : "los ajustes Host, Port y Timeout"));
      break;
    case Causa::AccesoDenegado:
      causa = "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. " +
              consejo("los ajustes Username y Password");
      break;
    case Causa::SinMecanismo:
      causa = "el servidor " + servidor + " no ofrece el inicio de sesión LOGIN que necesitan los ajustes" +
              nadaEnviado + consejo("la cuenta de correo y el ajuste Host");
      break;
    case Causa::CertificadoNoFiable:
      causa = "el certificado del servidor " + servidor + " no es de confianza" + nadaEnviado +
              consejo("el servidor y el ajuste CaFile");
      break;
    case Causa::CertificadoOtroNombre:
      causa = "el certificado del servidor no corresponde a " + servidor + nadaEnviado +
              consejo("el ajuste Host");
      break;
    case Causa::TlsAntiguo:
      causa = "el servidor " + servidor +
              " solo admite versiones antiguas de TLS, que ya no son seguras (hace falta TLS "
              "1.2 o posterior)" +
              nadaEnviado + consejo("el servidor y el ajuste Host");
      break;
    case Causa::PuertoSinTls:
      causa = "el servidor " + servidor + " no responde con TLS desde el primer byte" + enElPuerto +
              " (quizá ese puerto pide STARTTLS)" + nadaEnviado + consejo(puertoYSeguridad);
      break;
    case Causa::SinStarttls:
      causa = "el servidor " + servidor + " no ofrece STARTTLS" + enElPuerto + nadaEnviado +
              consejo(puertoYSeguridad);
      break;
    case Causa::CortadaAlCifrar:
      causa = "la conexión cifrada (TLS) con el servidor " + servidor +
              " no llegó a empezar: el servidor cortó la conexión o no respondió con TLS" + nadaEnviado +
              "Puede que el servidor no admita conexiones cifradas por el puerto " +
              std::to_string(d.puerto) + " o que esté ocupado. " + frases.intentaloEnUnRato + "; " +
              siVuelve("los ajustes Host y Port");
      break;
    case Causa::DestinatarioRechazado:
      causa = "el servidor no acepta la dirección del destinatario. " + consejo("el ajuste Recipients");
      break;
    case Causa::ConexionCortada:
      causa = f.datosEntregados ? "se cortó la conexión con el servidor justo al terminar el "
                                  "envío. " +
                                      quizaLlego
                                : "se cortó la conexión con el servidor antes de terminar y " + d.nadaHecho +
                                      ". " + frases.intentaloDeNuevo;
      break;
    case Causa::Otra:
      return d.prefijo + f.original;
  }
  if (f.original.empty()) return d.prefijo + causa;
  return d.prefijo + causa + " (" + f.original + ")";
}

}  // namespace telvio

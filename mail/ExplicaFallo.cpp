/*
 * Turns a failed send into one Spanish message: the caller's prefix, the cause, often what to
 * check, and the original error text in parentheses. explicaFallo first offers the failure to
 * rechazoDelProveedor, which looks for an enhanced status code in the server's words; only when
 * that gives an empty text does causaDe pick a general cause for the switch. The Fallo holds what
 * happened, while the DestinoFallo supplies the host, the port and the phrases suited to the
 * reader, so the cases hold no form of address of their own. Nothing is kept between calls.
 */
#include "ExplicaFallo.h"

#include <string_view>

namespace telvio {

namespace {

// Advice sentences start in lower case so they can follow a comma.
std::string mayuscula(std::string frase) {
  // The empty check must come first, since frase[0] is read next. Only ASCII a to z is changed, so
  // a phrase that starts with an accented letter stays as it is.
  if (!frase.empty() && frase[0] >= 'a' && frase[0] <= 'z')
    frase[0] = static_cast<char>(frase[0] - 'a' + 'A');
  return frase;
}

// The enhanced status code (RFC 3463) after the reply code of the server's
// words, "5.7.139" in "535 5.7.139 Authentication unsuccessful..."; empty when
// they carry none.
std::string_view codigoMejorado(std::string_view original, int codigoRespuesta) {
  // Local to this call, but the returned view points into `original`, so the result is valid for
  // as long as the caller's text is.
  const std::string inicio = std::to_string(codigoRespuesta);
  // A match that fails a check below does not end the search: the next occurrence of the reply
  // code is tried. For "535 5.7.139 Authentication" and 535, the match at 0 leaves " 5.7.139
  // Auth...", and the cut at the next space gives "5.7.139".
  for (std::size_t p = original.find(inicio); p != std::string_view::npos; p = original.find(inicio, p + 1)) {
    // The reply code must open the text or follow a space or "(", so 535 is not found inside a
    // longer number such as 1535.
    if (p > 0 && original[p - 1] != ' ' && original[p - 1] != '(') continue;
    std::string_view resto = original.substr(p + inicio.size());
    // A hyphen follows the reply code on the lines of a multiline reply that are not the last, as
    // in "535-5.7.8 ...", so both forms are accepted.
    if (resto.empty() || (resto[0] != ' ' && resto[0] != '-')) continue;
    resto.remove_prefix(1);
    // find gives npos when the code is the last word; min then takes the rest of the text.
    const std::size_t fin = std::min(resto.find(' '), resto.size());
    const std::string_view codigo = resto.substr(0, fin);
    // Five characters is the shortest x.y.z, such as "5.7.8". The first digit must agree with that
    // of the reply code, so a 4.7.0 after 535 is passed over.
    if (codigo.size() >= 5 && codigo[0] == inicio[0] && codigo[1] == '.') return codigo;
  }
  return {};
}

bool contiene(std::string_view texto, std::string_view parte) {
  return texto.find(parte) != std::string_view::npos;
}

// What Microsoft 365 and Google mean by their refusals, which their words
// leave to a help page; empty for any other refusal. Each one is for the
// school to mend, not the pupil.
std::string rechazoDelProveedor(const Fallo& f, const DestinoFallo& d, const std::string& nadaEnviado) {
  // Without a reply code there is nothing to look up, and a search for "0" could match an
  // unrelated digit.
  if (f.codigoRespuesta == 0) return {};
  const std::string_view codigo = codigoMejorado(f.original, f.codigoRespuesta);
  auto consejo = [&d](const std::string& ajustes) { return mayuscula(d.consejo(ajustes)); };
  const bool google = contiene(f.original, "gsmtp") || contiene(f.original, "google.com");
  // The codes are compared whole, never as prefixes, so "5.7.30" and "5.7.139" are not taken for
  // the "5.7.3" tested further down.
  if (codigo == "5.7.139" || codigo == "5.7.30") {
    // Password sign-in (basic authentication) turned off for the tenant or the mailbox.
    return "el servidor ya no acepta la contraseña; el centro debe usar Autenticacion=oauth2 o un conector "
           "de Microsoft 365 con Autenticacion=ninguna" +
           nadaEnviado + consejo("el ajuste Autenticacion");
  }
  // Must stay ahead of the plain "5.7.3" test: after a token sign-in, advice about Password would
  // send the reader to the wrong setting.
  if (codigo == "5.7.3" && f.conToken) {
    return "Microsoft 365 no ha aceptado el permiso de la cuenta de envío: es de otra cuenta, o la cuenta no "
           "tiene activado el envío con SMTP AUTH" +
           nadaEnviado + consejo("el ajuste Username y la cuenta que se autorizó");
  }
  if (codigo == "5.7.3") {
    return "Microsoft 365 no ha aceptado el inicio de sesión: el usuario o la contraseña no son correctos, "
           "o la cuenta no tiene activado el envío con SMTP AUTH" +
           nadaEnviado + consejo("los ajustes Username y Password");
  }
  // 5.2.0 covers several refusals, so the SendAsDenied wording is needed to tell a sender address
  // problem from the blocked account below. Swapping the two tests would report the former as a
  // block.
  if (codigo == "5.7.60" || (codigo == "5.2.0" && contiene(f.original, "SendAsDenied"))) {
    return "la cuenta de correo no tiene permiso para enviar con la dirección del remitente" + nadaEnviado +
           consejo("los ajustes From y Username");
  }
  if (codigo == "5.2.0" || codigo == "5.7.708") {
    return "Microsoft 365 ha bloqueado por ahora los envíos de esta cuenta o de este centro (suele hacerlo "
           "cuando sospecha que son correo no deseado)" +
           nadaEnviado + consejo("la cuenta de correo con el administrador del correo del centro");
  }
  // Both codes are needed: 5.7.9 after any reply other than 534 falls through to the general
  // causes.
  if (codigo == "5.7.9" && f.codigoRespuesta == 534) {
    return "Google pide una contraseña de aplicación para esta cuenta: su contraseña normal no sirve para "
           "enviar" +
           nadaEnviado +
           consejo("el ajuste Password, que debe ser una contraseña de aplicación de la cuenta");
  }
  // Other servers use 5.7.8 for a failed sign-in too, so it counts here only if the words also
  // name Google; otherwise the general causes explain it.
  if (codigo == "5.7.8" && google && f.conToken) {
    return "Google no ha aceptado el permiso de la cuenta de envío: es de otra cuenta o se ha retirado" +
           nadaEnviado + consejo("el ajuste Username y la cuenta que se autorizó");
  }
  if (codigo == "5.7.8" && google) {
    return "Google no ha aceptado el usuario o la contraseña de la cuenta de correo; con Google hace falta "
           "una "
           "contraseña de aplicación, no la contraseña normal de la cuenta" +
           nadaEnviado + consejo("los ajustes Username y Password");
  }
  return {};
}

}  // namespace

std::string explicaFallo(const Fallo& f, const DestinoFallo& d) {
  const std::string& servidor = d.host;
  // The advice as a sentence of its own, and after a comma.
  auto consejo = [&d](const std::string& ajustes) { return mayuscula(d.consejo(ajustes)); };
  // Keeps the advice in lower case, because it follows a comma here.
  auto siVuelve = [&d](const std::string& ajustes) { return "si vuelve a pasar, " + d.consejo(ajustes); };
  // Closes the sentence that states the cause, so a cause joined to it must not end in a full
  // stop, and what follows must start with a capital.
  const std::string nadaEnviado = ", así que " + d.nadaHecho + ". ";
  // Where TLS from the first byte and STARTTLS are confused: the port and the
  // setting that says which of the two it speaks.
  const std::string puertoYSeguridad =
      d.claveSeguridad.empty() ? "el ajuste Port" : "los ajustes Port y " + d.claveSeguridad;
  const std::string enElPuerto = " en el puerto " + std::to_string(d.puerto);
  const FrasesLector& frases = d.frases;
  const std::string quizaLlego = frases.quizaLlego;
  std::string causa = rechazoDelProveedor(f, d, nadaEnviado);
  // The original text cannot be empty here, since the code that chose the cause was read from it,
  // so the parentheses always have content.
  if (!causa.empty()) return d.prefijo + causa + " (" + f.original + ")";
  // `causa` is empty on entry, and each case either fills it or returns.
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
      // Once the whole message was handed over, a missing answer does not prove that it was lost,
      // so the text says it may have arrived instead of asking for another try. Before that point
      // the settings are named, with the security key added only if direct TLS is suspected and
      // the key has a name.
      causa =
          "el servidor " + servidor + " no ha respondido a tiempo. " +
          (f.datosEntregados ? quizaLlego
                             : frases.compruebaEIntentalo + std::string("; ") +
                                   siVuelve(f.quizaTlsDirecto && !d.claveSeguridad.empty()
                                                ? "los ajustes Host, Port, " + d.claveSeguridad + " y Timeout"
                                                : "los ajustes Host, Port y Timeout"));
      break;
    case Causa::AccesoDenegado:
      // The token case blames the account that was authorised, as there is no password to correct.
      causa = f.conToken ? "el servidor no ha aceptado el permiso (token OAuth 2.0) de la cuenta de correo: "
                           "puede que sea de otra cuenta o que ya no sirva" +
                               nadaEnviado + consejo("el ajuste Username y la cuenta que se autorizó")
                         : "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. " +
                               consejo("los ajustes Username y Password");
      break;
    case Causa::SinMecanismo:
      causa = "el servidor " + servidor + " no ofrece el inicio de sesión " +
              (f.conToken ? "XOAUTH2" : "LOGIN") + " que necesitan los ajustes" + nadaEnviado +
              consejo("la cuenta de correo y el ajuste Host");
      break;
    case Causa::AutenticacionPedida:
      causa = "los ajustes dicen que el servidor " + servidor +
              " no necesita inicio de sesión (Autenticacion=ninguna), pero el servidor lo pide" +
              nadaEnviado + consejo("el ajuste Autenticacion");
      break;
    case Causa::ServidorOcupado:
      causa = "el servidor " + servidor + " está ocupado y no ha aceptado el mensaje" + nadaEnviado +
              frases.intentaloEnUnRato + ".";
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
      // The same split as for a timeout: only a cut before the message was fully handed over may
      // say that nothing was done.
      causa = f.datosEntregados ? "se cortó la conexión con el servidor justo al terminar el "
                                  "envío. " +
                                      quizaLlego
                                : "se cortó la conexión con el servidor antes de terminar y " + d.nadaHecho +
                                      ". " + frases.intentaloDeNuevo;
      break;
    case Causa::Otra:
      // The original text is the whole explanation here, so it returns at once; going on would
      // repeat it in parentheses.
      return d.prefijo + f.original;
  }
  // Avoids ending the message with an empty "()".
  if (f.original.empty()) return d.prefijo + causa;
  return d.prefijo + causa + " (" + f.original + ")";
}

}  // namespace telvio

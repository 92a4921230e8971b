// The cause of a failed transfer is read from codes alone. The real-server
// table (EnvioTest) covers the causes a test server can produce; these are the
// ones it cannot, or not reliably: temporary refusals, a refusal of the sender,
// a cut before the message, a time-out after it; and the refusals of
// Microsoft 365 and Google, in their own words.
#include "TransferenciaCurl.h"

#include <gtest/gtest.h>

#include "BuzonImap.h"
#include "ClienteSmtps.h"
#include "ExplicaFallo.h"

namespace telvio {
namespace {

// Base for the failures in both tables. The defaults describe a failure with no reply code and no
// particular request; every other field keeps the value Fallo gives it. The fixed `original` words
// are what the explanation tests look for in the final text.
Fallo fallo(CURLcode codigo, int respuesta = 0, Peticion peticion = Peticion::Otra) {
  Fallo f;
  f.codigo = codigo;
  f.codigoRespuesta = respuesta;
  f.peticion = peticion;
  f.original = "palabras originales";
  return f;
}

// One row of the cause table. `nombre` also becomes the GoogleTest name of the case, so it must be
// unique and hold only letters, digits or underscores.
struct CasoCausa {
  const char* nombre;
  Fallo fallo;
  Causa causa;
  // GoogleTest finds this by argument-dependent lookup and prints the name of a failing case
  // instead of the raw bytes of the struct.
  friend void PrintTo(const CasoCausa& c, std::ostream* os) { *os << c.nombre; }
};

class CausaTest : public ::testing::TestWithParam<CasoCausa> {};

// Every row is built through fallo() and carries the same `original` words, so a difference in
// cause can only come from the codes and flags.
TEST_P(CausaTest, DecidedFromTheCodes) { EXPECT_EQ(causaDe(GetParam().fallo), GetParam().causa); }

// Like the other helpers that take a Fallo, it changes its own copy and returns it, so calls can
// be nested around fallo() inside the table.
Fallo conMecanismoAusente(Fallo f) {
  f.sinMecanismo = true;
  return f;
}
// The curl code is the same for every certificate problem; `verificacionTls` tells them apart.
// With 10 the cause is CertificadoNoFiable, while 0 means the chain itself was accepted, which
// leaves the name as the problem: CertificadoOtroNombre.
Fallo conVerificacion(long v) {
  Fallo f = fallo(CURLE_PEER_FAILED_VERIFICATION);
  f.verificacionTls = v;
  return f;
}
// Marks the message as handed over in full. From then on a failure no longer proves that nothing
// arrived, which changes the advice after a time-out.
Fallo entregado(Fallo f) {
  f.datosEntregados = true;
  return f;
}
// Sets the flag that says the server asked for a sign-in; its row in the table is the one where no
// sign-in is configured.
Fallo sinAutenticacion(Fallo f) {
  f.autenticacionPedida = true;
  return f;
}
// The curl code only says that the handshake failed, so the alert decides: 70 gives TlsAntiguo and
// 40 gives Otra. The value -1 stands for a handshake that ended without any alert.
Fallo conAlerta(int alerta) {
  Fallo f = fallo(CURLE_SSL_CONNECT_ERROR);
  f.alertaTls = alerta;
  return f;
}
// Marks that the peer answered the handshake with something other than TLS. Put around
// conAlerta(-1), it turns CortadaAlCifrar into PuertoSinTls.
Fallo sinRegistroTls(Fallo f) {
  f.respuestaSinTls = true;
  return f;
}

// Many rows share a curl code, so the other fields must settle the cause. CURLE_SEND_ERROR alone
// gives five: with no reply code ConexionCortada, with 553 Otra, with 550 to a recipient
// DestinatarioRechazado, with 450 to a recipient ServidorOcupado, and with 530 plus
// `autenticacionPedida` AutenticacionPedida. In the same way CURLE_LOGIN_DENIED is AccesoDenegado
// with 535 but ServidorOcupado with 454 or 432. `sinMecanismo` gives SinMecanismo under two
// different curl codes, one of them CURLE_ABORTED_BY_CALLBACK.
INSTANTIATE_TEST_SUITE_P(
    Casos, CausaTest,
    ::testing::Values(
        CasoCausa{"WrongPassword", fallo(CURLE_LOGIN_DENIED, 535, Peticion::Acceso), Causa::AccesoDenegado},
        CasoCausa{"TemporaryAuthFailureIsNotAWrongPassword", fallo(CURLE_LOGIN_DENIED, 454, Peticion::Acceso),
                  Causa::ServidorOcupado},
        // Every 4xx is the server's "not now", wherever it comes.
        CasoCausa{"TooManyConnectionsAtTheGreeting", fallo(CURLE_WEIRD_SERVER_REPLY, 421),
                  Causa::ServidorOcupado},
        CasoCausa{"ConcurrentConnectionsLimitAtTheLogin", fallo(CURLE_LOGIN_DENIED, 432, Peticion::Acceso),
                  Causa::ServidorOcupado},
        CasoCausa{"BusyAfterTheMessage", entregado(fallo(CURLE_WEIRD_SERVER_REPLY, 451)),
                  Causa::ServidorOcupado},
        // No reply after the final dot: the message may be there.
        CasoCausa{"CutAfterTheMessage", entregado(fallo(CURLE_RECV_ERROR)), Causa::ConexionCortada},
        CasoCausa{"SignInAskedWhereNoneIsSet", sinAutenticacion(fallo(CURLE_SEND_ERROR, 530)),
                  Causa::AutenticacionPedida},
        CasoCausa{"NoLoginOffered", conMecanismoAusente(fallo(CURLE_LOGIN_DENIED)), Causa::SinMecanismo},
        CasoCausa{"StoppedBeforeTheRequestForWantOfLogin",
                  conMecanismoAusente(fallo(CURLE_ABORTED_BY_CALLBACK)), Causa::SinMecanismo},
        CasoCausa{"RecipientRefused", fallo(CURLE_SEND_ERROR, 550, Peticion::Destinatario),
                  Causa::DestinatarioRechazado},
        CasoCausa{"RecipientPutOffIsNotRefused", fallo(CURLE_SEND_ERROR, 450, Peticion::Destinatario),
                  Causa::ServidorOcupado},
        CasoCausa{"SenderRefused", fallo(CURLE_SEND_ERROR, 553), Causa::Otra},
        CasoCausa{"CutWhileSending", fallo(CURLE_SEND_ERROR), Causa::ConexionCortada},
        CasoCausa{"CutWhileReading", fallo(CURLE_RECV_ERROR), Causa::ConexionCortada},
        CasoCausa{"MessageRefusedAtTheEnd", fallo(CURLE_WEIRD_SERVER_REPLY, 554), Causa::Otra},
        CasoCausa{"ExpiredCertificate", conVerificacion(10), Causa::CertificadoNoFiable},
        CasoCausa{"TrustedChainOtherName", conVerificacion(0), Causa::CertificadoOtroNombre},
        CasoCausa{"OldTlsOnly", conAlerta(70), Causa::TlsAntiguo},
        CasoCausa{"OtherHandshakeFailure", conAlerta(40), Causa::Otra},
        CasoCausa{"HandshakeCutWithoutAlert", conAlerta(-1), Causa::CortadaAlCifrar},
        CasoCausa{"PlainTextAnswersTheHandshake", sinRegistroTls(conAlerta(-1)), Causa::PuertoSinTls},
        CasoCausa{"StarttlsNotOffered", fallo(CURLE_USE_SSL_FAILED), Causa::SinStarttls},
        CasoCausa{"BadCaFile", fallo(CURLE_SSL_CACERT_BADFILE), Causa::Otra}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The pupil's destination, shared by the tests below. Its host must match the one written out in
// the expected time-out sentence.
DestinoFallo paraElAlumno() { return destinoAlumno("smtp.colegio.example", 465); }

// A 553 outside a recipient request is Causa::Otra, which has no sentence of its own. The original
// words then follow the prefix directly, without the parentheses that the explained causes put
// around them.
TEST(ExplicaFallo, OtherCausesKeepThePrefixAndTheOriginalWords) {
  EXPECT_EQ(explicaFallo(fallo(CURLE_SEND_ERROR, 553), paraElAlumno()),
            "No se pudo enviar el correo: palabras originales");
}

TEST(ExplicaFallo, WhatMayHaveArrivedIsSaidSo) {
  // `datosEntregados` keeps its default here, so the text can state that nothing was sent and
  // invite the pupil to try again at once.
  Fallo antes = fallo(CURLE_SEND_ERROR);
  EXPECT_EQ(explicaFallo(antes, paraElAlumno()),
            "No se pudo enviar el correo: se cortó la conexión con el servidor antes de terminar "
            "y no se ha enviado nada. Inténtalo de nuevo. (palabras originales)");
  Fallo despues = fallo(CURLE_OPERATION_TIMEDOUT);
  // With the flag set the text must not promise that nothing was sent: a pupil who simply tried
  // again could deliver the work twice. The same time-out without the flag gets the advice about
  // the connection and the settings, as the teacher's table below shows.
  despues.datosEntregados = true;
  EXPECT_EQ(explicaFallo(despues, paraElAlumno()),
            "No se pudo enviar el correo: el servidor smtp.colegio.example no ha respondido a "
            "tiempo. Puede que el mensaje haya llegado: pregunta a tu profesor si lo ha recibido "
            "antes de enviarlo otra vez. (palabras originales)");
}

// Another reader (the teacher reading the class report) gets its own advice,
// capitalised where it starts a sentence, its own words for what was not
// done (nothing is sent when reading), and every sentence in "usted".
TEST(ExplicaFallo, AdviceWordingAndRegisterComeFromTheCaller) {
  // The fields are filled by position. The function receives the settings to look at and returns
  // advice in lower case: "los ajustes Host y Port" becomes "revise los ajustes Host y Port en la
  // sección [buzon].". explicaFallo uses it as it is after "si vuelve a pasar," and writes
  // "Revise" where it follows a full stop, as in the certificate row.
  const DestinoFallo profesor{
      "No se pudo leer el buzón: ",
      "imap.colegio.example",
      993,
      [](const std::string& ajustes) { return "revise " + ajustes + " en la sección [buzon]."; },
      "no se ha leído ningún correo",
      "",
      kFrasesProfesor};
  // Same curl code as the plain time-out in the table, but after delivery, so the two rows must
  // give different sentences.
  Fallo tarde = fallo(CURLE_OPERATION_TIMEDOUT);
  tarde.datosEntregados = true;
  // Each text is only the middle of the message; the loop adds the prefix and the original words.
  // The rows carry no reply code, so CURLE_LOGIN_DENIED is explained as a wrong user or password
  // even without a 535.
  const std::pair<Fallo, const char*> casos[] = {
      {conVerificacion(20),
       "el certificado del servidor imap.colegio.example no es de confianza, así que no se ha leído "
       "ningún correo. Revise el servidor y el ajuste CaFile en la sección [buzon]."},
      {fallo(CURLE_RECV_ERROR),
       "se cortó la conexión con el servidor antes de terminar y no se ha leído ningún correo. "
       "Inténtelo de nuevo."},
      {fallo(CURLE_LOGIN_DENIED),
       "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. Revise los "
       "ajustes Username y Password en la sección [buzon]."},
      {fallo(CURLE_COULDNT_CONNECT),
       "el servidor imap.colegio.example no acepta la conexión por el puerto 993. Inténtelo de "
       "nuevo dentro de un rato; si vuelve a pasar, revise los ajustes Host y Port en la sección "
       "[buzon]."},
      {fallo(CURLE_COULDNT_RESOLVE_HOST),
       "no se encuentra el servidor imap.colegio.example. Compruebe que el ordenador tiene "
       "conexión a internet; si la tiene, revise el ajuste Host en la sección [buzon]."},
      {fallo(CURLE_OPERATION_TIMEDOUT),
       "el servidor imap.colegio.example no ha respondido a tiempo. Compruebe la conexión a "
       "internet e inténtelo de nuevo dentro de un rato; si vuelve a pasar, revise los ajustes "
       "Host, Port y Timeout en la sección [buzon]."},
      {tarde,
       "el servidor imap.colegio.example no ha respondido a tiempo. Puede que el mensaje haya "
       "llegado: compruebe si se ha recibido antes de enviarlo otra vez."},
      {conAlerta(-1),
       "la conexión cifrada (TLS) con el servidor imap.colegio.example no llegó a empezar: el "
       "servidor cortó la conexión o no respondió con TLS, así que no se ha leído ningún correo. "
       "Puede que el servidor no admita conexiones cifradas por el puerto 993 o que esté ocupado. Inténtelo "
       "de nuevo dentro de un rato; si "
       "vuelve a pasar, revise los ajustes Host y Port en la sección [buzon]."},
  };
  for (const auto& [f, causa] : casos) {
    // All rows run inside one test, so the trace says which one failed; EXPECT_EQ lets the
    // remaining rows run after a failure.
    SCOPED_TRACE(causa);
    EXPECT_EQ(explicaFallo(f, profesor),
              std::string("No se pudo leer el buzón: ") + causa + " (palabras originales)");
  }
}

// What Microsoft 365 and Google mean by their refusals, with their own words.
struct CasoProveedor {
  const char* nombre;
  CURLcode codigo;
  int respuesta;
  const char* palabras;   // the server's refusal as the client keeps it
  const char* leido;      // the text between the prefix and the words
  // Last and with a default, so that the rows about passwords can leave it out.
  bool conToken = false;  // signed in with an OAuth 2.0 token (Autenticacion=oauth2)
  friend void PrintTo(const CasoProveedor& c, std::ostream* os) { *os << c.nombre; }
};

class ProveedorTest : public ::testing::TestWithParam<CasoProveedor> {};

// The request stays Peticion::Otra in every row, so what tells the rows apart is the curl code,
// the reply code, the server's words and `conToken`. The words serve twice: they are part of the
// input, and they must come back whole in the parentheses, links and server tags included, so that
// an administrator can look them up.
TEST_P(ProveedorTest, ExplainedToThePupilWithTheServersWords) {
  const CasoProveedor& c = GetParam();
  Fallo f = fallo(c.codigo, c.respuesta);
  f.original = c.palabras;
  f.conToken = c.conToken;
  EXPECT_EQ(explicaFallo(f, paraElAlumno()),
            std::string("No se pudo enviar el correo: ") + c.leido + " (" + c.palabras + ")");
}

// Expected for 5.7.139 and 5.7.30, and also for 5.7.139 with a token: there `conToken` does not
// change the explanation, although it does for 5.7.3.
constexpr const char* kSinContrasena =
    "el servidor ya no acepta la contraseña; el centro debe usar Autenticacion=oauth2 o un conector de "
    "Microsoft 365 con Autenticacion=ninguna, así que no se ha enviado nada. Pide a tu profesor que revise "
    "el "
    "ajuste Autenticacion.";
constexpr const char* kSinPermisoRemitente =
    "la cuenta de correo no tiene permiso para enviar con la dirección del remitente, así que no se ha "
    "enviado nada. Pide a tu profesor que revise los ajustes From y Username.";
// Expected for 5.7.708 and for a 554 5.2.0 that names OutboundSpamException. The sender-permission
// row also begins with 554 5.2.0, so the number is not enough there and the exception's name has
// to decide.
constexpr const char* kBloqueado =
    "Microsoft 365 ha bloqueado por ahora los envíos de esta cuenta o de este centro (suele hacerlo cuando "
    "sospecha que son correo no deseado), así que no se ha enviado nada. Pide a tu profesor que revise la "
    "cuenta de correo con el administrador del correo del centro.";
// The general wording for a wrong user or password, expected when the reply is not recognised as
// one of the provider refusals.
constexpr const char* kContrasenaMala =
    "el servidor no ha aceptado el usuario o la contraseña de la cuenta de correo. Pide a tu profesor que "
    "revise los ajustes Username y Password.";

// Some rows guard against matching too much. "5.7.31" begins with "5.7.3" and "5.7.30"'s first
// characters, yet must get the general wording, so enhanced codes have to be compared whole. 535
// 5.7.8 comes both from Google and from another server, and only the first may mention Google. The
// token rows repeat the replies of password rows word for word for 5.7.3 and 5.7.8 and expect
// other texts, so that a refused token is not explained as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Casos, ProveedorTest,
    ::testing::Values(
        CasoProveedor{"MicrosoftPasswordSignInOffForTheTenant", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
                      "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information. [AM0PR01CA0001]",
                      kSinContrasena},
        CasoProveedor{
            "MicrosoftBasicAuthNotSupported", CURLE_LOGIN_DENIED, 550,
            "550 5.7.30 Basic authentication is not supported for Client Submission. [PR3P191CA0002]",
            kSinContrasena},
        CasoProveedor{
            "MicrosoftAuthenticationUnsuccessful", CURLE_LOGIN_DENIED, 535,
            "535 5.7.3 Authentication unsuccessful [BN6PR11CA0003]",
            "Microsoft 365 no ha aceptado el inicio de sesión: el usuario o la contraseña no son "
            "correctos, o la cuenta no tiene activado el envío con SMTP AUTH, así que no se ha enviado "
            "nada. Pide a tu profesor que revise los ajustes Username y Password."},
        CasoProveedor{"MicrosoftNotAllowedToSendAsFrom", CURLE_SEND_ERROR, 550,
                      "MAIL failed: 550; 550 5.7.60 SMTP; Client does not have permissions to send as this "
                      "sender",
                      kSinPermisoRemitente},
        CasoProveedor{
            "MicrosoftSendAsDeniedAfterTheMessage", CURLE_WEIRD_SERVER_REPLY, 554,
            "554 5.2.0 STOREDRV.Submission.Exception:SendAsDeniedException.MapiExceptionSendAsDenied; "
            "Failed to process message due to a permanent exception",
            kSinPermisoRemitente},
        CasoProveedor{
            "MicrosoftOutboundSpamBlock", CURLE_WEIRD_SERVER_REPLY, 554,
            "554 5.2.0 STOREDRV.Submission.Exception:OutboundSpamException; Failed to process message "
            "due to a permanent exception",
            kBloqueado},
        CasoProveedor{"MicrosoftTrafficNotAcceptedFromThisIp", CURLE_WEIRD_SERVER_REPLY, 550,
                      "550 5.7.708 Service unavailable. Access denied, traffic not accepted from this IP.",
                      kBloqueado},
        CasoProveedor{
            "GoogleWantsAnAppPassword", CURLE_LOGIN_DENIED, 534,
            "534 5.7.9 Application-specific password required. Learn more at "
            "https://support.google.com/mail/?p=InvalidSecondFactor x1-2026 - gsmtp",
            "Google pide una contraseña de aplicación para esta cuenta: su contraseña normal no sirve "
            "para enviar, así que no se ha enviado nada. Pide a tu profesor que revise el ajuste "
            "Password, que debe ser una contraseña de aplicación de la cuenta."},
        CasoProveedor{
            "GoogleCredentialsNotAccepted", CURLE_LOGIN_DENIED, 535,
            "535 5.7.8 Username and Password not accepted. For more information, go to "
            "https://support.google.com/mail/?p=BadCredentials x1-2026 - gsmtp",
            "Google no ha aceptado el usuario o la contraseña de la cuenta de correo; con Google hace "
            "falta una contraseña de aplicación, no la contraseña normal de la cuenta, así que no se "
            "ha enviado nada. Pide a tu profesor que revise los ajustes Username y Password."},
        // The same codes from another server mean what they say in general.
        CasoProveedor{"AnotherServersWrongPassword", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.8 Error: authentication failed: (reason unavailable)", kContrasenaMala},
        CasoProveedor{"AnEnhancedCodeThatOnlyBeginsLikeOne", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.31 Something else", kContrasenaMala},
        // The sending account's token, not a password, was refused.
        CasoProveedor{
            "MicrosoftRefusesTheToken", CURLE_LOGIN_DENIED, 535,
            "535 5.7.3 Authentication unsuccessful [BN6PR11CA0003]",
            "Microsoft 365 no ha aceptado el permiso de la cuenta de envío: es de otra cuenta, o la "
            "cuenta no tiene activado el envío con SMTP AUTH, así que no se ha enviado nada. Pide a "
            "tu profesor que revise el ajuste Username y la cuenta que se autorizó.",
            true},
        CasoProveedor{"MicrosoftTokenButPasswordSignInOff", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.139 Authentication unsuccessful, the request did not meet the criteria to be "
                      "authenticated successfully. [AM0PR01CA0001]",
                      kSinContrasena, true},
        CasoProveedor{"GoogleRefusesTheToken", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.8 Username and Password not accepted. For more information, go to "
                      "https://support.google.com/mail/?p=BadCredentials x1-2026 - gsmtp",
                      "Google no ha aceptado el permiso de la cuenta de envío: es de otra cuenta o se ha "
                      "retirado, así que no se ha enviado nada. Pide a tu profesor que revise el ajuste "
                      "Username y la cuenta que se autorizó.",
                      true},
        CasoProveedor{"AnotherServerRefusesTheToken", CURLE_LOGIN_DENIED, 535,
                      "535 5.7.8 Error: authentication failed: (reason unavailable)",
                      "el servidor no ha aceptado el permiso (token OAuth 2.0) de la cuenta de correo: puede "
                      "que sea de otra cuenta o que ya no sirva, así que no se ha enviado nada. Pide a tu "
                      "profesor que revise el ajuste Username y la cuenta que se autorizó.",
                      true}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace telvio

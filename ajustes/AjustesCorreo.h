#pragma once
// The mail settings, the web address and the school's names, read with QSettings in INI format from
// the pupil's own file and then the school's system-wide one (the teacher's
// mailbox, [buzon], from the user's own file only):
//   $XDG_CONFIG_HOME/telvio/telvio.ini   (default ~/.config/telvio/telvio.ini)
//   <each of $XDG_CONFIG_DIRS>/telvio/telvio.ini   (default /etc/xdg/telvio/telvio.ini)
// A key takes its value from the first file that gives it a non-empty one.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace telvio {

// How the SMTP connection is protected; TLS is required either way.
enum class Seguridad {
  Ssl,       // TLS from the first byte (SMTPS, usually port 465)
  Starttls,  // a plain greeting, then STARTTLS, then everything inside TLS (port 587)
};

// How the sending account signs in, [correo] Autenticacion.
enum class Autenticacion {
  Contrasena,  // contrasena: AUTH LOGIN with Username and Password
  Ninguna,     // ninguna: no AUTH at all; the relay trusts the school's network
  OAuth2,      // oauth2: SASL XOAUTH2 with a token the teacher's command prepared
};

struct AjustesCorreo {
  std::string host;
  int puerto = 465;
  Seguridad seguridad = Seguridad::Ssl;  // Seguridad; unwritten: starttls on 587, ssl elsewhere
  Autenticacion autenticacion = Autenticacion::Contrasena;
  std::string usuario;   // empty with Autenticacion=ninguna
  std::string password;  // empty with Autenticacion=ninguna or oauth2
  // Autenticacion=oauth2: the one file whose [correo] gave Autenticacion, where
  // the sending account's provider is read (Proveedor, ClientId, Tenant...),
  // and its TokenRenovacion, the refresh token the teacher's command wrote
  // there (a secret, kept like the password).
  std::string ficheroCuenta;
  std::string tokenRenovacion;
  std::string remitente;                   // From
  std::vector<std::string> destinatarios;  // Recipients, one or more
  std::string ficheroCa;                   // CaFile; empty: the system's store
  int msConexion = 20000;                  // ConnectTimeout
  int msTotal = 60000;                     // Timeout
  // How long a busy server (a temporary refusal) is tried again: Timeout
  // when written, two minutes otherwise.
  int msReintentos = 120000;
  bool detalle = true;  // Detalle: every answer attached as CSV
};

// The teacher's mailbox that the class report reads, section [buzon].
struct AjustesBuzon {
  std::string host;
  int puerto = 993;  // IMAP with TLS from the first byte
  // Autenticacion=contrasena (unwritten) or oauth2; ninguna is not for a mailbox.
  Autenticacion autenticacion = Autenticacion::Contrasena;
  std::string usuario;  // Username: the mailbox's address with oauth2
  // empty with oauth2; the provider's settings (Proveedor, ClientId...) are
  // then read from the same section by the report (AccesoBuzon.h)
  std::string password;
  std::string carpeta = "INBOX";  // Folder
  std::string ficheroCa;          // CaFile; empty: the system's store
  int msConexion = 20000;         // ConnectTimeout
  int msEspera = 60000;           // Timeout: longest wait for the server's next bytes
};

// The settings files in the order they are searched, the pupil's own first.
QStringList ficherosAjustes();

// The user's own settings file, $XDG_CONFIG_HOME/telvio/telvio.ini: the only
// one the teacher's mailbox ([buzon]) is read from.
QString ficheroAjustesPropio();

// Reads and checks every mail setting. Throws ErrorCorreo (Windows-1252)
// naming every key of the section that is missing, empty or not valid, and
// the file to put it in: host names and addresses with line breaks or
// anything beyond a plain name or address are refused here, before any
// connection is made.
AjustesCorreo leeAjustesCorreo();

// Reads and checks the [buzon] settings with the same rules, in words for the
// teacher ("usted"); the errors begin "No se pudo leer el buzón: ". Only the
// teacher's own file counts, and only while no other user can read or change
// it (as ssh treats a private key); a [buzon] section of a system-wide file,
// which pupils read too, is never used.
AjustesBuzon leeAjustesBuzon();

// The web address of the information dialog, [informacion] Web, or empty when
// no file gives one (the dialog then opens the program's own guide).
QString leeWeb();

// The school's own names, section [centro], each as written (blanks around it
// dropped) and empty when no file gives it: the window and the dialogs then
// show the program's own (see Centro.h).
struct AjustesCentro {
  QString nombre;        // Nombre: the school
  QString departamento;  // Departamento
  QString curso;         // Curso: the school year
  QString autor;         // Autor: who prepared the exercises
};
AjustesCentro leeCentro();

}  // namespace telvio

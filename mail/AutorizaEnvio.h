#pragma once
// The teacher's step that makes a pupils' settings file send with
// Autenticacion=oauth2: a sign-in in the browser as the sending account, with
// only the sending scope, and its refresh token written into that file's
// [correo] as TokenRenovacion. The file is then ready to copy to every
// computer's /etc/xdg/telvio/telvio.ini. Its other lines (comments included)
// stay as the teacher wrote them.

#include <QString>
#include <atomic>
#include <string>

#include "FlujoNavegador.h"

namespace telvio {

struct AutorizacionEnvio {
  std::string cuenta;  // the sending account the sign-in was for (Username, or From)
  QString fichero;     // the file written
};

// Reads the [correo] section of `fichero` (Autenticacion=oauth2, Proveedor,
// ClientId, Tenant, CaFile, Username or From), signs in in the browser
// (`opciones.usuario` is set to the sending account), and rewrites the file
// with TokenRenovacion, readable and writable by its owner alone (0600) from
// its first byte, in one step (a new file renamed over the old one). Blocks
// until the browser comes back. Throws ErrorOAuth; its text, for the teacher
// ("usted"), begins in lower case and never carries a token.
AutorizacionEnvio autorizaEnvio(const QString& fichero, OpcionesNavegador opciones,
                                const std::atomic<bool>& cancelado);

// What the teacher reads, the same from the command and from the report's
// window: before the browser opens, once the file is written (where it is,
// how to install it on the pupils' computers, and who can send with it), and
// when it could not be done (`motivo`: an ErrorOAuth's text).
QString avisoNavegadorEnvio();
QString textoEnvioAutorizado(const AutorizacionEnvio& hecho);
QString textoEnvioNoAutorizado(const QString& motivo);

}  // namespace telvio

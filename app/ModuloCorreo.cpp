// The module telvio_correo: the results-mail client, which the program loads
// the first time the results are sent (see CorreoDiferido.h).
#include <QtGlobal>

#include "CorreoQt.h"

extern "C" Q_DECL_EXPORT telvio::ClienteCorreo* telvio_creaCorreo(QWidget* padre) {
  return new telvio::CorreoQt(padre);
}

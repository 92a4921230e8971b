// The module telvio_correo: the results-mail client, which the program loads
// the first time the results are sent (see CorreoDiferido.h).
#include <QObject>

#include "CorreoQt.h"
#include "FabricaCorreo.h"

class ModuloCorreo : public QObject, public FabricaCorreo {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID FabricaCorreo_iid)
  Q_INTERFACES(FabricaCorreo)

 public:
  telvio::ClienteCorreo* creaCorreo(QWidget* padre) override { return new telvio::CorreoQt(padre); }
};

#include "ModuloCorreo.moc"

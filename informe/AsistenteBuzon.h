#pragma once
// Setting the teacher's mailbox up without a text editor: a short assistant
// (her address, her provider — Microsoft 365, Google, or another server with
// a password — and the application's client id) that writes the [buzon]
// section of her own settings file, private from its first byte, and signs
// her in. autorizaCuenta is the sign-in from a window for any OAuth account,
// the pupils' sending account as well as the mailbox.

#include <QDialog>
#include <QString>
#include <string>

#include "AccesoBuzon.h"
#include "FlujoNavegador.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace telvio {

enum class ProveedorAsistente { Microsoft, Google, ServidorPropio };

struct DatosAsistente {
  std::string direccion;  // the mailbox's address (Username)
  ProveedorAsistente proveedor = ProveedorAsistente::Microsoft;
  std::string clientId;  // Microsoft and Google
  std::string host;      // another server
  std::string password;  // another server
};

// Writes the [buzon] section of the teacher's own file (ficheroAjustesPropio):
// created readable and writable by her alone (0600) before its first byte, in
// a folder of hers (0700 when made here); its other sections kept. Microsoft:
// outlook.office365.com with the address's domain as Tenant; Google:
// imap.gmail.com. Throws std::runtime_error (Spanish) when it cannot.
void escribeAjustesBuzon(const DatosAsistente& datos);

// Signs an OAuth 2.0 account in from a window: a progress window with
// Cancelar, and over it the browser's notice or the device code
// (inicioEscritorio). True once signed in; otherwise `error` says why (empty
// when the teacher cancelled).
bool autorizaCuenta(QWidget* padre, AccesoOAuth& acceso, QString& error);

class AsistenteBuzon : public QDialog {
  Q_OBJECT

 public:
  explicit AsistenteBuzon(QWidget* padre = nullptr);

  // What the teacher wrote; the dialog's OK is enabled only when it is enough.
  DatosAsistente datos() const;

  QLineEdit* campoDireccion() const { return direccion_; }
  QComboBox* campoProveedor() const { return proveedor_; }
  QLineEdit* campoClientId() const { return clientId_; }
  QLineEdit* campoHost() const { return host_; }
  QLineEdit* campoPassword() const { return password_; }

 private:
  void actualiza();

  QLineEdit* direccion_;
  QComboBox* proveedor_;
  QLabel* etiquetaClientId_;
  QLineEdit* clientId_;
  QLabel* etiquetaHost_;
  QLineEdit* host_;
  QLabel* etiquetaPassword_;
  QLineEdit* password_;
  QWidget* aceptar_;
};

// The pupils' sending account authorized from the report, as the command
// telvio-autoriza-envio does: `fichero` is the pupils' settings file with
// Autenticacion=oauth2 in [correo]; the sign-in runs on a worker thread behind
// a progress window with Cancelar, and a box then tells the teacher where the
// file is and how to install it, or why it could not be done. True once the
// file holds TokenRenovacion.
bool autorizaEnvioAlumnos(QWidget* padre, const QString& fichero, const OpcionesNavegador& opciones = {});

// The file dialog that asks for the pupils' settings file, opened in the
// Documents folder. Empty when cancelled.
QString eligeAjustesAlumnos(QWidget* padre);

// The whole: the assistant, the file written, and the sign-in for Microsoft
// and Google. True when the mailbox is ready to be read.
bool configuraBuzon(QWidget* padre);

}  // namespace telvio

/*
 * Asks the teacher where her mailbox is, saves the answers in the [buzon] section of her own
 * settings file and, for Microsoft and Google, signs her in straight away. configuraBuzon leads
 * the way: the dialog gathers the data, escribeAjustesBuzon writes them, and the account is then
 * built from the file, so saving has to come before signing in. The sign-ins run in the background
 * behind a waiting dialog whose cancel flag they share. The pupils' sending account has its own
 * pair of functions, one to choose a settings file and one to authorize it.
 */
#include "AsistenteBuzon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "AutorizaEnvio.h"
#include "ClienteCorreo.h"
#include "DialogoEspera.h"
#include "DialogoInicioSesion.h"
#include "Direcciones.h"
#include "SegundoPlano.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr const char* kTitulo = "Configurar el buzón del informe";
constexpr const char* kExplicacion =
    "Escriba la dirección del buzón donde llegan los resultados de los alumnos y dónde está. Con Microsoft "
    "365 o Google, la primera vez se abre el navegador para que inicie sesión; el identificador de la "
    "aplicación se lo da el administrador del correo del centro (la guía le explica cómo obtenerlo).";
constexpr const char* kDireccion = "Dirección de su buzón:";
constexpr const char* kProveedor = "Correo del centro:";
constexpr const char* kMicrosoft = "Microsoft 365";
constexpr const char* kGoogle = "Google Workspace";
constexpr const char* kOtro = "Otro servidor, con contraseña";
constexpr const char* kClientId = "Identificador de la aplicación:";
constexpr const char* kHost = "Servidor IMAP:";
constexpr const char* kPassword = "Contraseña:";
constexpr const char* kGuardar = "Guardar";
constexpr const char* kCancelar = "Cancelar";
constexpr const char* kIniciando = "Iniciando sesión en el correo…";
constexpr const char* kCancelando = "Cancelando…";
constexpr const char* kNoGuardado = "No se pudieron guardar los ajustes del buzón en %1: %2.";
constexpr const char* kNoAutorizado = "Los ajustes se guardaron, pero no se pudo iniciar sesión.";
constexpr int kAnchoMinimo = 460;
constexpr const char* kTituloEnvio = "Autorizar la cuenta de envío de los alumnos";
constexpr const char* kTituloElegirEnvio = "Elegir el archivo de ajustes de los alumnos";
constexpr const char* kFiltroAjustes = "Archivos de ajustes (*.ini *.example)";
constexpr const char* kFiltroTodos = "Todos los archivos (*)";

std::string dominioDe(const std::string& direccion) {
  const auto arroba = direccion.rfind('@');
  return arroba == std::string::npos ? std::string() : direccion.substr(arroba + 1);
}

// The file exists, empty and 0600, before anything is written to it: QSettings
// then replaces it keeping its permissions.
void creaPrivado(const QString& ruta) {
  const QString carpeta = QFileInfo(ruta).path();
  if (!QDir(carpeta).exists()) {
    // Only a folder created here is made private; one that was already there keeps its
    // permissions.
    if (!QDir().mkpath(carpeta))
      throw std::runtime_error("no se pudo crear la carpeta " + carpeta.toStdString());
    ::chmod(QFile::encodeName(carpeta).constData(), 0700);
  }
  const QByteArray nombre = QFile::encodeName(ruta);
  // Without O_TRUNC, an existing file keeps its other settings. The mode 0600 counts only when
  // open creates the file, hence the fchmod below.
  const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("no se pudo crear el archivo");
  // An older file of hers may still be readable by others: private before it holds a secret.
  const bool privado = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  // Stops before the password is written to a file that others might read.
  if (!privado) throw std::runtime_error("no se pudo hacer privado el archivo");
}

}  // namespace

// Replaces the mailbox keys and leaves the other sections alone. Throws std::runtime_error in
// UTF-8 with the file's path, whether it is the preparation or the writing that fails.
void escribeAjustesBuzon(const DatosAsistente& d) {
  const QString ruta = ficheroAjustesPropio();
  try {
    creaPrivado(ruta);
  } catch (const std::runtime_error& e) {
    // Both texts go in with a single arg call: with two calls, a "%2" inside the path would be
    // taken for the second marker.
    throw std::runtime_error(
        QString::fromUtf8(kNoGuardado).arg(ruta, QString::fromUtf8(e.what())).toStdString());
  }
  QSettings s(ruta, QSettings::IniFormat);
  s.beginGroup("buzon");
  // What another way of signing in wrote before would only confuse the next reading.
  for (const char* clave : {"Host", "Port", "Autenticacion", "Username", "Password", "Proveedor", "ClientId",
                            "Tenant", "Autorizacion", "Token", "Dispositivo", "Ambito", "Flujo"})
    s.remove(clave);
  // Username is among the keys just removed, so it has to be set after the loop.
  s.setValue("Username", QString::fromStdString(d.direccion));
  switch (d.proveedor) {
    case ProveedorAsistente::Microsoft:
      s.setValue("Host", "outlook.office365.com");
      s.setValue("Autenticacion", "oauth2");
      s.setValue("Proveedor", "microsoft");
      s.setValue("ClientId", QString::fromStdString(d.clientId));
      // The tenant is the domain of her address, so the dialog need not ask for it.
      s.setValue("Tenant", QString::fromStdString(dominioDe(d.direccion)));
      break;
    case ProveedorAsistente::Google:
      s.setValue("Host", "imap.gmail.com");
      s.setValue("Autenticacion", "oauth2");
      s.setValue("Proveedor", "google");
      s.setValue("ClientId", QString::fromStdString(d.clientId));
      break;
    case ProveedorAsistente::ServidorPropio:
      // Autenticacion and Proveedor stay absent here: the loop above has removed whatever an
      // earlier OAuth choice left.
      s.setValue("Host", QString::fromStdString(d.host));
      s.setValue("Password", QString::fromStdString(d.password));
      break;
  }
  s.endGroup();
  // Writes now, so that status() tells of a failure while it can still be reported, and so that
  // configuraBuzon finds the new values when it reads the file back.
  s.sync();
  if (s.status() != QSettings::NoError)
    throw std::runtime_error(QString::fromUtf8(kNoGuardado)
                                 .arg(ruta, QStringLiteral("no se pudo escribir el archivo"))
                                 .toStdString());
}

// Gives true once a token has been obtained. On false, `error` tells the two cases apart: empty
// when she cancelled, otherwise the text to show her.
bool autorizaCuenta(QWidget* padre, AccesoOAuth& acceso, QString& error) {
  DialogoEspera dialogo(QString::fromUtf8(kIniciando), QString::fromUtf8(kTitulo), padre);
  dialogo.alCancelar([] { return QString::fromUtf8(kCancelando); });
  // A reference, not a copy: the work in the background must see the flag change when she presses
  // cancel.
  const std::atomic<bool>& cancelado = dialogo.cancelado();
  error.clear();
  try {
    // The token itself is not kept; what matters is that token() went through, with the sign-in if
    // it was needed.
    haceEnSegundoPlano([&] { acceso.token(cancelado); }, dialogo);
  } catch (const std::exception& e) {
    // Cancelling makes token() throw as well, and that text is dropped because she already knows.
    if (!cancelado) error = QString::fromUtf8(e.what());
    return false;
  }
  // A cancellation that arrives just as the sign-in ends still counts as one.
  return !cancelado;
}

// Gives true only when the account was authorized. Unlike autorizaCuenta, it shows the outcome
// itself, good or bad, and stays silent only on cancellation.
bool autorizaEnvioAlumnos(QWidget* padre, const QString& fichero, const OpcionesNavegador& opciones) {
  DialogoEspera dialogo(avisoNavegadorEnvio(), QString::fromUtf8(kTituloEnvio), padre);
  dialogo.alCancelar([] { return QString::fromUtf8(kCancelando); });
  const std::atomic<bool>& cancelado = dialogo.cancelado();
  AutorizacionEnvio hecho;
  QString error;
  try {
    hecho = haceEnSegundoPlano([&] { return autorizaEnvio(fichero, opciones, cancelado); }, dialogo);
  } catch (const std::exception& e) {
    // From here on, a non-empty `error` means failure, and `hecho` is used only when it is empty.
    error = QString::fromUtf8(e.what());
  }
  // Cancelled: she knows, and the file is as it was.
  if (cancelado) return false;
  QMessageBox caja(error.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                   QString::fromUtf8(kTituloEnvio),
                   error.isEmpty() ? textoEnvioAutorizado(hecho) : textoEnvioNoAutorizado(error), QMessageBox::Ok,
                   padre);
  // The box could otherwise take a "<" in a path or an error for rich text.
  caja.setTextFormat(Qt::PlainText);
  // The path and the command are there to be copied.
  caja.setTextInteractionFlags(Qt::TextSelectableByMouse);
  caja.exec();
  return error.isEmpty();
}

QString eligeAjustesAlumnos(QWidget* padre) {
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when the documents folder is unknown or does not exist.
  if (carpeta.isEmpty() || !QDir(carpeta).exists()) carpeta = QDir::homePath();
  QFileDialog dialogo(padre, QString::fromUtf8(kTituloElegirEnvio), carpeta);
  // Qt's own dialog, the same on every desktop, in the program's language.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setFileMode(QFileDialog::ExistingFile);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  dialogo.setNameFilters({QString::fromUtf8(kFiltroAjustes), QString::fromUtf8(kFiltroTodos)});
  // An empty path means that she chose nothing.
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
  return dialogo.selectedFiles().front();
}

AsistenteBuzon::AsistenteBuzon(QWidget* padre) : QDialog(padre) {
  setWindowTitle(QString::fromUtf8(kTitulo));
  setMinimumWidth(kAnchoMinimo);
  auto* capa = new QVBoxLayout(this);
  auto* explicacion = new QLabel(QString::fromUtf8(kExplicacion), this);
  explicacion->setWordWrap(true);
  capa->addWidget(explicacion);

  auto* formulario = new QFormLayout;
  direccion_ = new QLineEdit(this);
  direccion_->setPlaceholderText("profesora@colegio.example");
  formulario->addRow(QString::fromUtf8(kDireccion), direccion_);
  proveedor_ = new QComboBox(this);
  // The order of these entries must follow the values of ProveedorAsistente, because datos() casts
  // the index straight to it.
  proveedor_->addItems({QString::fromUtf8(kMicrosoft), QString::fromUtf8(kGoogle), QString::fromUtf8(kOtro)});
  formulario->addRow(QString::fromUtf8(kProveedor), proveedor_);
  // The labels are kept as members, not given to addRow as plain text, so that actualiza can hide
  // each one along with its field.
  etiquetaClientId_ = new QLabel(QString::fromUtf8(kClientId), this);
  clientId_ = new QLineEdit(this);
  formulario->addRow(etiquetaClientId_, clientId_);
  etiquetaHost_ = new QLabel(QString::fromUtf8(kHost), this);
  host_ = new QLineEdit(this);
  host_->setPlaceholderText("imap.colegio.example");
  formulario->addRow(etiquetaHost_, host_);
  etiquetaPassword_ = new QLabel(QString::fromUtf8(kPassword), this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  formulario->addRow(etiquetaPassword_, password_);
  capa->addLayout(formulario);

  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  botones->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(kGuardar));
  botones->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(kCancelar));
  aceptar_ = botones->button(QDialogButtonBox::Ok);
  capa->addWidget(botones);
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected only after all the fields exist, since actualiza reads every one of them through
  // datos().
  for (QLineEdit* campo : {direccion_, clientId_, host_, password_})
    connect(campo, &QLineEdit::textChanged, this, &AsistenteBuzon::actualiza);
  connect(proveedor_, &QComboBox::currentIndexChanged, this, &AsistenteBuzon::actualiza);
  // No signal has come yet, so this call hides the fields of the other provider and sets the
  // button's first state.
  actualiza();
}

DatosAsistente AsistenteBuzon::datos() const {
  DatosAsistente d;
  d.direccion = direccion_->text().trimmed().toStdString();
  d.proveedor = static_cast<ProveedorAsistente>(proveedor_->currentIndex());
  d.clientId = clientId_->text().trimmed().toStdString();
  d.host = host_->text().trimmed().toStdString();
  // Not trimmed like the others: a blank at either end may belong to the password.
  d.password = password_->text().toStdString();
  return d;
}

// Runs at each change of a field or of the provider: shows the fields that provider needs and lets
// her save only when they are filled in acceptably.
void AsistenteBuzon::actualiza() {
  const DatosAsistente d = datos();
  const bool propio = d.proveedor == ProveedorAsistente::ServidorPropio;
  for (QWidget* w : {static_cast<QWidget*>(etiquetaClientId_), static_cast<QWidget*>(clientId_)})
    w->setVisible(!propio);
  for (QWidget* w : {static_cast<QWidget*>(etiquetaHost_), static_cast<QWidget*>(host_),
                     static_cast<QWidget*>(etiquetaPassword_), static_cast<QWidget*>(password_)})
    w->setVisible(propio);
  // Checks only the field in use, the server or the application's identifier: it must not be empty
  // nor hold blanks, line breaks or quotes. The ends are already trimmed, so "abc 123" fails for
  // its inner blank and " abc-123 " passes.
  const bool llano = [](const std::string& s) {
    return !s.empty() && s.find_first_of(" \t\r\n\"") == std::string::npos;
  }(propio ? d.host : d.clientId);
  // With Microsoft or Google, a simple address and an identifier are enough; her own server needs
  // a password too.
  const bool suficiente = esDireccionSimple(d.direccion) && llano && (!propio || !d.password.empty()) &&
                          !tieneSaltoLinea(d.password);
  aceptar_->setEnabled(suficiente);
}

// Gives true when the settings are saved and, with OAuth, she has also signed in. False does not
// mean that nothing was written: the file keeps the new settings when only the sign-in failed or
// was cancelled.
bool configuraBuzon(QWidget* padre) {
  AsistenteBuzon asistente(padre);
  if (asistente.exec() != QDialog::Accepted) return false;
  const DatosAsistente d = asistente.datos();
  try {
    escribeAjustesBuzon(d);
    // A password needs no sign-in beforehand, so saving it is enough; no connection is tried here.
    if (d.proveedor == ProveedorAsistente::ServidorPropio) return true;
    AjustesBuzon ajustes;
    try {
      ajustes = leeAjustesBuzon();
    } catch (const ErrorCorreo& e) {
      // These errors come in Windows-1252, while the handler below reads its text as UTF-8.
      throw std::runtime_error(cp1252AUtf8(e.what()));
    }
    AccesoOAuth acceso = accesoProfesor(ajustes, inicioEscritorio(ajustes.usuario));
    QString error;
    if (autorizaCuenta(padre, acceso, error)) return true;
    // An empty error is a cancellation, so there is no warning to show.
    if (error.isEmpty()) return false;
    QMessageBox::warning(padre, QString::fromUtf8(kTitulo),
                         QString::fromUtf8(kNoAutorizado) + "\n\n" + error);
  } catch (const std::exception& e) {
    // Failures to save, to read back or to build the account end here; a failed sign-in has had
    // its own message above, which says that the settings were kept.
    QMessageBox::warning(padre, QString::fromUtf8(kTitulo), QString::fromUtf8(e.what()));
  }
  return false;
}

}  // namespace telvio

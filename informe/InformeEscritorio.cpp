/*
 * Runs the desktop start of the class report: it asks where the results mails are, reads them
 * behind a progress window, writes the report and opens it. Control is a loop over `Origen`: a
 * message box gives the next source or task, a read gives a `ResultadoEscritorio`, and a cancel or
 * a failure leads to another box until a report is written or the user declines. Mailbox and saved
 * mails share one reading path and differ only in the function that opens the source and in the
 * texts shown. `PreguntasEscritorio` can replace the file dialogs, the mailbox opener and the link
 * opener with the caller's own functions.
 */
#include "InformeEscritorio.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <optional>

#include "AccesoBuzon.h"
#include "AjustesCorreo.h"
#include "AjustesInforme.h"
#include "AsistenteBuzon.h"
#include "BuzonImap.h"
#include "CacheBuzon.h"
#include "ClienteCorreo.h"
#include "DatosInstalados.h"
#include "DialogoInicioSesion.h"
#include "DireccionWeb.h"
#include "EscribeInforme.h"
#include "Informe.h"
#include "SegundoPlano.h"
#include "Texto.h"
#include "TextosEspanoles.h"

// The report's pictures live in a static library: register them once.
static void iniciaRecursosInforme() { Q_INIT_RESOURCE(informe); }

namespace telvio {

namespace {
// Besides being the window title, this is the name of the folder the report goes to (see
// `carpetaInformeEscritorio`), so changing it also moves the output.
constexpr const char* kTitulo = "Informe de la clase";
constexpr const char* kCancelando = "Cancelando la lectura…";
constexpr int kAnchoMinimo = 380;
constexpr const char* kEjemplo = "telvio-profesor.ini.example";
// The fragment put after the guide's address; the link reaches the settings section only while
// guia.html has an anchor of this name.
constexpr const char* kAnclaAjustes = "ajustes";

// What the progress window says while one kind of source is read.
struct TextosLectura {
  // The singular forms follow the noun's number, which is the total when it is known and the count
  // so far when it is not: "1 de 40 correos" but "1 de 1 correo", and "1 correo" without a total.
  const char* abriendo;
  const char* deTotal;     // %1 of %2 mails
  const char* deTotalUno;  // %1 of 1 mail
  const char* sinTotal;    // %1 mails so far, the total unknown (an mbox file)
  const char* sinTotalUno;
};
constexpr TextosLectura kLecturaBuzon{"Conectando con el buzón…", "Leyendo el buzón… %1 de %2 correos",
                                      "Leyendo el buzón… %1 de %2 correo", "Leyendo el buzón… %1 correos",
                                      "Leyendo el buzón… %1 correo"};
constexpr TextosLectura kLecturaGuardados{
    "Abriendo los correos guardados…", "Leyendo los correos guardados… %1 de %2 correos",
    "Leyendo los correos guardados… %1 de %2 correo", "Leyendo los correos guardados… %1 correos",
    "Leyendo los correos guardados… %1 correo"};

// The first question and the boxes that follow a failure.
constexpr const char* kPregunta = "¿De dónde quiere leer los correos de resultados?";
// %1 is the mailbox user, %2 the whole folder clause with its leading blank, or nothing for INBOX,
// and %3 the server.
constexpr const char* kDetalleBuzon =
    "Del buzón «%1»%2 del servidor %3, donde llegan los que envían los alumnos, o de correos guardados "
    "en archivos: una carpeta con los archivos .eml que guardan los alumnos cuando el envío falla, un "
    "archivo mbox o una carpeta Maildir.";
constexpr const char* kDetalleCarpeta = " (carpeta «%1»)";
constexpr const char* kLeerBuzon = "Leer el buzón";
constexpr const char* kElegirGuardados = "Elegir correos guardados…";
constexpr const char* kConfigurarBuzon = "Configurar el buzón…";
constexpr const char* kAutorizarEnvio = "Autorizar la cuenta de envío de los alumnos…";
// Shown as rich text: both markers receive HTML, so whatever is put into them must already be
// escaped.
constexpr const char* kSinBuzonEjemplo =
    "El archivo de ejemplo %1 lleva todos los ajustes del buzón, cada uno explicado; %2 dice dónde "
    "copiarlo y por qué solo usted debe poder leerlo.";
constexpr const char* kGuiaEnlace = "la <a href=\"%1\">guía del profesorado</a>";
constexpr const char* kGuiaSinEnlace = "la guía del profesorado (guia.html, del paquete telvio)";
constexpr const char* kSinBuzonGuardados =
    "Mientras tanto, puede hacer el informe con correos guardados en archivos: una carpeta con los "
    "archivos .eml de los alumnos, un archivo mbox o una carpeta Maildir.";
constexpr const char* kTrasFallo =
    "Puede elegir otros correos guardados en archivos: una carpeta con los archivos .eml de los "
    "alumnos, un archivo mbox o una carpeta Maildir.";

// The saved mails' file dialog.
constexpr const char* kTituloElegir = "Elegir los correos guardados";
constexpr const char* kFiltroCorreos = "Correos guardados (*.eml *.EML *.mbox *.MBOX *.mbx)";
// Needed beside the mail filter because mbox files often have no extension and would otherwise
// stay hidden.
constexpr const char* kFiltroTodos = "Todos los archivos (*)";
constexpr const char* kEtiquetaNombre = "Carpeta o archivo:";
constexpr const char* kAyudaElegir =
    "Seleccione la carpeta con los archivos .eml de los alumnos (o una carpeta Maildir) y pulse "
    "«Abrir», o entre en ella y pulse «Leer esta carpeta». También puede elegir un archivo mbox o un "
    "solo archivo .eml.";
constexpr const char* kLeerEstaCarpeta = "Leer esta carpeta";
constexpr int kAnchoDialogoFichero = 820;
constexpr int kAltoDialogoFichero = 500;

// Falls back to the home folder also when the documents folder is configured but does not exist,
// since a dialog has to open somewhere real.
QString carpetaInicialCorreos() {
  QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documentos.isEmpty() || !QDir(documentos).exists()) documentos = QDir::homePath();
  return documentos;
}

// A folder of .eml files or a Maildir is taken as chosen; the rest is Qt's.
class DialogoCorreosGuardados : public QFileDialog {
 public:
  // The non-native option matters for the rest of the constructor: the grid layout and the
  // "treeView" looked up below belong to Qt's own dialog. Both lookups are guarded, so without
  // them the dialog just lacks the help row or the column sizes.
  DialogoCorreosGuardados(QWidget* padre, const QString& carpeta)
      : QFileDialog(padre, QString::fromUtf8(kTituloElegir), carpeta) {
    // Qt's own dialog, the same on every desktop, in the program's language.
    setOption(QFileDialog::DontUseNativeDialog);
    // This mode alone would not return a folder; `accept` and the "Leer esta carpeta" button add
    // that.
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({QString::fromUtf8(kFiltroCorreos), QString::fromUtf8(kFiltroTodos)});
    setLabelText(QFileDialog::FileName, QString::fromUtf8(kEtiquetaNombre));
    setWindowIcon(iconoInforme());
    // Where a teacher keeps what the pupils handed in: the computer, the
    // personal and documents folders, and the memory sticks the desktop
    // mounts under /media/USER.
    QList<QUrl> lugares{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    // `carpetaInicialCorreos` may return the home folder itself, which is already in the list; the
    // check keeps it from appearing twice.
    if (const QUrl documentos = QUrl::fromLocalFile(carpetaInicialCorreos()); !lugares.contains(documentos))
      lugares << documentos;
    const QString usuario = qEnvironmentVariable("USER");
    const QString memorias = QStringLiteral("/media/") + usuario;
    if (!usuario.isEmpty() && QFileInfo(memorias).isDir()) lugares << QUrl::fromLocalFile(memorias);
    setSidebarUrls(lugares);
    // Choosing a folder is not what a file dialog usually does: say how, and
    // let the folder shown be taken once the teacher is inside it.
    if (auto* rejilla = qobject_cast<QGridLayout*>(layout())) {
      auto* ayuda = new QLabel(QString::fromUtf8(kAyudaElegir), this);
      ayuda->setObjectName(QStringLiteral("ayudaCorreosGuardados"));
      ayuda->setWordWrap(true);
      estaCarpeta_ = new QPushButton(QString::fromUtf8(kLeerEstaCarpeta), this);
      estaCarpeta_->setObjectName(QStringLiteral("leerEstaCarpeta"));
      // The row count is taken once, before anything is added, so both widgets land on the same
      // new row. With three columns the help would span columns 0 and 1 and the button would sit
      // in column 2.
      const int fila = rejilla->rowCount();
      rejilla->addWidget(ayuda, fila, 0, 1, rejilla->columnCount() - 1);
      rejilla->addWidget(estaCarpeta_, fila, rejilla->columnCount() - 1, Qt::AlignRight | Qt::AlignTop);
      connect(estaCarpeta_, &QPushButton::clicked, this, [this] {
        // `QDialog::accept` is called directly, passing over both the override below and Qt's file
        // checks, which would look at the selection and not at the folder being shown. `elegida_`
        // must be set first, because `elegida` reads it once the dialog closes.
        elegida_ = directory().absolutePath();
        QDialog::accept();
      });
      connect(this, &QFileDialog::directoryEntered, this, [this] { actualizaEstaCarpeta(); });
      // The signal tells only of later moves, so the folder the dialog opens in needs this first
      // check.
      actualizaEstaCarpeta();
    }
    resize(kAnchoDialogoFichero, kAltoDialogoFichero);
    // Size, type and date read whole, as in the pupils' file dialog; the name
    // takes the rest.
    if (auto* lista = findChild<QTreeView*>(QStringLiteral("treeView"))) {
      QHeaderView* cabecera = lista->header();
      cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
      for (int c = 1; c < cabecera->count(); ++c)
        cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
  }

  // A folder taken by the button or by `accept` wins over Qt's selection, which may still hold
  // something else. Empty when nothing is selected.
  QString elegida() const {
    if (!elegida_.isEmpty()) return elegida_;
    const QStringList ficheros = selectedFiles();
    return ficheros.isEmpty() ? QString() : ficheros.front();
  }

  // Closes the dialog with a single selected folder when `esCarpetaCorreos` recognises it.
  // Anything else goes to Qt, which enters an ordinary folder and accepts an existing file.
  void accept() override {
    const QStringList ficheros = selectedFiles();
    const QString ruta = ficheros.size() == 1 ? ficheros.front() : QString();
    if (!ruta.isEmpty() && esCarpetaCorreos(QFile::encodeName(ruta).toStdString())) {
      elegida_ = ruta;
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  // Called only from the block that creates the button, so `estaCarpeta_` is not null here. The
  // path is converted with `QFile::encodeName` because `esCarpetaCorreos` takes the file system's
  // bytes.
  void actualizaEstaCarpeta() {
    estaCarpeta_->setEnabled(esCarpetaCorreos(QFile::encodeName(directory().absolutePath()).toStdString()));
  }

  QString elegida_;
  QPushButton* estaCarpeta_ = nullptr;
};

// The box the desktop start shows; its buttons are found again by role.
struct Caja {
  // Owns the buttons too, as they are added to the box; the pointers below are valid only while it
  // lives. A button the box does not offer stays null.
  std::unique_ptr<QMessageBox> caja;
  QPushButton* buzon = nullptr;
  QPushButton* guardados = nullptr;
  QPushButton* configura = nullptr;
  QPushButton* envio = nullptr;
};

// The main text is always plain, so a failure message with "<" or "&" in it is shown literally.
// The detail has its own label, which Qt creates in `setInformativeText`; that is why it is looked
// up by name only after that call, and why its format can differ.
Caja nuevaCaja(QMessageBox::Icon icono, const QString& texto, const QString& detalle,
               Qt::TextFormat formatoDetalle = Qt::PlainText) {
  Caja c;
  c.caja = std::make_unique<QMessageBox>();
  c.caja->setWindowTitle(QString::fromUtf8(kTitulo));
  c.caja->setWindowIcon(iconoInforme());
  c.caja->setIcon(icono);
  c.caja->setTextFormat(Qt::PlainText);
  c.caja->setText(texto);
  c.caja->setInformativeText(detalle);
  if (auto* etiqueta = c.caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    etiqueta->setTextFormat(formatoDetalle);
  return c;
}

// The detail's link, the guide's settings, goes through `abreDireccion`.
void enlazaDetalle(QMessageBox& caja, const PreguntasEscritorio& preguntas) {
  // Call it after the detail text is set, since the label does not exist before; without one there
  // is nothing to connect.
  auto* detalle = caja.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  if (!detalle) return;
  // With external links on, `QLabel` would open the address itself and `linkActivated` would not
  // be emitted.
  detalle->setOpenExternalLinks(false);
  detalle->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // `preguntas` is captured by copy, so the handler does not depend on the caller's object, and
  // the connection ends with the box.
  QObject::connect(detalle, &QLabel::linkActivated, &caja, [preguntas](const QString& enlace) {
    const QUrl direccion(enlace);
    if (preguntas.abreDireccion)
      preguntas.abreDireccion(direccion);
    else
      QDesktopServices::openUrl(direccion);
  });
}

// The guide's settings section as a link, or the guide named when it is not installed.
QString enlaceGuiaAjustes() {
  const QString guia = rutaGuia();
  if (guia.isEmpty()) return QString::fromUtf8(kGuiaSinEnlace);
  QUrl direccion = QUrl::fromLocalFile(guia);
  direccion.setFragment(QString::fromUtf8(kAnclaAjustes));
  return QString::fromUtf8(kGuiaEnlace).arg(direccion.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

// What the user picked, and the state of the loop in `informeEscritorio`. `Ninguno` covers Cancel,
// Close and a box closed without a button, and ends the program.
enum class Origen { Buzon, Guardados, Configura, AutorizaEnvio, Ninguno };

Origen responde(const Caja& c) {
  c.caja->exec();
  // A box closed without a button (its window closed by other means) is a
  // "no", also in the boxes that offer no mailbox.
  const QAbstractButton* pulsado = c.caja->clickedButton();
  // This test must come before the comparisons: in the box of `cuentaFallo` the `buzon` pointer is
  // null, so a null `pulsado` would match it and start a mailbox read.
  if (!pulsado) return Origen::Ninguno;
  if (pulsado == c.buzon) return Origen::Buzon;
  if (pulsado == c.guardados) return Origen::Guardados;
  if (pulsado == c.configura) return Origen::Configura;
  if (pulsado == c.envio) return Origen::AutorizaEnvio;
  return Origen::Ninguno;
}

// The first question: the mailbox or the saved mails; without usable [buzon]
// settings, what is wrong with them and the saved mails only.
Origen preguntaOrigen(const PreguntasEscritorio& preguntas) {
  // The settings are read again each time the question is asked, so changes made through the setup
  // button or in the file by hand count without a restart.
  AjustesBuzon ajustes;
  QString fallo;
  try {
    ajustes = leeAjustesBuzon();
  } catch (const ErrorCorreo& e) {
    // The message comes in Windows-1252 and is converted before Qt shows it. An empty `fallo`
    // afterwards means that the settings were read.
    fallo = QString::fromStdString(cp1252AUtf8(e.what()));
  }
  if (fallo.isEmpty()) {
    const QString carpeta =
        ajustes.carpeta == "INBOX"
            ? QString()
            : QString::fromUtf8(kDetalleCarpeta).arg(QString::fromStdString(ajustes.carpeta));
    // The three values go in with one `arg` call, which replaces them in a single pass: a "%2"
    // inside a user name is left as it is instead of being taken for a marker.
    const QString detalle =
        QString::fromUtf8(kDetalleBuzon)
            .arg(QString::fromStdString(ajustes.usuario), carpeta, QString::fromStdString(ajustes.host));
    Caja c = nuevaCaja(QMessageBox::Question, QString::fromUtf8(kPregunta), detalle);
    // Replaces the question mark set by `nuevaCaja` with the program's own picture.
    c.caja->setIconPixmap(iconoInforme().pixmap(64, 64));
    c.buzon = c.caja->addButton(QString::fromUtf8(kLeerBuzon), QMessageBox::AcceptRole);
    c.guardados = c.caja->addButton(QString::fromUtf8(kElegirGuardados), QMessageBox::ActionRole);
    c.envio = c.caja->addButton(QString::fromUtf8(kAutorizarEnvio), QMessageBox::ActionRole);
    c.caja->addButton(QMessageBox::Cancel);
    c.caja->setDefaultButton(c.buzon);
    c.caja->setEscapeButton(QMessageBox::Cancel);
    return responde(c);
  }
  // The path is escaped before it goes between the code tags, and `enlaceGuiaAjustes` escapes its
  // own address, because this detail is rendered as HTML.
  const QString detalle = QString::fromUtf8(kSinBuzonEjemplo)
                              .arg(QStringLiteral("<code>") + ejemploAjustesProfesor().toHtmlEscaped() +
                                       QStringLiteral("</code>"),
                                   enlaceGuiaAjustes()) +
                          QStringLiteral("<br><br>") + QString::fromUtf8(kSinBuzonGuardados);
  Caja c = nuevaCaja(QMessageBox::Warning, fallo, detalle, Qt::RichText);
  enlazaDetalle(*c.caja, preguntas);
  c.configura = c.caja->addButton(QString::fromUtf8(kConfigurarBuzon), QMessageBox::ActionRole);
  c.envio = c.caja->addButton(QString::fromUtf8(kAutorizarEnvio), QMessageBox::ActionRole);
  c.guardados = c.caja->addButton(QString::fromUtf8(kElegirGuardados), QMessageBox::AcceptRole);
  c.caja->addButton(QMessageBox::Close);
  // There is no mailbox to read here, so Enter leads to the saved mails, the source that works
  // without settings.
  c.caja->setDefaultButton(c.guardados);
  c.caja->setEscapeButton(QMessageBox::Close);
  return responde(c);
}

// A failure told, with the saved mails offered instead.
Origen cuentaFallo(const QString& error) {
  Caja c = nuevaCaja(QMessageBox::Critical, error, QString::fromUtf8(kTrasFallo));
  c.guardados = c.caja->addButton(QString::fromUtf8(kElegirGuardados), QMessageBox::AcceptRole);
  c.caja->addButton(QMessageBox::Close);
  // Enter closes here instead of opening the file dialog, so going on after a failure takes a
  // deliberate click.
  c.caja->setDefaultButton(QMessageBox::Close);
  c.caja->setEscapeButton(QMessageBox::Close);
  return responde(c);
}

// Reads one source to its end and writes the report into `carpeta`. The result is one of three:
// `cancelado`, an `error`, or `hecho` with the path of the index page. Nothing is written unless
// the whole source was read.
ResultadoEscritorio informeDe(const QString& carpeta, const AbreBuzon& abre, const TextosLectura& textos) {
  DialogoEspera dialogo(QString::fromUtf8(textos.abriendo), QString::fromUtf8(kTitulo), nullptr);
  dialogo.setWindowIcon(iconoInforme());
  dialogo.setMinimumWidth(kAnchoMinimo);
  dialogo.alCancelar([] { return QString::fromUtf8(kCancelando); });
  // Refers to a flag inside `dialogo`, so nothing that keeps it, the mail source included, may
  // outlive the dialog.
  const std::atomic<bool>& cancelado = dialogo.cancelado();

  struct Lectura {
    Informe informe;
    bool completo = false;  // leeFuente went through every mail
  };
  // The job fills its own `Lectura` and hands it over only on return; after an exception this one
  // is still empty and not complete.
  Lectura lectura;
  std::string error;
  try {
    lectura = haceEnSegundoPlano(
        [&] {
          Lectura l;
          // The source is opened inside the job, so the progress window is already there for the
          // connection and a failure to open is reported like one in reading.
          auto fuente = abre(cancelado);
          l.completo = leeFuente(*fuente, l.informe, [&](std::size_t n, std::size_t total) {
            const char* forma = total == 0 ? (n == 1 ? textos.sinTotalUno : textos.sinTotal)
                                           : (total == 1 ? textos.deTotalUno : textos.deTotal);
            // `arg` fills the lowest marker left, so the count must go in before the total: 12 and
            // 40 give "12 de 40 correos". The forms without a total have only %1, hence the
            // condition on the second call.
            QString texto = QString::fromUtf8(forma).arg(n);
            if (total != 0) texto = texto.arg(total);
            dialogo.avanza(n, total, texto);
            // Returning false asks `leeFuente` to stop, so a cancel takes effect between one
            // progress report and the next.
            return !cancelado.load();
          });
          return l;
        },
        dialogo);
  } catch (const std::exception& e) {
    error = e.what();
  }

  ResultadoEscritorio r;
  // Looked at before the error: a read that was cut short may also have thrown, and the user who
  // cancelled should get the question back, not a failure box.
  if (cancelado) {
    r.cancelado = true;
    return r;
  }
  if (!error.empty() || !lectura.completo) {
    r.error = QString::fromStdString(error);
    return r;
  }
  try {
    // The report's settings are read within the same `try`, so a mistake in them is told in the
    // failure box like a folder that cannot be written.
    r.indice =
        QString::fromStdString(escribeInforme(lectura.informe, QFile::encodeName(carpeta).toStdString(),
                                              leeAjustesInforme(), carpetaCacheUsuario()));
  } catch (const std::exception& e) {
    r.error = QString::fromStdString(e.what());
    return r;
  }
  // Set once the files are written; it does not depend on a browser opening the page.
  r.hecho = true;
  QDesktopServices::openUrl(QUrl::fromLocalFile(r.indice));
  return r;
}

}  // namespace

// Only builds the path, such as /home/ana/Documentos/Informe de la clase; it neither creates the
// folder nor checks for it.
QString carpetaInformeEscritorio() {
  QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documentos.isEmpty()) documentos = QDir::homePath();
  return documentos + "/" + QString::fromUtf8(kTitulo);
}

QIcon iconoInforme() {
  // The resource must be registered before the first ":/informe" path is used. The static's
  // initialiser does it on the first call only, and the comma expression just gives it a value to
  // hold.
  static const bool registrados = (iniciaRecursosInforme(), true);
  (void)registrados;
  return QIcon(QStringLiteral(":/informe/telvio-informe.svg"));
}

// Gives the first example found in the data folders, in their order. The path returned when there
// is none need not exist: it is meant to be shown to the teacher, not opened.
QString ejemploAjustesProfesor() {
  const QStringList carpetas = carpetasDatos();
  for (const QString& carpeta : carpetas) {
    const QString ejemplo = QDir(carpeta).filePath(QString::fromUtf8(kEjemplo));
    if (QFileInfo::exists(ejemplo)) return QDir::cleanPath(ejemplo);
  }
  // Where the package puts it, even when this build has not been installed.
  return QDir::cleanPath(QDir(carpetas.isEmpty() ? QStringLiteral("/usr/share/telvio") : carpetas.back())
                             .filePath(QString::fromUtf8(kEjemplo)));
}

// The default `AbreBuzon`. It reads the settings at each opening, so a mailbox just set up is used
// at once. The source receives the address of `cancelado`, which must therefore live as long as
// the source does.
std::unique_ptr<FuenteCorreos> abreBuzonAjustes(const std::atomic<bool>& cancelado) {
  AjustesBuzon a = leeAjustesBuzonInforme();
  // With a token: the sign-in, when needed, over the progress window.
  std::optional<AccesoOAuth> acceso;
  // Only OAuth2 needs this; with other kinds of sign-in the source gets a null pointer. It has to
  // be prepared while `a` is whole, as the settings are moved into the source afterwards.
  if (a.autenticacion == Autenticacion::OAuth2)
    acceso.emplace(accesoProfesor(a, inicioEscritorio(a.usuario)));
  return std::make_unique<BuzonImap>(std::move(a), &cancelado, carpetaCacheUsuario(),
                                     acceso ? &*acceso : nullptr);
}

ResultadoEscritorio informeDelBuzon(const QString& carpeta, const AbreBuzon& abre) {
  return informeDe(carpeta, abre, kLecturaBuzon);
}

ResultadoEscritorio informeDeCorreosGuardados(const QString& ruta, const QString& carpeta) {
  // Converted here and captured by value, so the opener carries its own copy of the path into the
  // background job. The opener ignores the cancel flag; cancelling still works through the
  // progress callback in `informeDe`.
  const std::string origen = QFile::encodeName(ruta).toStdString();
  return informeDe(
      carpeta, [origen](const std::atomic<bool>&) { return abreFuenteLocal(origen); }, kLecturaGuardados);
}

// Empty when the dialog is cancelled, which `informeEscritorio` takes as a wish to return to the
// first question.
QString eligeCorreosGuardados(QWidget* padre, const QString& carpeta) {
  DialogoCorreosGuardados dialogo(padre, carpeta);
  if (dialogo.exec() != QDialog::Accepted) return {};
  return dialogo.elegida();
}

// Returns 0 once a report is written and 1 when the user leaves without one; failures do not end
// it, they only lead to another box.
int informeEscritorio(QApplication& aplicacion, const QString& carpeta,
                      const PreguntasEscritorio& preguntas) {
  // Done before the first box so that Qt's standard buttons, such as Cancel and Close, are already
  // in Spanish.
  instalaTextosEspanoles(aplicacion);
  QApplication::setWindowIcon(iconoInforme());
  const AbreBuzon abreBuzon = preguntas.abreBuzon ? preguntas.abreBuzon : AbreBuzon(abreBuzonAjustes);
  QString carpetaCorreos = carpetaInicialCorreos();
  Origen origen = preguntaOrigen(preguntas);
  for (;;) {
    // A new result on each turn, so an error or a cancel from an earlier attempt cannot leak into
    // this one. In the switch, `continue` goes straight to the next `origen`, while `break` leaves
    // the switch with `r` filled in for the checks after it.
    ResultadoEscritorio r;
    switch (origen) {
      case Origen::Ninguno:
        return 1;
      case Origen::Configura:
        // Set up and signed in: straight on to the mailbox.
        origen = configuraBuzon(nullptr) ? Origen::Buzon : preguntaOrigen(preguntas);
        continue;
      case Origen::AutorizaEnvio: {
        // The pupils' sending, set up from the teacher's computer; then the question again.
        const QString fichero =
            preguntas.pideAjustesAlumnos ? preguntas.pideAjustesAlumnos() : eligeAjustesAlumnos(nullptr);
        // An empty name means that no settings file was chosen; the question then simply comes
        // back.
        if (!fichero.isEmpty()) autorizaEnvioAlumnos(nullptr, fichero);
        origen = preguntaOrigen(preguntas);
        continue;
      }
      case Origen::Buzon:
        r = informeDelBuzon(carpeta, abreBuzon);
        break;
      case Origen::Guardados: {
        const QString ruta = preguntas.pideCorreos ? preguntas.pideCorreos(carpetaCorreos)
                                                   : eligeCorreosGuardados(nullptr, carpetaCorreos);
        if (ruta.isEmpty()) {
          origen = preguntaOrigen(preguntas);
          continue;
        }
        // The next choice opens where this one was made.
        carpetaCorreos = QFileInfo(ruta).absolutePath();
        r = informeDeCorreosGuardados(ruta, carpeta);
        break;
      }
    }
    if (r.hecho) return 0;
    // Cancelled: the first question again, where the other source can be chosen.
    origen = r.cancelado ? preguntaOrigen(preguntas) : cuentaFallo(r.error);
  }
}

}  // namespace telvio

/*
 * Runs the main window in which a teacher edits a word file, with a table, a notes box and a list
 * of problems over one ModeloPalabras. User actions change the model, and the model's signals
 * refresh the list, the window title and the enabled actions. The notes box is not bound to the
 * model: guardaNotas writes it to the row kept in filaNotas_, so it must run before rows move,
 * before saving and before discarding. Saving goes through listoParaGuardar, then a path is
 * settled, then guardaEn writes. Functions set in preguntas_ take the place of the dialogs.
 */
#include "EditorPalabras.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextCursor>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "AlPerderFoco.h"
#include "DatosInstalados.h"
#include "DelegadoCelda.h"
#include "DireccionWeb.h"
#include "DocumentoPalabras.h"
#include "TablaPalabras.h"
#include "TextoQt.h"

using telvio::desdeUtf8;
using telvio::Nivel;

// The editor's pictures live in a static library: register them once.
static void iniciaRecursosEditor() { Q_INIT_RESOURCE(editor); }

namespace {

// leeFichero tests this after each chunk of up to 64 KiB, so an oversized file is dropped soon
// after it passes the limit and is never read whole. A file of exactly 4 MiB is still accepted, as
// the test is a strict greater-than.
constexpr qint64 kMaxBytesFichero = 4 * 1024 * 1024;  // far above any lesson
const char* const kFiltro = "Ficheros de palabras (*.txt *.TXT);;Todos los ficheros (*)";
// The page beside the guide that opens it at the teacher's part.
const char* const kGuiaProfesorado = "guia-profesorado.html";
// How many warnings the question before saving lists; the rest are counted.
constexpr int kAvisosListados = 12;
// With seven category columns the widths add up to 130 + 140 + 7 × 95 = 935 pixels, which leaves
// 89 of a 1024 pixel screen for the row header, the scroll bar and the margins. Widening one
// column uses up that rest.
constexpr int kAnchoPalabra = 130;  // pixels
constexpr int kAnchoDivision = 140;
constexpr int kAnchoCategoria = 95;
// Where a line of the problem list leads: the 0-based row, and in kRolColumna the column as the
// rules count it, not as the table does. irAProblema translates the column and takes a line
// without kRolFila as leading nowhere.
constexpr int kRolFila = Qt::UserRole;
constexpr int kRolColumna = Qt::UserRole + 1;

// A message box's text for a word file that cannot be opened or read.
QString fallo(telvio::FalloFichero f, const QString& nombre, int codigoErrno) {
  return desdeUtf8(telvio::textoFalloFichero(f, nombre.toStdString(), codigoErrno, telvio::RedaccionFallo::Caja));
}

// Takes a rule column: 0 is the word, 8 the notes (kNumCategorias + 1). Everything else goes to
// nombreCategoria, so the caller must pass 1 to 7 there.
QString nombreColumna(int columnaRegla) {
  if (columnaRegla == telvio::kColumnaPalabra) return QStringLiteral("palabra");
  if (columnaRegla == telvio::kColumnaNotas) return QStringLiteral("notas");
  return desdeUtf8(telvio::nombreCategoria(columnaRegla));
}

// "…, palabra 3 (niñas), LEXEMA: …": where `donde` points to and what is
// said there, as the list of problems and the refusal to save tell it.
QString enSuCelda(QString donde, const telvio::Documento& documento, int fila, int columna,
                  const std::string& mensaje) {
  // `fila` indexes the rows unchecked, so the caller must make sure that it exists. A row whose
  // word is still empty gets no brackets.
  if (const std::string& palabra = documento.filas[fila].palabra; !palabra.empty())
    donde += QStringLiteral(" (%1)").arg(desdeUtf8(palabra));
  // Joined with + because the word and the message can hold text from the file: a later arg call
  // would take a "%1" in them for a placeholder.
  return donde + QStringLiteral(", ") + nombreColumna(columna) + QStringLiteral(": ") + desdeUtf8(mensaje);
}

// Rows are 0-based in the model and counted from 1 for the teacher, so fila 2 is told as "Palabra
// 3".
QString textoProblema(const telvio::Documento& documento, const telvio::ProblemaCelda& p) {
  return enSuCelda(QStringLiteral("Palabra %1").arg(p.fila + 1), documento, p.fila, p.columna,
                   p.problema.mensaje);
}

// A line of the list of problems that a double click takes to its cell.
void anadeALista(QListWidget* lista, const QIcon& icono, const QString& texto, int fila, int columna) {
  // Built with the list as its parent, the item adds itself at the end and belongs to the list,
  // whose clear() deletes it.
  auto* item = new QListWidgetItem(icono, texto, lista);
  item->setData(kRolFila, fila);
  item->setData(kRolColumna, columna);
}

// What the checker says of a file as it is on disk, a line each.
QStringList textoHallazgos(const std::vector<telvio::Hallazgo>& hallazgos) {
  QStringList r;
  // The level and the message go into one arg call, which fills both places in a single pass. In
  // separate calls, a "%3" quoted inside a message could be replaced in its turn.
  for (const telvio::Hallazgo& h : hallazgos)
    r << QStringLiteral("línea %1: %2: %3")
             .arg(h.linea)
             .arg(h.nivel == Nivel::Error ? QStringLiteral("error") : QStringLiteral("aviso"),
                  desdeUtf8(h.mensaje));
  return r;
}

// Why a file with `graves` errors is not saved.
QString porQueNoSeGuarda(qsizetype graves) {
  // The singular is a sentence of its own, since verbs and pronouns change along with the noun.
  return graves == 1 ? QStringLiteral(
                           "Hay 1 problema que haría que el programa no leyera las palabras tal como se ven "
                           "aquí. Corríjalo y vuelva a guardar: está en rojo en la tabla y en la lista de "
                           "problemas.")
                     : QStringLiteral(
                           "Hay %1 problemas que harían que el programa no leyera las palabras tal como se "
                           "ven aquí. Corríjalos y vuelva a guardar: están en rojo en la tabla y en la lista "
                           "de problemas.")
                           .arg(graves);
}

// The question before saving a file with `avisos` warnings.
QString avisosAlGuardar(qsizetype avisos) {
  return avisos == 1 ? QStringLiteral(
                           "Hay 1 aviso (en amarillo en la tabla). El programa leerá el fichero, pero "
                           "compruebe antes si es lo que usted quiere:")
                     : QStringLiteral(
                           "Hay %1 avisos (en amarillo en la tabla). El programa leerá el fichero, pero "
                           "compruebe antes si es lo que usted quiere:")
                           .arg(avisos);
}

// The documents folder, where a copy of a file that cannot be written goes;
// the home folder when there is none.
QString carpetaDocumentos() {
  // Qt may name a documents folder that does not exist on disk, so its existence is tested as well
  // as its name.
  const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documentos.isEmpty() && QDir(documentos).exists() ? documentos : QDir::homePath();
}

// Blank lines are dropped and the others keep their own spaces: "a", an empty line and "b" give
// two notes. Because of this the text in the box can differ from the stored notes while both mean
// the same, so the two are compared only after this conversion.
std::vector<std::string> lineasDeNotas(const QString& texto) {
  std::vector<std::string> r;
  for (const QString& l : texto.split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty()) r.push_back(l.toStdString());
  return r;
}

// The way back from lineasDeNotas, except that blank lines typed between notes do not return.
QString textoDeNotas(const std::vector<std::string>& notas) {
  QStringList l;
  for (const std::string& n : notas) l << desdeUtf8(n);
  return l.join(QLatin1Char('\n'));
}

// An action with the theme's icon (the style's where the theme has none).
template <class Ranura>
QAction* creaAccion(EditorPalabras* ventana, const QString& texto, const char* tema,
                    QStyle::StandardPixmap estandar, const QKeySequence& atajo, Ranura ranura) {
  // The window is the parent and owns the action. It is also the receiver of the connection below,
  // which lets `ranura` be either a member of the window or a lambda.
  auto* a = new QAction(QIcon::fromTheme(QLatin1String(tema), ventana->style()->standardIcon(estandar)),
                        texto, ventana);
  if (!atajo.isEmpty()) a->setShortcut(atajo);
  QObject::connect(a, &QAction::triggered, ventana, ranura);
  return a;
}

}  // namespace

// The order matters at the end: nuevo refreshes the actions, the notes box, the notice and the
// count label, so all of them must exist by then. The model's signals are connected earlier, but
// nothing fills the model before nuevo does.
EditorPalabras::EditorPalabras(Preguntas preguntas, QWidget* padre)
    : QMainWindow(padre), preguntas_(std::move(preguntas)), modelo_(this) {
  setObjectName(QStringLiteral("EditorPalabras"));
  iniciaRecursosEditor();
  setWindowIcon(QIcon(QStringLiteral(":/editor/telvio-editor.svg")));
  construyeCentro();
  construyeAcciones();
  enlazaModelo();
  cuenta_ = new QLabel(this);
  cuenta_->setObjectName(QStringLiteral("CuentaPalabras"));
  statusBar()->addPermanentWidget(cuenta_);
  resize(1180, 660);
  nuevo();
}

void EditorPalabras::enlazaModelo() {
  // One signal rebuilds the whole list of problems, so no other code has to keep single lines of
  // it up to date.
  connect(&modelo_, &ModeloPalabras::problemasCambiados, this, &EditorPalabras::actualizaProblemas);
  connect(&modelo_, &ModeloPalabras::textoRechazado, this, &EditorPalabras::muestraRechazo);
  connect(&modelo_, &ModeloPalabras::notasCambiadas, this, [this](int fila) {
    // The notes being typed reach the model as they are typed: only a change
    // from elsewhere (undo) is shown again, which would move the cursor.
    if (fila == filaActual() && lineasDeNotas(notas_->toPlainText()) != modelo_.documento().filas[fila].notas)
      muestraNotas();
  });
  // The modified flag follows the undo stack alone: undoing back to the saved state clears it
  // again. Qt shows the flag at the "[*]" that actualizaEstado puts in the title.
  connect(&modelo_.pila(), &QUndoStack::cleanChanged, this,
          [this](bool limpio) { setWindowModified(!limpio); });
  // Rows that change place leave the notes box without its row: what it holds
  // was stored when the box lost the focus or the row changed.
  connect(&modelo_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { filaNotas_ = -1; });
  connect(&modelo_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { filaNotas_ = -1; });
  connect(&modelo_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { filaNotas_ = -1; });
  connect(&modelo_, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { filaNotas_ = -1; });
  // These four use the signals sent after the change, when rowCount already gives the new number.
  // The ones above must come before it, while filaNotas_ still refers to the old order.
  connect(&modelo_, &QAbstractItemModel::rowsInserted, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::rowsRemoved, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::rowsMoved, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::modelReset, this, &EditorPalabras::actualizaEstado);
}

// The notice sits on top, outside the splitter, so hiding it gives its height back to the rest.
// Spare height goes 3 to 1 to the table, and the lower part shares its width 1 to 2 between notes
// and problems.
void EditorPalabras::construyeCentro() {
  auto* centro = new QWidget(this);
  auto* columna = new QVBoxLayout(centro);
  columna->addWidget(construyeAviso(centro));
  // Created in the order the Tab key visits them.
  QWidget* tabla = construyeTabla(centro);

  auto* abajo = new QWidget(centro);
  auto* fila = new QHBoxLayout(abajo);
  fila->setContentsMargins(0, 0, 0, 0);
  fila->addWidget(construyeNotas(abajo), 1);
  fila->addWidget(construyeProblemas(abajo), 2);

  auto* division = new QSplitter(Qt::Vertical, centro);
  division->addWidget(tabla);
  division->addWidget(abajo);
  division->setStretchFactor(0, 3);
  division->setStretchFactor(1, 1);
  columna->addWidget(division);
  setCentralWidget(centro);
}

QWidget* EditorPalabras::construyeAviso(QWidget* padre) {
  aviso_ = new QLabel(padre);
  aviso_->setObjectName(QStringLiteral("AvisoApertura"));
  aviso_->setWordWrap(true);
  // The notice quotes file names and messages about the file's text. The label's default is to
  // guess the format, and something that looks like a tag would then be rendered instead of shown.
  aviso_->setTextFormat(Qt::PlainText);
  aviso_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff4ce; border: 1px solid #e0c060; "
                     "border-radius: 4px; padding: 6px; }"));
  aviso_->hide();
  return aviso_;
}

QWidget* EditorPalabras::construyeTabla(QWidget* padre) {
  // The table, the delegate and the model's textoRechazado signal all end in muestraRechazo, so a
  // refusal looks the same wherever the text came from.
  auto rechazo = [this](const QString& motivo) { muestraRechazo(motivo); };
  tabla_ = new TablaPalabras(modelo_, {[this] { modelo_.anadeFila(modelo_.rowCount()); }, rechazo}, padre);
  tabla_->setObjectName(QStringLiteral("Tabla"));
  // The model goes in before the widths and the connections below: the header has no columns to
  // size without it, and setModel gives the view a new selection model, so earlier connections
  // would stay with the old one.
  tabla_->setModel(&modelo_);
  // A view does not take ownership of its delegate, hence the table as its parent.
  tabla_->setItemDelegate(new DelegadoCelda(modelo_, rechazo, tabla_));
  tabla_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tabla_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  tabla_->setAlternatingRowColors(true);
  tabla_->horizontalHeader()->setStretchLastSection(true);
  tabla_->verticalHeader()->setDefaultSectionSize(28);
  // Every column in view on a screen 1024 pixels wide; the last one takes
  // what a wider window has to spare.
  tabla_->setColumnWidth(ModeloPalabras::kColPalabra, kAnchoPalabra);
  tabla_->setColumnWidth(ModeloPalabras::kColDivision, kAnchoDivision);
  for (int c = ModeloPalabras::kColPrimeraCategoria; c < ModeloPalabras::kColumnas; ++c)
    tabla_->setColumnWidth(c, kAnchoCategoria);

  // Any change of cell takes the refusal away, while the connection after it reacts only to a
  // change of row, as the notes belong to the row.
  connect(tabla_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &EditorPalabras::quitaRechazo);
  connect(tabla_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // This has to come first. The current row is already the new one, but filaNotas_ still names
    // the old one, so the text goes where it was typed. muestraNotas then overwrites both the box
    // and filaNotas_, and in the other order the last notes would be lost.
    guardaNotas();
    muestraNotas();
    actualizaEstado();
  });
  return tabla_;
}

QWidget* EditorPalabras::construyeNotas(QWidget* padre) {
  auto* grupo = new QGroupBox(QStringLiteral("Notas de la palabra"), padre);
  auto* capa = new QVBoxLayout(grupo);
  notas_ = new QPlainTextEdit(grupo);
  notas_->setObjectName(QStringLiteral("Notas"));
  notas_->setPlaceholderText(
      QStringLiteral("Comentarios para el profesor; el programa no los muestra. "
                     "Sin «:» ni «*»."));
  notas_->installEventFilter(new AlPerderFoco(notas_, [this] { guardaNotas(); }));
  // textChanged also fires when the program fills the box, not just when the teacher types.
  // muestraNotas raises poniendoNotas_ for that time, so that filtraNotas leaves the text alone.
  connect(notas_, &QPlainTextEdit::textChanged, this, &EditorPalabras::filtraNotas);
  capa->addWidget(notas_);
  motivoNotas_ = new QLabel(grupo);
  motivoNotas_->setObjectName(QStringLiteral("MotivoNotas"));
  motivoNotas_->setWordWrap(true);
  motivoNotas_->setTextFormat(Qt::PlainText);
  motivoNotas_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
  motivoNotas_->hide();
  capa->addWidget(motivoNotas_);
  return grupo;
}

QWidget* EditorPalabras::construyeProblemas(QWidget* padre) {
  auto* grupo = new QGroupBox(QStringLiteral("Problemas"), padre);
  auto* capa = new QVBoxLayout(grupo);
  problemas_ = new QListWidget(grupo);
  problemas_->setObjectName(QStringLiteral("Problemas"));
  problemas_->setWordWrap(true);
  problemas_->setToolTip(QStringLiteral("Doble clic: ir a la celda"));
  connect(problemas_, &QListWidget::itemDoubleClicked, this, &EditorPalabras::irAProblema);
  capa->addWidget(problemas_);
  return grupo;
}

// The window's actions, each in the menus and most in the toolbar.
struct EditorPalabras::Acciones {
  // The window owns these actions, so the struct is only a handful of pointers to pass along while
  // the window is built. The four row actions are members instead, because actualizaEstado goes on
  // enabling and disabling them later.
  QAction* nuevo;
  QAction* abrir;
  QAction* guardar;
  QAction* guardarComo;
  QAction* salir;
  QAction* probar;
  QAction* guia;
  QAction* deshacer;
  QAction* rehacer;
};

// creaAcciones comes first because it also sets anadir_, quitar_, subir_ and bajar_, which the
// menus and the toolbar take from the window and not from the struct.
void EditorPalabras::construyeAcciones() {
  const Acciones a = creaAcciones();
  enlazaDeshacer(a);
  construyeMenus(a);
  construyeBarra(a);
}

EditorPalabras::Acciones EditorPalabras::creaAcciones() {
  Acciones a{};
  a.nuevo = creaAccion(this, QStringLiteral("&Nuevo"), "document-new", QStyle::SP_FileIcon, QKeySequence::New,
                       &EditorPalabras::nuevo);
  a.abrir = creaAccion(this, QStringLiteral("&Abrir…"), "document-open", QStyle::SP_DialogOpenButton,
                       QKeySequence::Open, &EditorPalabras::abreFichero);
  a.guardar = creaAccion(this, QStringLiteral("&Guardar"), "document-save", QStyle::SP_DialogSaveButton,
                         QKeySequence::Save, &EditorPalabras::guarda);
  a.guardarComo = creaAccion(this, QStringLiteral("Guardar &como…"), "document-save-as",
                             QStyle::SP_DialogSaveButton, QKeySequence::SaveAs, &EditorPalabras::guardaComo);
  a.salir = creaAccion(this, QStringLiteral("&Salir"), "application-exit", QStyle::SP_DialogCloseButton,
                       QKeySequence::Quit, &QWidget::close);
  anadir_ = creaAccion(this, QStringLiteral("Añadir palabra"), "list-add", QStyle::SP_FileDialogNewFolder,
                       QKeySequence(Qt::CTRL | Qt::Key_Return), &EditorPalabras::anadePalabra);
  quitar_ = creaAccion(this, QStringLiteral("Quitar palabra"), "list-remove", QStyle::SP_TrashIcon,
                       QKeySequence(Qt::CTRL | Qt::Key_Delete), &EditorPalabras::quitaPalabra);
  subir_ = creaAccion(this, QStringLiteral("Subir"), "go-up", QStyle::SP_ArrowUp,
                      QKeySequence(Qt::ALT | Qt::Key_Up), &EditorPalabras::subePalabra);
  bajar_ = creaAccion(this, QStringLiteral("Bajar"), "go-down", QStyle::SP_ArrowDown,
                      QKeySequence(Qt::ALT | Qt::Key_Down), &EditorPalabras::bajaPalabra);
  a.probar = creaAccion(this, QStringLiteral("&Probar"), "media-playback-start", QStyle::SP_MediaPlay,
                        QKeySequence(Qt::Key_F5), &EditorPalabras::prueba);
  a.probar->setToolTip(QStringLiteral("Abre este fichero en el programa de los alumnos (F5)"));
  a.guia =
      creaAccion(this, QStringLiteral("&Guía del profesorado"), "help-contents", QStyle::SP_DialogHelpButton,
                 QKeySequence(QKeySequence::HelpContents), &EditorPalabras::ayuda);
  a.guia->setToolTip(QStringLiteral("Cómo preparar una lección con el editor (F1)"));
  QUndoStack& pila = modelo_.pila();
  a.deshacer = creaAccion(this, QStringLiteral("Deshacer"), "edit-undo", QStyle::SP_ArrowBack,
                          QKeySequence(Qt::CTRL | Qt::Key_Z), [&pila] { pila.undo(); });
  a.rehacer = creaAccion(this, QStringLiteral("Rehacer"), "edit-redo", QStyle::SP_ArrowForward,
                         QKeySequence(Qt::CTRL | Qt::Key_Y), [&pila] { pila.redo(); });
  // setShortcuts replaces the list that creaAccion set, so Ctrl+Y is named again beside the second
  // combination.
  a.rehacer->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  return a;
}

// The stack's own actions put the step's name into their text, too long for
// the toolbar: the name goes to the tooltip instead.
void EditorPalabras::enlazaDeshacer(const Acciones& a) {
  QUndoStack& pila = modelo_.pila();
  QAction* deshacer = a.deshacer;
  QAction* rehacer = a.rehacer;
  // The stack signals changes only, so the starting state, with nothing to undo or redo, must be
  // set by hand.
  deshacer->setEnabled(false);
  rehacer->setEnabled(false);
  connect(&pila, &QUndoStack::canUndoChanged, deshacer, &QAction::setEnabled);
  connect(&pila, &QUndoStack::canRedoChanged, rehacer, &QAction::setEnabled);
  connect(&pila, &QUndoStack::undoTextChanged, deshacer, [deshacer](const QString& t) {
    deshacer->setToolTip(QStringLiteral("Deshacer: ") + t + QStringLiteral(" (Ctrl+Z)"));
  });
  connect(&pila, &QUndoStack::redoTextChanged, rehacer, [rehacer](const QString& t) {
    rehacer->setToolTip(QStringLiteral("Rehacer: ") + t + QStringLiteral(" (Ctrl+Y)"));
  });
}

// The menus and the toolbar hold the same QAction objects, so enabling, tooltips and shortcuts are
// set once and hold in both places.
void EditorPalabras::construyeMenus(const Acciones& a) {
  QMenu* archivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
  archivo->addActions({a.nuevo, a.abrir, a.guardar, a.guardarComo});
  archivo->addSeparator();
  archivo->addAction(a.probar);
  archivo->addSeparator();
  archivo->addAction(a.salir);
  QMenu* editar = menuBar()->addMenu(QStringLiteral("&Editar"));
  editar->addActions({a.deshacer, a.rehacer});
  editar->addSeparator();
  editar->addActions({anadir_, quitar_, subir_, bajar_});
  QMenu* menuAyuda = menuBar()->addMenu(QStringLiteral("A&yuda"));
  menuAyuda->addAction(a.guia);
}

void EditorPalabras::construyeBarra(const Acciones& a) {
  // Moving and undoing are known by their pictures (and tooltips), so that the
  // toolbar keeps the help in view on a screen 1024 pixels wide.
  for (QAction* baja : {subir_, bajar_, a.deshacer, a.rehacer}) baja->setPriority(QAction::LowPriority);
  QToolBar* barra = addToolBar(QStringLiteral("Herramientas"));
  barra->setObjectName(QStringLiteral("Herramientas"));
  barra->setMovable(false);
  // In this style Qt leaves out the text of actions with low priority, which is what turns the
  // four actions above into bare icons.
  barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  barra->addActions({a.nuevo, a.abrir, a.guardar});
  barra->addSeparator();
  barra->addActions({anadir_, quitar_, subir_, bajar_});
  barra->addSeparator();
  barra->addActions({a.deshacer, a.rehacer});
  barra->addSeparator();
  barra->addAction(a.probar);
  barra->addAction(a.guia);
}

// The current row, or -1 when there is none. It is the row of the current cell and not the
// selection: with several rows selected, removing and moving act on this one alone.
int EditorPalabras::filaActual() const {
  const QModelIndex i = tabla_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// Each dialog of the window has such a way round it: when the function is set in preguntas_, it is
// called and no box is opened. Otherwise exec blocks until the teacher answers. Empty `detalles`
// add no details button.
void EditorPalabras::informa(const QString& titulo, const QString& texto, const QString& detalles) {
  if (preguntas_.informa) return preguntas_.informa(titulo, texto, detalles);
  QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, this);
  caja.setDetailedText(detalles);
  caja.exec();
}

// Works everything out again from the number of rows and the current row, so it can be called
// after any change and more than once. With 3 rows and the last one current, f is 2: subir_ is
// enabled, and bajar_ is not, as 2 + 1 < 3 fails.
void EditorPalabras::actualizaEstado() {
  const int n = modelo_.rowCount();
  const int f = filaActual();
  anadir_->setEnabled(modelo_.puedeAnadir());
  quitar_->setEnabled(f >= 0);
  subir_->setEnabled(f > 0);
  bajar_->setEnabled(f >= 0 && f + 1 < n);
  notas_->setEnabled(f >= 0);
  const QString nombre = ruta_.isEmpty() ? QStringLiteral("Sin título") : QFileInfo(ruta_).fileName();
  setWindowTitle(nombre + QStringLiteral("[*] — Telvio: editor de lecciones"));
  // A table may hold more than kMaxPalabras rows, since opening a file loads the surplus words
  // too. The label then changes from a plain count to telling how many the program reads.
  cuenta_->setText(n <= telvio::kMaxPalabras
                       ? QStringLiteral("%1 de %2 palabras").arg(n).arg(telvio::kMaxPalabras)
                       : QStringLiteral("%1 palabras: el programa lee solo las %2 primeras")
                             .arg(n)
                             .arg(telvio::kMaxPalabras));
}

void EditorPalabras::actualizaProblemas() {
  // The list is rebuilt from nothing each time: first the marks left by the opening, then the
  // problems of the current text. The marks go away with quitaMarcas after a save.
  problemas_->clear();
  const telvio::Documento& documento = modelo_.documento();
  // First what the opening changed, until the teacher confirms it.
  for (const telvio::Marca& m : modelo_.marcas()) {
    // Marks carry row numbers fixed when the file was opened. One can fall outside the table, for
    // example a mark made for a word line before that word was taken, and enSuCelda would index
    // the rows with it.
    if (m.fila < 0 || m.fila >= modelo_.rowCount()) continue;
    anadeALista(problemas_, style()->standardIcon(QStyle::SP_MessageBoxInformation),
                enSuCelda(QStringLiteral("Al abrir, línea %1, palabra %2").arg(m.linea).arg(m.fila + 1),
                          documento, m.fila, m.columna, m.mensaje),
                m.fila, m.columna);
  }
  for (const telvio::ProblemaCelda& p : modelo_.problemas())
    anadeALista(problemas_,
                style()->standardIcon(p.problema.nivel == Nivel::Error ? QStyle::SP_MessageBoxCritical
                                                                       : QStyle::SP_MessageBoxWarning),
                textoProblema(documento, p), p.fila, p.columna);
  if (problemas_->count() == 0) {
    auto* item = new QListWidgetItem(
        QStringLiteral("Ningún problema: el programa leerá las palabras tal como se ven."), problemas_);
    // Enabled but not selectable. The line also has no kRolFila, so a double click on it does
    // nothing in irAProblema.
    item->setFlags(Qt::ItemIsEnabled);
  }
  actualizaEstado();
}

void EditorPalabras::irAProblema(QListWidgetItem* item) {
  if (!item || !item->data(kRolFila).isValid()) return;
  const int fila = item->data(kRolFila).toInt();
  const int columna = item->data(kRolColumna).toInt();
  if (columna == telvio::kColumnaNotas) {
    // Notes have no column in the table. Making the row current is what loads them into the box,
    // through currentRowChanged, and only then does the box get the focus.
    tabla_->setCurrentIndex(modelo_.index(fila, ModeloPalabras::kColPalabra));
    notas_->setFocus();
    return;
  }
  // The stored column is the rules' one, while the table has the division column besides, so it is
  // translated before it is used as an index.
  const QModelIndex indice = modelo_.index(fila, ModeloPalabras::columnaDeTabla(columna));
  tabla_->setCurrentIndex(indice);
  tabla_->scrollTo(indice);
  tabla_->setFocus();
  tabla_->edit(indice);
}

void EditorPalabras::muestraNotas() {
  const int f = filaActual();
  motivoNotas_->hide();
  // Remembers whose notes the box now holds. guardaNotas writes to this row and not to the current
  // one, which may have changed by then. With no current row it becomes -1 and the empty box is
  // never stored.
  filaNotas_ = f;
  // What is typed in the notes of this word from now on undoes as one step.
  modelo_.nuevaSesion();
  // setPlainText emits textChanged at once. Without the flag, filtraNotas would run on text that
  // merely came from the model and send it back as if it had been typed.
  poniendoNotas_ = true;
  notas_->setPlainText(f >= 0 && f < modelo_.rowCount() ? textoDeNotas(modelo_.documento().filas[f].notas)
                                                        : QString());
  poniendoNotas_ = false;
}

void EditorPalabras::filtraNotas() {
  if (poniendoNotas_) return;
  const QString texto = notas_->toPlainText();
  // The rules are for one line of notes, so the text is split first and the line breaks never
  // reach admiteEnNota. The whole box is checked on each change, which covers pasted text as well
  // as single keys.
  QStringList lineas = texto.split(QLatin1Char('\n'));
  QString motivo;
  for (QString& l : lineas) {
    const telvio::Admitido a = telvio::admiteEnNota(l.toStdString());
    // A line with nothing refused stays as it is. Among the refused ones, the first reason found
    // is the one shown.
    if (a.motivo.empty()) continue;
    if (motivo.isEmpty()) motivo = desdeUtf8(a.motivo);
    l = desdeUtf8(a.texto);
  }
  // The reason stays beside the box until the teacher turns to another word.
  if (motivo.isEmpty()) {
    guardaNotas();
    return;
  }
  const QString limpio = lineas.join(QLatin1Char('\n'));
  // Taken before the text is replaced, since the replacement moves the cursor. The new position
  // steps back by as many characters as were removed: after typing ":" in "ab:" the cursor is at
  // 3, one character goes, and it lands at 2. The clamp keeps it inside the text when the removed
  // characters were more than those before it.
  QTextCursor cursor = notas_->textCursor();
  const int pos = std::clamp(cursor.position() - static_cast<int>(texto.size() - limpio.size()), 0,
                             static_cast<int>(limpio.size()));
  {
    // Replaced as one edit, so the box's own undo keeps working.
    const QSignalBlocker bloqueo(notas_);
    QTextCursor todo(notas_->document());
    todo.select(QTextCursor::Document);
    todo.insertText(limpio);
  }
  cursor.setPosition(pos);
  notas_->setTextCursor(cursor);
  motivoNotas_->setText(QStringLiteral("No se ha escrito: ") + motivo + QLatin1Char('.'));
  motivoNotas_->show();
  // The blocker above silenced textChanged, so this change would not reach the model by itself.
  guardaNotas();
}

// An empty reason means that the last text was accepted, and it clears the earlier message.
void EditorPalabras::muestraRechazo(const QString& motivo) {
  if (motivo.isEmpty()) return quitaRechazo();
  const QString texto = QStringLiteral("No se ha escrito: ") + motivo + QLatin1Char('.');
  // Kept so that quitaRechazo can tell this message from others that may since have taken its
  // place.
  rechazo_ = texto;
  statusBar()->showMessage(texto, 8000);
  // While a cell or the notes are being typed, the focus is on that field, so the tooltip appears
  // right under it. With no focused widget it goes under the table.
  QWidget* donde = QApplication::focusWidget() ? QApplication::focusWidget() : tabla_;
  QToolTip::showText(donde->mapToGlobal(QPoint(0, donde->height())), texto, donde);
}

// Once the text that was refused is gone (the cell typed on, another cell),
// its reason leaves the status bar and the tooltip.
void EditorPalabras::quitaRechazo() {
  if (rechazo_.isEmpty()) return;
  // Each place is cleared only if it still shows this very text. Another message in the status bar
  // or another tooltip is left standing.
  if (statusBar()->currentMessage() == rechazo_) statusBar()->clearMessage();
  if (QToolTip::text() == rechazo_) QToolTip::hideText();
  rechazo_.clear();
}

QString EditorPalabras::guiaProfesorado() {
  const QString guia = telvio::rutaGuia();
  if (guia.isEmpty()) return {};
  // Looked for in the same folder as the general guide. The result is empty when either page is
  // missing, and ayuda then falls back to the general guide.
  const QFileInfo pagina(QFileInfo(guia).dir().filePath(QLatin1String(kGuiaProfesorado)));
  return pagina.isFile() ? pagina.absoluteFilePath() : QString();
}

void EditorPalabras::ayuda() {
  const QString guia = telvio::rutaGuia();
  if (guia.isEmpty()) {
    informa(QStringLiteral("Guía del profesorado"),
            QStringLiteral("No se encuentra la guía (guia.html): reinstale el paquete telvio."));
    return;
  }
  // The page of the teacher's part, without a fragment: openers such as
  // xdg-open drop it, and the browser would show the pupils' part.
  QUrl direccion;
  if (const QString profesorado = guiaProfesorado(); !profesorado.isEmpty()) {
    direccion = QUrl::fromLocalFile(profesorado);
  } else {
    direccion = QUrl::fromLocalFile(guia);
    // Only the fallback needs the fragment, as the general guide has other parts before the
    // editor's.
    direccion.setFragment(QStringLiteral("editor"));
  }
  const bool abierta =
      preguntas_.abreDireccion ? preguntas_.abreDireccion(direccion) : QDesktopServices::openUrl(direccion);
  if (!abierta)
    informa(QStringLiteral("Guía del profesorado"),
            QStringLiteral("No se ha podido abrir la guía en el navegador. Está en %1.").arg(guia));
}

void EditorPalabras::guardaNotas() {
  // Does nothing while muestraNotas fills the box, when the box has no row, or when its row is
  // past the end. That makes it harmless to call before any step that needs the notes in the
  // model, even twice in a row as guarda and guardaEn do.
  if (poniendoNotas_ || filaNotas_ < 0 || filaNotas_ >= modelo_.rowCount()) return;
  modelo_.ponNotas(filaNotas_, lineasDeNotas(notas_->toPlainText()));
}

void EditorPalabras::nuevo() {
  // May ask and may save. False means that the teacher cancelled or the saving did not succeed,
  // and the present document then stays untouched.
  if (!puedeDescartar()) return;
  // An empty table, which tells how to start.
  modelo_.ponDocumento({});
  // Without a path, guarda has to ask for a name, so the new lesson cannot overwrite the file that
  // was open before.
  ruta_.clear();
  lecturaIncompleta_ = false;
  aviso_->hide();
  // Called directly because a model reset drops the current cell without currentRowChanged being
  // sent, and the box would keep the notes of the former document.
  muestraNotas();
  actualizaEstado();
}

// Replaces the document without asking about unsaved changes, so the caller must have called
// puedeDescartar, as abreFichero does. The file is read and parsed before the model is touched, so
// when it cannot be read the open lesson stays.
bool EditorPalabras::abre(const QString& ruta) {
  const std::optional<std::string> bytes = leeFichero(ruta);
  if (!bytes) return false;
  const telvio::Apertura a = telvio::abreDocumento(*bytes);
  modelo_.ponDocumento(a.documento, a.marcas);
  ruta_ = ruta;
  // From here until the next successful save, guarda goes through guardaComo, since writing over
  // this file would lose the lines that were not loaded.
  lecturaIncompleta_ = a.noLeidoDesde.has_value();
  cuentaApertura(a, QFileInfo(ruta).fileName());
  // Selects the first word. With no rows the index is invalid and the table is left without a
  // current cell.
  tabla_->setCurrentIndex(modelo_.index(0, ModeloPalabras::kColPalabra));
  muestraNotas();
  actualizaEstado();
  return true;
}

std::optional<std::string> EditorPalabras::leeFichero(const QString& ruta) {
  const QString nombre = QFileInfo(ruta).fileName();
  // Cleared so that the message for a failed open does not report an error left over from an
  // earlier call.
  errno = 0;
  // The pointer closes the file on every return below, including the one for a file that is too
  // big.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      telvio::abreFicheroDePalabras(QFile::encodeName(ruta).toStdString()), &std::fclose);
  if (!f) {
    informa(QStringLiteral("No se puede abrir"), fallo(telvio::FalloFichero::Abrir, nombre, errno));
    return std::nullopt;
  }
  std::string bytes;
  char buf[1 << 16];
  // fread gives 0 both at the end of the file and on an error, so the loop cannot tell them apart.
  // The ferror test after it does, and keeps a partly read file from being opened as if it were
  // complete.
  while (const std::size_t k = std::fread(buf, 1, sizeof buf, f.get())) {
    bytes.append(buf, k);
    if (static_cast<qint64>(bytes.size()) > kMaxBytesFichero) {
      informa(QStringLiteral("No se puede abrir"),
              QStringLiteral("«%1» es demasiado grande para ser un fichero de palabras.").arg(nombre));
      return std::nullopt;
    }
  }
  if (std::ferror(f.get())) {
    informa(QStringLiteral("No se puede leer"), fallo(telvio::FalloFichero::Leer, nombre, errno));
    return std::nullopt;
  }
  return bytes;
}

void EditorPalabras::cuentaApertura(const telvio::Apertura& a, const QString& nombre) {
  const QStringList hallazgos = textoHallazgos(a.hallazgos);
  // Only one notice fits the label, so the gravest wins: lines not loaded, then places read
  // otherwise than the program does, then the checker's findings. With none of them, a notice from
  // the previous file is hidden.
  if (a.noLeidoDesde) {
    cuentaLecturaIncompleta(a, nombre, hallazgos);
  } else if (!a.marcas.empty()) {
    aviso_->setText(QStringLiteral("«%1» no se ha abierto tal como lo lee el programa: la lista de problemas "
                                   "dice, en azul, qué se ha leído de otro modo. Compruébelo; al guardar, el "
                                   "fichero dirá lo que se ve en la tabla.")
                        .arg(nombre));
    aviso_->show();
  } else if (!hallazgos.isEmpty()) {
    aviso_->setText(QStringLiteral("El comprobador dice de «%1» tal como está en el disco (las líneas que el "
                                   "programa ignora se conservan aquí como notas):\n")
                        .arg(nombre) +
                    hallazgos.join(QLatin1Char('\n')));
    aviso_->show();
  } else {
    aviso_->hide();
  }
}

void EditorPalabras::cuentaLecturaIncompleta(const telvio::Apertura& a, const QString& nombre,
                                             const QStringList& hallazgos) {
  // Called only when noLeidoDesde has a value, as it is dereferenced below. The lines left out are
  // listed in the details of the box, because the table does not show them anywhere.
  QStringList noLeidas;
  for (const std::string& l : a.lineasNoLeidas) noLeidas << desdeUtf8(l);
  const QString siguen =
      noLeidas.size() == 1
          ? QStringLiteral("La línea que sigue no se ha cargado en el editor")
          : QStringLiteral("Las %1 líneas que siguen no se han cargado en el editor").arg(noLeidas.size());
  const QString resumen =
      QStringLiteral(
          "«%1» se ha abierto solo hasta la línea %2: %3.\n%4. Al guardar se le pedirá otro "
          "nombre, para que el original las conserve.")
          .arg(nombre)
          .arg(*a.noLeidoDesde)
          .arg(desdeUtf8(a.motivo), siguen);
  // The same summary goes to the label and to the box: the box is closed once read, and the label
  // stays until the next save, a new document or another opening.
  aviso_->setText(resumen);
  aviso_->show();
  informa(QStringLiteral("No se ha leído todo el fichero"), resumen,
          QStringLiteral("Líneas no leídas:\n") + noLeidas.join(QLatin1Char('\n')) +
              QStringLiteral("\n\nLo que dice el comprobador del fichero:\n") +
              hallazgos.join(QLatin1Char('\n')));
}

void EditorPalabras::abreFichero() {
  if (!puedeDescartar()) return;
  // Starts in the folder of the open file, or in the working directory when there is none yet.
  const QString carpeta = ruta_.isEmpty() ? QDir::currentPath() : QFileInfo(ruta_).absolutePath();
  QString ruta;
  if (preguntas_.pideRuta) {
    // The first argument tells opening (false) from saving (true); pideYGuarda calls the same
    // function with true.
    ruta = preguntas_.pideRuta(false, carpeta);
  } else {
    QFileDialog dialogo(this, QStringLiteral("Abrir fichero de palabras"), carpeta,
                        QString::fromUtf8(kFiltro));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    // The prepared lessons among the places, as in the pupils' dialog.
    if (const QString lecciones = telvio::carpetaLecciones(); !lecciones.isEmpty()) {
      // setSidebarUrls replaces the whole list, so the present places are taken first and the
      // lessons added if they are not among them.
      QList<QUrl> lugares = dialogo.sidebarUrls();
      const QUrl url = QUrl::fromLocalFile(lecciones);
      if (!lugares.contains(url)) lugares << url;
      dialogo.setSidebarUrls(lugares);
    }
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
      ruta = dialogo.selectedFiles().front();
  }
  if (!ruta.isEmpty()) abre(ruta);
}

// Writes without looking at the problems; listoParaGuardar must have agreed before. The path, the
// flags and the marks change only after the commit, so after a failure the window still stands for
// the earlier file and its changes still count as unsaved.
bool EditorPalabras::guardaEn(const QString& ruta) {
  guardaNotas();
  const std::string bytes = telvio::escribeDocumento(modelo_.documento());
  QSaveFile f(ruta);
  // QSaveFile writes to a temporary file and commit puts it in place of the real one. A short
  // write or a failed commit therefore ends here with the former contents intact, which is what
  // the message tells the teacher.
  if (!f.open(QIODevice::WriteOnly) ||
      f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !f.commit()) {
    informa(QStringLiteral("No se ha guardado"),
            QStringLiteral("No se ha podido guardar «%1»: %2. El fichero anterior sigue como estaba.")
                .arg(QFileInfo(ruta).fileName(), f.errorString()));
    return false;
  }
  ruta_ = ruta;
  lecturaIncompleta_ = false;
  aviso_->hide();
  // The file now says what the table shows.
  modelo_.quitaMarcas();
  // Marks this point of the undo history as saved: the title loses its sign of changes, and
  // puedeDescartar stops asking.
  modelo_.pila().setClean();
  actualizaEstado();
  return true;
}

bool EditorPalabras::sePuedeEscribir(const QString& ruta) {
  const QFileInfo fichero(ruta);
  const QFileInfo carpeta(fichero.absolutePath());
  // Saving makes a temporary file beside the target and renames it, so the folder must be writable
  // too, even when the file itself is. A file that does not exist yet needs only the folder.
  return carpeta.isDir() && carpeta.isWritable() && (!fichero.exists() || fichero.isWritable());
}

bool EditorPalabras::listoParaGuardar() {
  // The problems are read from the model just below, so what is in the notes box has to be there
  // first.
  guardaNotas();
  // A file the program would refuse or read otherwise is never written.
  QStringList graves, avisos;
  for (const telvio::ProblemaCelda& p : modelo_.problemas())
    (p.problema.nivel == Nivel::Error ? graves : avisos) << textoProblema(modelo_.documento(), p);
  // Errors end the matter and the warnings are not mentioned at all. They come up at the next
  // attempt, once the errors are gone.
  if (!graves.isEmpty()) {
    informa(QStringLiteral("No se ha guardado"), porQueNoSeGuarda(graves.size()),
            graves.join(QLatin1Char('\n')));
    return false;
  }
  if (avisos.isEmpty()) return true;
  // Warnings: the program reads the file, but a pupil may meet a fault that is
  // the lesson's; the teacher decides with the list in front of them.
  const QString texto = avisosAlGuardar(avisos.size());
  if (preguntas_.guardarConAvisos) return preguntas_.guardarConAvisos(texto, avisos);
  return preguntaGuardarConAvisos(texto, avisos);
}

bool EditorPalabras::preguntaGuardarConAvisos(const QString& texto, const QStringList& avisos) {
  QMessageBox caja(QMessageBox::Warning, QStringLiteral("Guardar con avisos"), texto, QMessageBox::NoButton,
                   this);
  QStringList listados = avisos.mid(0, kAvisosListados);
  // With 15 warnings, 12 are listed, the line after them says that there are 3 more, and the
  // details hold all 15. With 12 or fewer there is no details button.
  if (avisos.size() > kAvisosListados)
    listados
        << QStringLiteral("… y %1 más (todos en «Mostrar detalles»).").arg(avisos.size() - kAvisosListados);
  // join puts a bullet only between the lines, so the first one gets its own in front.
  caja.setInformativeText(QStringLiteral("• ") + listados.join(QStringLiteral("\n• ")));
  if (avisos.size() > kAvisosListados) caja.setDetailedText(avisos.join(QLatin1Char('\n')));
  QPushButton* guardar = caja.addButton(QStringLiteral("Guardar de todos modos"), QMessageBox::AcceptRole);
  QPushButton* volver = caja.addButton(QStringLiteral("Volver"), QMessageBox::RejectRole);
  // Both Enter and Escape lead back to the table, so the file is saved with warnings only by
  // choosing that button on purpose.
  caja.setDefaultButton(volver);
  caja.setEscapeButton(volver);
  caja.exec();
  return caja.clickedButton() == guardar;
}

bool EditorPalabras::guarda() {
  // A document with no file needs a name. One that was loaded only in part needs another name,
  // because its own file still has lines that the table lacks.
  if (ruta_.isEmpty() || lecturaIncompleta_) return guardaComo();
  if (!listoParaGuardar()) return false;
  if (sePuedeEscribir(ruta_)) return guardaEn(ruta_);
  // A prepared lesson, or any file the teacher may not change: a copy of it
  // goes to the documents folder, under the same name unless they choose another.
  const QFileInfo i(ruta_);
  const QString lecciones = telvio::carpetaLecciones();
  QString porque;
  // The folder is resolved through symbolic links before it is compared, so a lesson reached by a
  // link is also recognised. The reasons are tried from the most particular to the most general,
  // and the last one is left for a folder that cannot be written.
  if (!lecciones.isEmpty() && QFileInfo(i.absolutePath()).canonicalFilePath() == lecciones)
    porque = QStringLiteral(
                 "«%1» es una de las lecciones preparadas de Telvio, que nadie puede cambiar en "
                 "su carpeta.")
                 .arg(i.fileName());
  else if (i.exists() && !i.isWritable())
    porque = QStringLiteral("«%1» es de solo lectura: usted no puede cambiarlo.").arg(i.fileName());
  else
    porque = QStringLiteral("Usted no puede escribir en la carpeta de «%1» (%2).")
                 .arg(i.fileName(), QDir::toNativeSeparators(i.absolutePath()));
  informa(QStringLiteral("Guardar como…"),
          porque + QStringLiteral(" Guarde sus cambios en una copia: se le propone su carpeta de documentos, "
                                  "con el mismo nombre. El original queda como estaba."));
  // Goes straight to the question for the path: listoParaGuardar has already run above, and
  // guardaComo would put its questions a second time.
  return pideYGuarda(QDir(carpetaDocumentos()).filePath(i.fileName()));
}

bool EditorPalabras::guardaComo() {
  if (!listoParaGuardar()) return false;
  QString sugerido = ruta_.isEmpty() ? QDir::current().filePath(QStringLiteral("palabras.txt")) : ruta_;
  if (lecturaIncompleta_) {
    const QFileInfo i(ruta_);
    // completeBaseName drops only the last extension: "verbos.txt" is proposed as
    // "verbos-editado.txt", and "tema.1.txt" as "tema.1-editado.txt". The new name keeps the
    // original from being the default target.
    const QString nombre = i.completeBaseName() + QStringLiteral("-editado.txt");
    const QString carpeta =
        sePuedeEscribir(QDir(i.absolutePath()).filePath(nombre)) ? i.absolutePath() : carpetaDocumentos();
    sugerido = QDir(carpeta).filePath(nombre);
  } else if (!ruta_.isEmpty() && !sePuedeEscribir(ruta_)) {
    // The name is kept and only the folder changes, as the original cannot be written where it is.
    sugerido = QDir(carpetaDocumentos()).filePath(QFileInfo(ruta_).fileName());
  }
  return pideYGuarda(sugerido);
}

bool EditorPalabras::pideYGuarda(const QString& sugerido) {
  QString ruta = preguntas_.pideRuta
                     ? preguntas_.pideRuta(true, sugerido)
                     : QFileDialog::getSaveFileName(this, QStringLiteral("Guardar fichero de palabras"),
                                                    sugerido, QString::fromUtf8(kFiltro));
  // An empty path means that the teacher cancelled; nothing is written and the caller gets false.
  if (ruta.isEmpty()) return false;
  // Only a name without any extension gets one: "verbos" becomes "verbos.txt", while "verbos.dat"
  // stays as typed.
  if (QFileInfo(ruta).suffix().isEmpty()) ruta += QStringLiteral(".txt");
  return guardaEn(ruta);
}

void EditorPalabras::anadePalabra() {
  const int f = filaActual();
  // Right after the current word, or at the end when none is current. With row 1 current, the new
  // row is 2 and the former row 2 moves down.
  const int posicion = f < 0 ? modelo_.rowCount() : f + 1;
  modelo_.anadeFila(posicion);
  tabla_->setCurrentIndex(modelo_.index(posicion, ModeloPalabras::kColPalabra));
  tabla_->setFocus();
}

void EditorPalabras::quitaPalabra() {
  const int f = filaActual();
  if (f < 0) return;
  // Must come before the row goes: the removal sets filaNotas_ to -1, and after that the text in
  // the box has no row to be stored in.
  guardaNotas();
  modelo_.quitaFila(f);
  // The row that moved up into the gap becomes current, or the new last one. Removing row 2 of 3
  // leaves two rows, and min(2, 1) selects row 1. An empty table has nothing to select.
  if (modelo_.rowCount() > 0)
    tabla_->setCurrentIndex(modelo_.index(std::min(f, modelo_.rowCount() - 1), ModeloPalabras::kColPalabra));
}

void EditorPalabras::subePalabra() {
  const int f = filaActual();
  // Read before the move, so that the current cell stays in the same column of the word and the
  // shortcut can be pressed again to go on moving it.
  const int columna = tabla_->currentIndex().column();
  if (f <= 0) return;
  guardaNotas();
  modelo_.mueveFila(f, f - 1);
  tabla_->setCurrentIndex(modelo_.index(f - 1, columna));
}

void EditorPalabras::bajaPalabra() {
  const int f = filaActual();
  const int columna = tabla_->currentIndex().column();
  if (f < 0 || f + 1 >= modelo_.rowCount()) return;
  guardaNotas();
  // The second argument is the place where the word ends up, the same row that is made current
  // below.
  modelo_.mueveFila(f, f + 1);
  tabla_->setCurrentIndex(modelo_.index(f + 1, columna));
}

QString EditorPalabras::programaAlumnos() {
  // Looked for beside the editor's own executable and nowhere else. An empty result makes prueba
  // report that the program was not found.
  const QFileInfo i(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvio")));
  return i.isFile() && i.isExecutable() ? i.absoluteFilePath() : QString();
}

void EditorPalabras::prueba() {
  guardaNotas();
  // The pupils' program reads the file from disk, so the file must match the table. A partly
  // loaded file does not, even with no changes made, and has to be saved under another name first.
  if (ruta_.isEmpty() || !modelo_.pila().isClean() || lecturaIncompleta_) {
    const QString texto =
        QStringLiteral("Para probarlo, el fichero tiene que estar guardado. ¿Guardarlo ahora?");
    const bool si = preguntas_.confirma
                        ? preguntas_.confirma(texto)
                        : QMessageBox::question(this, QStringLiteral("Probar"), texto) == QMessageBox::Yes;
    // Trying the lesson stops here if the saving is refused, cancelled or fails. When it succeeds,
    // ruta_ may be a new path, which is why it is read only below.
    if (!si || !guarda()) return;
  }
  const QString programa = programaAlumnos();
  // Absolute, so that the path does not depend on the working directory of the program that
  // receives it.
  const QStringList argumentos = {QFileInfo(ruta_).absoluteFilePath()};
  // Started detached, so the pupils' program keeps running when the editor is closed. An empty
  // path is never launched.
  const bool lanzado =
      !programa.isEmpty() && (preguntas_.lanza ? preguntas_.lanza(programa, argumentos)
                                               : QProcess::startDetached(programa, argumentos));
  if (!lanzado)
    informa(QStringLiteral("Probar"),
            programa.isEmpty() ? QStringLiteral("No se encuentra el programa de los alumnos (telvio).")
                               : QStringLiteral("No se ha podido iniciar «%1».").arg(programa));
}

bool EditorPalabras::puedeDescartar() {
  // Notes still in the box count as changes, so they are stored before the stack is asked whether
  // it is clean.
  guardaNotas();
  if (modelo_.pila().isClean()) return true;
  const QString nombre = ruta_.isEmpty() ? QStringLiteral("Sin título") : QFileInfo(ruta_).fileName();
  const QString texto = QStringLiteral("«%1» tiene cambios sin guardar. ¿Guardarlos?").arg(nombre);
  int r;
  if (preguntas_.guardarCambios) {
    // The function must answer with the value of a QMessageBox button, as the comparison below is
    // the same for both ways of asking.
    r = preguntas_.guardarCambios(texto);
  } else {
    QMessageBox caja(QMessageBox::Question, QStringLiteral("Telvio: editor de lecciones"), texto,
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    caja.button(QMessageBox::Save)->setText(QStringLiteral("Guardar"));
    caja.button(QMessageBox::Discard)->setText(QStringLiteral("No guardar"));
    caja.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    caja.setDefaultButton(QMessageBox::Save);
    r = caja.exec();
  }
  // Choosing to save is not enough: if guarda fails or its dialog is cancelled, the answer is
  // false and the document stays. Cancelling this question gives false as well, and only the
  // explicit choice not to save lets changes go.
  if (r == QMessageBox::Save) return guarda();
  return r == QMessageBox::Discard;
}

// Closing follows the same question as a new document or opening another. An ignored event leaves
// the window open with everything in place.
void EditorPalabras::closeEvent(QCloseEvent* evento) {
  if (puedeDescartar())
    evento->accept();
  else
    evento->ignore();
}

#include "EditorPalabras.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "DocumentoPalabras.h"

using telvio::Nivel;

// The editor's pictures live in a static library: register them once.
static void iniciaRecursosEditor() { Q_INIT_RESOURCE(editor); }

namespace {

constexpr qint64 kMaxBytesFichero = 4 * 1024 * 1024;  // far above any lesson
const char* const kFiltro = "Ficheros de palabras (*.txt *.TXT);;Todos los ficheros (*)";
constexpr int kRolFila = Qt::UserRole;
constexpr int kRolColumna = Qt::UserRole + 1;

QString aQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// Cells are edited in a line edit whose every keystroke reaches the model, so
// the checks follow the typing; one session of the editor undoes as one step.
class DelegadoCelda : public QStyledItemDelegate {
 public:
  DelegadoCelda(ModeloPalabras& modelo, QObject* padre) : QStyledItemDelegate(padre), modelo_(modelo) {}

  QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem&, const QModelIndex&) const override {
    modelo_.nuevaSesion();
    auto* campo = new QLineEdit(padre);
    campo->setFrame(false);
    connect(campo, &QLineEdit::textEdited, this,
            [this, campo] { emit const_cast<DelegadoCelda*>(this)->commitData(campo); });
    return campo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
    auto* campo = static_cast<QLineEdit*>(editor);
    const QString texto = indice.data(Qt::EditRole).toString();
    // The model answering a keystroke must not move the cursor.
    if (campo->text() != texto) campo->setText(texto);
  }

 private:
  ModeloPalabras& modelo_;
};

// Calls `accion` when the watched widget loses the focus.
class AlPerderFoco : public QObject {
 public:
  AlPerderFoco(QObject* padre, std::function<void()> accion) : QObject(padre), accion_(std::move(accion)) {}

 protected:
  bool eventFilter(QObject*, QEvent* evento) override {
    if (evento->type() == QEvent::FocusOut) accion_();
    return false;
  }

 private:
  std::function<void()> accion_;
};

QString nombreColumna(int columnaRegla) {
  if (columnaRegla == telvio::kColumnaPalabra) return QStringLiteral("palabra");
  if (columnaRegla == telvio::kColumnaNotas) return QStringLiteral("notas");
  return aQt(telvio::nombreCategoria(columnaRegla));
}

std::vector<std::string> lineasDeNotas(const QString& texto) {
  std::vector<std::string> r;
  for (const QString& l : texto.split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty()) r.push_back(l.toStdString());
  return r;
}

QString textoDeNotas(const std::vector<std::string>& notas) {
  QStringList l;
  for (const std::string& n : notas) l << aQt(n);
  return l.join(QLatin1Char('\n'));
}

}  // namespace

EditorPalabras::EditorPalabras(Preguntas preguntas, QWidget* padre)
    : QMainWindow(padre), preguntas_(std::move(preguntas)), modelo_(this) {
  setObjectName(QStringLiteral("EditorPalabras"));
  iniciaRecursosEditor();
  setWindowIcon(QIcon(QStringLiteral(":/editor/telvio.svg")));
  construyeCentro();
  construyeAcciones();
  connect(&modelo_, &ModeloPalabras::problemasCambiados, this, &EditorPalabras::actualizaProblemas);
  connect(&modelo_, &ModeloPalabras::notasCambiadas, this, [this](int fila) {
    if (fila == filaActual()) muestraNotas();
  });
  connect(&modelo_.pila(), &QUndoStack::cleanChanged, this, [this](bool limpio) { setWindowModified(!limpio); });
  connect(&modelo_, &QAbstractItemModel::rowsInserted, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::rowsRemoved, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::rowsMoved, this, &EditorPalabras::actualizaEstado);
  connect(&modelo_, &QAbstractItemModel::modelReset, this, &EditorPalabras::actualizaEstado);
  resize(1180, 660);
  nuevo();
}

void EditorPalabras::construyeCentro() {
  auto* centro = new QWidget(this);
  auto* columna = new QVBoxLayout(centro);

  aviso_ = new QLabel(centro);
  aviso_->setObjectName(QStringLiteral("AvisoApertura"));
  aviso_->setWordWrap(true);
  aviso_->setTextFormat(Qt::PlainText);
  aviso_->setStyleSheet(QStringLiteral("QLabel { background: #fff4ce; border: 1px solid #e0c060; "
                                       "border-radius: 4px; padding: 6px; }"));
  aviso_->hide();
  columna->addWidget(aviso_);

  tabla_ = new QTableView(centro);
  tabla_->setObjectName(QStringLiteral("Tabla"));
  tabla_->setModel(&modelo_);
  tabla_->setItemDelegate(new DelegadoCelda(modelo_, tabla_));
  tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
  tabla_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  tabla_->setAlternatingRowColors(true);
  tabla_->horizontalHeader()->setStretchLastSection(true);
  tabla_->verticalHeader()->setDefaultSectionSize(28);
  tabla_->setColumnWidth(ModeloPalabras::kColPalabra, 140);
  tabla_->setColumnWidth(ModeloPalabras::kColDivision, 150);
  for (int c = ModeloPalabras::kColPrimeraCategoria; c < ModeloPalabras::kColumnas; ++c)
    tabla_->setColumnWidth(c, 105);

  auto* abajo = new QWidget(centro);
  auto* fila = new QHBoxLayout(abajo);
  fila->setContentsMargins(0, 0, 0, 0);
  auto* grupoNotas = new QGroupBox(QStringLiteral("Notas de la palabra"), abajo);
  auto* capaNotas = new QVBoxLayout(grupoNotas);
  notas_ = new QPlainTextEdit(grupoNotas);
  notas_->setObjectName(QStringLiteral("Notas"));
  notas_->setPlaceholderText(QStringLiteral("Comentarios para el profesor; el programa no los muestra."));
  notas_->installEventFilter(new AlPerderFoco(notas_, [this] { guardaNotas(); }));
  capaNotas->addWidget(notas_);
  auto* grupoProblemas = new QGroupBox(QStringLiteral("Problemas"), abajo);
  auto* capaProblemas = new QVBoxLayout(grupoProblemas);
  problemas_ = new QListWidget(grupoProblemas);
  problemas_->setObjectName(QStringLiteral("Problemas"));
  problemas_->setWordWrap(true);
  problemas_->setToolTip(QStringLiteral("Doble clic: ir a la celda"));
  connect(problemas_, &QListWidget::itemDoubleClicked, this, &EditorPalabras::irAProblema);
  capaProblemas->addWidget(problemas_);
  fila->addWidget(grupoNotas, 1);
  fila->addWidget(grupoProblemas, 2);

  auto* division = new QSplitter(Qt::Vertical, centro);
  division->addWidget(tabla_);
  division->addWidget(abajo);
  division->setStretchFactor(0, 3);
  division->setStretchFactor(1, 1);
  columna->addWidget(division);
  setCentralWidget(centro);

  connect(tabla_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    guardaNotas();
    muestraNotas();
    actualizaEstado();
  });
}

void EditorPalabras::construyeAcciones() {
  auto accion = [this](const QString& texto, const char* tema, QStyle::StandardPixmap estandar,
                       const QKeySequence& atajo, auto ranura) {
    auto* a = new QAction(QIcon::fromTheme(QLatin1String(tema), style()->standardIcon(estandar)), texto, this);
    if (!atajo.isEmpty()) a->setShortcut(atajo);
    connect(a, &QAction::triggered, this, ranura);
    return a;
  };
  QAction* nuevo = accion(QStringLiteral("&Nuevo"), "document-new", QStyle::SP_FileIcon, QKeySequence::New,
                          &EditorPalabras::nuevo);
  QAction* abrir = accion(QStringLiteral("&Abrir…"), "document-open", QStyle::SP_DialogOpenButton,
                          QKeySequence::Open, &EditorPalabras::abreFichero);
  QAction* guardar = accion(QStringLiteral("&Guardar"), "document-save", QStyle::SP_DialogSaveButton,
                            QKeySequence::Save, &EditorPalabras::guarda);
  QAction* guardarComo = accion(QStringLiteral("Guardar &como…"), "document-save-as", QStyle::SP_DialogSaveButton,
                                QKeySequence::SaveAs, &EditorPalabras::guardaComo);
  QAction* salir = accion(QStringLiteral("&Salir"), "application-exit", QStyle::SP_DialogCloseButton,
                          QKeySequence::Quit, &QWidget::close);
  anadir_ = accion(QStringLiteral("Añadir palabra"), "list-add", QStyle::SP_FileDialogNewFolder,
                   QKeySequence(Qt::CTRL | Qt::Key_Return), &EditorPalabras::anadePalabra);
  quitar_ = accion(QStringLiteral("Quitar palabra"), "list-remove", QStyle::SP_TrashIcon,
                   QKeySequence(Qt::CTRL | Qt::Key_Delete), &EditorPalabras::quitaPalabra);
  subir_ = accion(QStringLiteral("Subir"), "go-up", QStyle::SP_ArrowUp, QKeySequence(Qt::ALT | Qt::Key_Up),
                  &EditorPalabras::subePalabra);
  bajar_ = accion(QStringLiteral("Bajar"), "go-down", QStyle::SP_ArrowDown, QKeySequence(Qt::ALT | Qt::Key_Down),
                  &EditorPalabras::bajaPalabra);
  QAction* probar = accion(QStringLiteral("&Probar"), "media-playback-start", QStyle::SP_MediaPlay,
                           QKeySequence(Qt::Key_F5), &EditorPalabras::prueba);
  probar->setToolTip(QStringLiteral("Abre este fichero en el programa de los alumnos (F5)"));

  QAction* deshacer = modelo_.pila().createUndoAction(this, QStringLiteral("Deshacer"));
  deshacer->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  deshacer->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
  QAction* rehacer = modelo_.pila().createRedoAction(this, QStringLiteral("Rehacer"));
  rehacer->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  rehacer->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), style()->standardIcon(QStyle::SP_ArrowForward)));

  QMenu* archivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
  archivo->addActions({nuevo, abrir, guardar, guardarComo});
  archivo->addSeparator();
  archivo->addAction(probar);
  archivo->addSeparator();
  archivo->addAction(salir);
  QMenu* editar = menuBar()->addMenu(QStringLiteral("&Editar"));
  editar->addActions({deshacer, rehacer});
  editar->addSeparator();
  editar->addActions({anadir_, quitar_, subir_, bajar_});

  QToolBar* barra = addToolBar(QStringLiteral("Herramientas"));
  barra->setObjectName(QStringLiteral("Herramientas"));
  barra->setMovable(false);
  barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  barra->addActions({nuevo, abrir, guardar});
  barra->addSeparator();
  barra->addActions({anadir_, quitar_, subir_, bajar_});
  barra->addSeparator();
  barra->addActions({deshacer, rehacer});
  barra->addSeparator();
  barra->addAction(probar);
}

int EditorPalabras::filaActual() const {
  const QModelIndex i = tabla_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void EditorPalabras::informa(const QString& titulo, const QString& texto, const QString& detalles) {
  if (preguntas_.informa) return preguntas_.informa(titulo, texto, detalles);
  QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, this);
  caja.setDetailedText(detalles);
  caja.exec();
}

void EditorPalabras::actualizaEstado() {
  const int n = modelo_.rowCount();
  const int f = filaActual();
  anadir_->setEnabled(modelo_.puedeAnadir());
  quitar_->setEnabled(f >= 0);
  subir_->setEnabled(f > 0);
  bajar_->setEnabled(f >= 0 && f + 1 < n);
  notas_->setEnabled(f >= 0);
  const QString nombre = ruta_.isEmpty() ? QStringLiteral("Sin título") : QFileInfo(ruta_).fileName();
  setWindowTitle(nombre + QStringLiteral("[*] — Editor de palabras"));
  statusBar()->showMessage(QStringLiteral("%1 de %2 palabras").arg(n).arg(telvio::kMaxPalabras));
}

void EditorPalabras::actualizaProblemas() {
  problemas_->clear();
  const auto& documento = modelo_.documento();
  for (const telvio::ProblemaCelda& p : modelo_.problemas()) {
    const std::string& palabra = documento.filas[p.fila].palabra;
    QString donde = QStringLiteral("Palabra %1").arg(p.fila + 1);
    if (!palabra.empty()) donde += QStringLiteral(" (%1)").arg(aQt(palabra));
    auto* item = new QListWidgetItem(
        style()->standardIcon(p.problema.nivel == Nivel::Error ? QStyle::SP_MessageBoxCritical
                                                               : QStyle::SP_MessageBoxWarning),
        donde + QStringLiteral(", ") + nombreColumna(p.columna) + QStringLiteral(": ") + aQt(p.problema.mensaje),
        problemas_);
    item->setData(kRolFila, p.fila);
    item->setData(kRolColumna, p.columna);
  }
  if (problemas_->count() == 0) {
    auto* item = new QListWidgetItem(QStringLiteral("Ningún problema: el programa leerá las palabras tal como se ven."),
                                     problemas_);
    item->setFlags(Qt::ItemIsEnabled);
  }
  actualizaEstado();
}

void EditorPalabras::irAProblema(QListWidgetItem* item) {
  if (!item || !item->data(kRolFila).isValid()) return;
  const int fila = item->data(kRolFila).toInt();
  const int columna = item->data(kRolColumna).toInt();
  if (columna == telvio::kColumnaNotas) {
    tabla_->setCurrentIndex(modelo_.index(fila, ModeloPalabras::kColPalabra));
    notas_->setFocus();
    return;
  }
  const QModelIndex indice = modelo_.index(fila, ModeloPalabras::columnaDeTabla(columna));
  tabla_->setCurrentIndex(indice);
  tabla_->scrollTo(indice);
  tabla_->setFocus();
  tabla_->edit(indice);
}

void EditorPalabras::muestraNotas() {
  const int f = filaActual();
  filaNotas_ = f;
  poniendoNotas_ = true;
  notas_->setPlainText(f >= 0 && f < modelo_.rowCount() ? textoDeNotas(modelo_.documento().filas[f].notas)
                                                         : QString());
  poniendoNotas_ = false;
}

void EditorPalabras::guardaNotas() {
  if (poniendoNotas_ || filaNotas_ < 0 || filaNotas_ >= modelo_.rowCount()) return;
  modelo_.ponNotas(filaNotas_, lineasDeNotas(notas_->toPlainText()));
}

void EditorPalabras::nuevo() {
  if (!puedeDescartar()) return;
  modelo_.ponDocumento({});
  modelo_.insertaFila(0, {});
  modelo_.pila().clear();
  ruta_.clear();
  lecturaIncompleta_ = false;
  aviso_->hide();
  tabla_->setCurrentIndex(modelo_.index(0, ModeloPalabras::kColPalabra));
  actualizaEstado();
}

bool EditorPalabras::abre(const QString& ruta) {
  const QString nombre = QFileInfo(ruta).fileName();
  std::string bytes;
  {
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(telvio::abreFicheroDePalabras(QFile::encodeName(ruta).toStdString()),
                                                      &std::fclose);
    if (!f) {
      informa(QStringLiteral("No se puede abrir"), QStringLiteral("No se puede abrir «%1»: %2.")
                                                       .arg(nombre, aQt(telvio::motivoError(errno))));
      return false;
    }
    char buf[1 << 16];
    while (const std::size_t k = std::fread(buf, 1, sizeof buf, f.get())) {
      bytes.append(buf, k);
      if (static_cast<qint64>(bytes.size()) > kMaxBytesFichero) {
        informa(QStringLiteral("No se puede abrir"),
                QStringLiteral("«%1» es demasiado grande para ser un fichero de palabras.").arg(nombre));
        return false;
      }
    }
    if (std::ferror(f.get())) {
      informa(QStringLiteral("No se puede leer"), QStringLiteral("No se puede leer «%1»: %2.")
                                                      .arg(nombre, aQt(telvio::motivoError(errno))));
      return false;
    }
  }
  const telvio::Apertura a = telvio::abreDocumento(bytes);
  modelo_.ponDocumento(a.documento);
  if (modelo_.rowCount() == 0) modelo_.insertaFila(0, {});
  modelo_.pila().clear();
  ruta_ = ruta;
  lecturaIncompleta_ = a.noLeidoDesde.has_value();

  QStringList hallazgos;
  for (const telvio::Hallazgo& h : a.hallazgos)
    hallazgos << QStringLiteral("línea %1: %2: %3")
                     .arg(h.linea)
                     .arg(h.nivel == Nivel::Error ? QStringLiteral("error") : QStringLiteral("aviso"), aQt(h.mensaje));
  if (lecturaIncompleta_) {
    QStringList noLeidas;
    for (const std::string& l : a.lineasNoLeidas) noLeidas << aQt(l);
    const QString resumen =
        QStringLiteral("«%1» se ha abierto solo hasta la línea %2: %3.\nLas %4 líneas que siguen no se han cargado "
                       "en el editor. Al guardar se le pedirá otro nombre, para que el original las conserve.")
            .arg(nombre)
            .arg(*a.noLeidoDesde)
            .arg(aQt(a.motivo))
            .arg(noLeidas.size());
    aviso_->setText(resumen);
    aviso_->show();
    informa(QStringLiteral("No se ha leído todo el fichero"), resumen,
            QStringLiteral("Líneas no leídas:\n") + noLeidas.join(QLatin1Char('\n')) +
                QStringLiteral("\n\nLo que dice el comprobador del fichero:\n") + hallazgos.join(QLatin1Char('\n')));
  } else if (!hallazgos.isEmpty()) {
    aviso_->setText(QStringLiteral("Al abrir «%1», el comprobador dice:\n").arg(nombre) +
                    hallazgos.join(QLatin1Char('\n')));
    aviso_->show();
  } else {
    aviso_->hide();
  }
  tabla_->setCurrentIndex(modelo_.index(0, ModeloPalabras::kColPalabra));
  muestraNotas();
  actualizaEstado();
  return true;
}

void EditorPalabras::abreFichero() {
  if (!puedeDescartar()) return;
  const QString carpeta = ruta_.isEmpty() ? QDir::currentPath() : QFileInfo(ruta_).absolutePath();
  const QString ruta = preguntas_.pideRuta
                           ? preguntas_.pideRuta(false, carpeta)
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir fichero de palabras"), carpeta,
                                                          QString::fromUtf8(kFiltro));
  if (!ruta.isEmpty()) abre(ruta);
}

bool EditorPalabras::guardaEn(const QString& ruta) {
  guardaNotas();
  const std::string bytes = telvio::escribeDocumento(modelo_.documento());
  QSaveFile f(ruta);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                            static_cast<qint64>(bytes.size()) ||
      !f.commit()) {
    informa(QStringLiteral("No se ha guardado"),
            QStringLiteral("No se ha podido guardar «%1»: %2. El fichero anterior sigue como estaba.")
                .arg(QFileInfo(ruta).fileName(), f.errorString()));
    return false;
  }
  ruta_ = ruta;
  lecturaIncompleta_ = false;
  aviso_->hide();
  modelo_.pila().setClean();
  actualizaEstado();
  return true;
}

bool EditorPalabras::guarda() {
  if (ruta_.isEmpty() || lecturaIncompleta_) return guardaComo();
  guardaNotas();
  int graves = 0;
  for (const telvio::ProblemaCelda& p : modelo_.problemas()) graves += p.problema.nivel == Nivel::Error;
  if (graves > 0) {
    const QString texto =
        QStringLiteral("Hay %1 %2 que harán que el programa no lea las palabras tal como se ven aquí (véase la "
                       "lista de problemas). ¿Guardar de todos modos?")
            .arg(graves)
            .arg(graves == 1 ? QStringLiteral("problema") : QStringLiteral("problemas"));
    const bool si = preguntas_.confirma
                        ? preguntas_.confirma(texto)
                        : QMessageBox::question(this, QStringLiteral("Guardar"), texto) == QMessageBox::Yes;
    if (!si) return false;
  }
  return guardaEn(ruta_);
}

bool EditorPalabras::guardaComo() {
  QString sugerido = ruta_.isEmpty() ? QDir::current().filePath(QStringLiteral("palabras.txt")) : ruta_;
  if (lecturaIncompleta_) {
    const QFileInfo i(ruta_);
    sugerido = i.dir().filePath(i.completeBaseName() + QStringLiteral("-editado.txt"));
  }
  QString ruta = preguntas_.pideRuta ? preguntas_.pideRuta(true, sugerido)
                                     : QFileDialog::getSaveFileName(this, QStringLiteral("Guardar fichero de palabras"),
                                                                    sugerido, QString::fromUtf8(kFiltro));
  if (ruta.isEmpty()) return false;
  if (QFileInfo(ruta).suffix().isEmpty()) ruta += QStringLiteral(".txt");
  const QString anterior = ruta_;
  const bool incompleta = lecturaIncompleta_;
  ruta_ = ruta;
  lecturaIncompleta_ = false;
  if (guarda()) return true;
  ruta_ = anterior;
  lecturaIncompleta_ = incompleta;
  actualizaEstado();
  return false;
}

void EditorPalabras::anadePalabra() {
  const int f = filaActual();
  const int posicion = f < 0 ? modelo_.rowCount() : f + 1;
  modelo_.anadeFila(posicion);
  tabla_->setCurrentIndex(modelo_.index(posicion, ModeloPalabras::kColPalabra));
  tabla_->setFocus();
}

void EditorPalabras::quitaPalabra() {
  const int f = filaActual();
  if (f < 0) return;
  guardaNotas();
  modelo_.quitaFila(f);
  if (modelo_.rowCount() > 0)
    tabla_->setCurrentIndex(modelo_.index(std::min(f, modelo_.rowCount() - 1), ModeloPalabras::kColPalabra));
}

void EditorPalabras::subePalabra() {
  const int f = filaActual();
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
  modelo_.mueveFila(f, f + 1);
  tabla_->setCurrentIndex(modelo_.index(f + 1, columna));
}

QString EditorPalabras::programaAlumnos() {
  const QStringList candidatos = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvio")),
                                  QStringLiteral(TELVIO_PROGRAMA_COMPILADO)};
  for (const QString& c : candidatos) {
    const QFileInfo i(c);
    if (i.isFile() && i.isExecutable()) return i.absoluteFilePath();
  }
  return {};
}

void EditorPalabras::prueba() {
  guardaNotas();
  if (ruta_.isEmpty() || !modelo_.pila().isClean() || lecturaIncompleta_) {
    const QString texto = QStringLiteral("Para probarlo, el fichero tiene que estar guardado. ¿Guardarlo ahora?");
    const bool si = preguntas_.confirma
                        ? preguntas_.confirma(texto)
                        : QMessageBox::question(this, QStringLiteral("Probar"), texto) == QMessageBox::Yes;
    if (!si || !guarda()) return;
  }
  const QString programa = programaAlumnos();
  const QStringList argumentos = {QFileInfo(ruta_).absoluteFilePath()};
  const bool lanzado = !programa.isEmpty() && (preguntas_.lanza ? preguntas_.lanza(programa, argumentos)
                                                                : QProcess::startDetached(programa, argumentos));
  if (!lanzado)
    informa(QStringLiteral("Probar"), programa.isEmpty()
                                          ? QStringLiteral("No se encuentra el programa de los alumnos (telvio).")
                                          : QStringLiteral("No se ha podido iniciar «%1».").arg(programa));
}

bool EditorPalabras::puedeDescartar() {
  guardaNotas();
  if (modelo_.pila().isClean()) return true;
  const QString nombre = ruta_.isEmpty() ? QStringLiteral("Sin título") : QFileInfo(ruta_).fileName();
  const QString texto = QStringLiteral("«%1» tiene cambios sin guardar. ¿Guardarlos?").arg(nombre);
  int r;
  if (preguntas_.guardarCambios) {
    r = preguntas_.guardarCambios(texto);
  } else {
    QMessageBox caja(QMessageBox::Question, QStringLiteral("Editor de palabras"), texto,
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    caja.button(QMessageBox::Save)->setText(QStringLiteral("Guardar"));
    caja.button(QMessageBox::Discard)->setText(QStringLiteral("No guardar"));
    caja.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    caja.setDefaultButton(QMessageBox::Save);
    r = caja.exec();
  }
  if (r == QMessageBox::Save) return guarda();
  return r == QMessageBox::Discard;
}

void EditorPalabras::closeEvent(QCloseEvent* evento) {
  if (puedeDescartar())
    evento->accept();
  else
    evento->ignore();
}

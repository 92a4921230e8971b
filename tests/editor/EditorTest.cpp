// The editor's window driven as a teacher would: typing a word and its parts,
// a warning while typing, undo and redo, saving, reopening, closing.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QUrl>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QFileDialog>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <unistd.h>

#include "DatosInstalados.h"
#include "EditorPalabras.h"
#include "LectorPalabras.h"

namespace {

using telvio::FilaPalabra;

// A saved file, as bytes and as the program's source.
struct FuenteDe {
  // The members are initialised in the order they are declared, bytes before fuente, so the source
  // is built over text that has already been read. Keep that order when adding fields.
  explicit FuenteDe(const QString& ruta) : bytes(lee(ruta)) {}
  // A file that cannot be opened gives an empty string instead of a failure, so a test notices a
  // missing file by what the parser then makes of no text.
  static std::string lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  std::string bytes;
  telvio::FuenteMemoria fuente{bytes};
};

// Shared ground for the window tests. SetUp fills preguntas_ with callbacks that note what the
// editor asked and return an answer the test has chosen beforehand, so that saving, closing and
// opening run without a person at the dialogs. The callbacks capture this, so an editor built from
// them must not outlive the fixture; editors local to a test body meet that.
class Ventana : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(carpeta_.isValid());
    // Title and text are joined as "title: text", which is why a test can look for a prefix such
    // as "Guardar como…: «01-plurales.txt»". The third argument is dropped.
    preguntas_.informa = [this](const QString& titulo, const QString& texto, const QString&) {
      informes_ << titulo + QStringLiteral(": ") + texto;
    };
    // Counts the questions as well as answering them, so a test can tell a close that asked from
    // one that went straight through.
    preguntas_.guardarCambios = [this](const QString&) {
      ++preguntasGuardar_;
      return respuestaGuardar_;
    };
    preguntas_.confirma = [](const QString&) { return true; };
    // The same path answers both opening and saving. Suggestions are noted for saving alone, so
    // the size of sugeridos_ is the number of save dialogs.
    preguntas_.pideRuta = [this](bool guardar, const QString& sugerido) {
      if (guardar) sugeridos_ << sugerido;
      return rutaElegida_;
    };
    // The heading and the warnings go into one string, a line each, so one entry in avisos_ stands
    // for one question however many warnings it carried.
    preguntas_.guardarConAvisos = [this](const QString& texto, const QStringList& avisos) {
      avisos_ << texto + QLatin1Char('\n') + avisos.join(QLatin1Char('\n'));
      return guardarConAvisos_;
    };
    // Nothing is started: the program goes to position 0 and its arguments after it, and true
    // tells the editor that the start succeeded.
    preguntas_.lanza = [this](const QString& programa, const QStringList& argumentos) {
      lanzado_ = QStringList{programa} + argumentos;
      return true;
    };
  }

  // Types `texto` into a cell as a teacher does: start editing, type, Enter.
  void escribe(EditorPalabras& e, int fila, int columna, const QString& texto) {
    QTableView* t = e.tabla();
    // A row number equal to the row count means "a new word". The last row is made current first,
    // so that the added word is expected at the end, at index fila, where the lines below write.
    // An empty table has no row to select.
    if (fila == e.modelo().rowCount()) {
      if (fila > 0) t->setCurrentIndex(e.modelo().index(fila - 1, 0));
      e.anadePalabra();
    }
    const QModelIndex i = e.modelo().index(fila, columna);
    t->setCurrentIndex(i);
    t->edit(i);
    // The open cell editor is the widget set on the index. A failed ASSERT returns from this
    // helper only, not from the test that called it; it also obliges the helper to return void.
    auto* campo = qobject_cast<QLineEdit*>(t->indexWidget(i));
    ASSERT_NE(campo, nullptr) << "no cell editor";
    // With everything selected, the first key replaces the old contents. An empty texto sends no
    // key and so leaves the cell as it was; to empty a cell the tests use the model or the Delete
    // key.
    campo->selectAll();
    teclea(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
    // The delegate ends the cell from the event loop.
    QCoreApplication::processEvents();
  }

  // Letters outside ASCII (ñ) arrive as key events carrying their text.
  static void teclea(QWidget* w, const QString& texto) {
    // Goes one QChar at a time, so a filter in the widget sees each letter arrive separately, as
    // it would from a keyboard and unlike a paste.
    for (const QChar c : texto) {
      // A line break is also below 0x80; it is kept out of this branch so that the next one can
      // send it as the Return key.
      if (c.unicode() < 0x80 && c != QLatin1Char('\n'))
        QTest::keyClick(w, c.toLatin1());
      else if (c == QLatin1Char('\n'))
        QTest::keyClick(w, Qt::Key_Return);
      else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  QString celda(EditorPalabras& e, int fila, int columna) {
    // Reads the display role, the text the table shows. A cell without data converts to an empty
    // string, so comparing with QString() is how the tests check for a blank cell.
    return e.modelo().index(fila, columna).data().toString();
  }

  QStringList lista(EditorPalabras& e) {
    // A copy of the list as it stands now; call it again after an edit, since the entries already
    // returned do not change.
    QStringList l;
    for (int i = 0; i < e.listaProblemas()->count(); ++i) l << e.listaProblemas()->item(i)->text();
    return l;
  }

  void captura(QWidget& w, const char* nombre) {
    // Takes pictures only when the environment variable names a folder, so an ordinary run writes
    // none. The outcome of the saving is not checked: a picture does not decide a test.
    const QByteArray destino = qgetenv("TELVIO_CAPTURAS");
    if (!destino.isEmpty())
      w.grab().save(QDir(QString::fromLocal8Bit(destino)).filePath(QLatin1String(nombre)));
  }

  // Each test has its own fixture, hence its own empty folder, removed with its contents when the
  // fixture goes. Tests can reuse file names without meeting each other's files.
  QTemporaryDir carpeta_;
  // Handed to the editor's constructor. A test that wants the editor's real dialog takes a copy
  // and sets that one callback to nullptr.
  EditorPalabras::Preguntas preguntas_;
  // Grows through the whole test, whichever editor is reporting; a test that loops over cases
  // clears it before each one.
  QStringList informes_;
  int preguntasGuardar_ = 0;
  // Holds a QMessageBox button value. A test sets it before closing a window with changes, as the
  // closing test does with Cancel and then Discard.
  int respuestaGuardar_ = 0;
  QString rutaElegida_;
  QStringList sugeridos_;  // what each save dialog proposed
  QStringList avisos_;     // each question before saving with warnings
  // Starts as "save anyway", so tests that are not about warnings can save a lesson that has some.
  bool guardarConAvisos_ = true;
  QStringList lanzado_;
};

// Writes `bytes` to `ruta`.
::testing::AssertionResult escribeFichero(const QString& ruta, const QByteArray& bytes) {
  // Returns an AssertionResult so that ASSERT_TRUE prints the path that failed. The file is opened
  // without text mode, so line ends and CP1252 bytes reach the disk exactly as given.
  QFile f(ruta);
  // A short write counts as a failure too; otherwise the test would go on with a truncated lesson.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    return ::testing::AssertionFailure() << "cannot write " << ruta.toStdString();
  return ::testing::AssertionSuccess();
}

QByteArray leeFichero(const QString& ruta) {
  // An unreadable file comes back empty. The callers compare with bytes that are not empty, so a
  // missing file fails the comparison.
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Calls `accion` on the first modal dialog of type T the editor opens.
template <class T>
void alAbrirse(std::function<void(T&)> accion) {
  // Arm this before the call that opens the dialog. A modal dialog holds its caller inside its own
  // event loop, and the timer goes on ticking in that loop, which is the one moment when the test
  // can reach the dialog.
  auto* reloj = new QTimer;
  reloj->setInterval(20);
  QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
    // A modal widget of another type does not match the cast and is left alone; the timer goes on
    // looking until one of type T is active.
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before accion runs, because accion may itself process events, and another tick
      // would call it a second time on the same dialog.
      reloj->stop();
      reloj->deleteLater();
      // The action has to close the dialog, by reject() or a key; until it does, the editor call
      // that opened it does not return.
      accion(*d);
    }
  });
  reloj->start();
}

// A folder nobody may write into, as /usr/share/telvio/lecciones is for a
// teacher: its permissions for a user, a read-only mount of it for root,
// whom permissions do not stop. Undone when it goes.
class CarpetaDeSoloLectura {
 public:
  explicit CarpetaDeSoloLectura(const QString& carpeta) : carpeta_(carpeta) {
    // Permissions are enough for an ordinary user. Root writes through them, so it takes the mount
    // branch below.
    if (geteuid() != 0) {
      // The files need their own change: a folder without write permission prevents creating and
      // deleting entries, but not writing into a file that already exists. The lesson must
      // therefore be on disk before this object is built.
      for (const QString& f : QDir(carpeta).entryList(QDir::Files))
        QFile::setPermissions(QDir(carpeta).filePath(f),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
      // The execute bits stay on the folder, since without them the files inside could not be
      // opened even for reading.
      lista_ = QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
      return;
    }
    // Binding the folder onto itself turns it into a mount of its own. The remount that follows
    // can then make this folder read-only and leave the rest of the file system writable.
    montada_ = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), carpeta, carpeta}) == 0;
    // Without the bind there is nothing of ours to remount, so && skips the second command and
    // lista_ stays false.
    lista_ = montada_ &&
             QProcess::execute(QStringLiteral("mount"),
                               {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), carpeta}) == 0;
  }
  ~CarpetaDeSoloLectura() {
    // Asks montada_ and not lista_: when the bind worked and the remount failed, the mount is
    // still there and has to be taken off.
    if (montada_)
      QProcess::execute(QStringLiteral("umount"), {carpeta_});
    else
      QFile::setPermissions(carpeta_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // To be asked right after construction; when false, the folder may still be writable and the
  // test is skipped instead of failing.
  bool lista() const { return lista_; }

 private:
  QString carpeta_;
  bool montada_ = false;
  bool lista_ = false;
};

constexpr int kPalabra = ModeloPalabras::kColPalabra;
constexpr int kDivision = ModeloPalabras::kColDivision;
// Categories count from 1 here, as in the table: 1 is LEXEMA, 2 PREFIJO, 5 DESINENCIA, 6 GÉNERO
// and 7 NÚMERO. The arrays respuestas and soluciones count from 0, so columna(6) matches
// soluciones[5].
constexpr int columna(int categoria) { return ModeloPalabras::kColPrimeraCategoria + categoria - 1; }

TEST_F(Ventana, EscribeAvisaDeshaceGuardaYVuelveAAbrir) {
  // One window lives through the whole test and each step starts from what the previous one left,
  // so moving a step changes what the later ones expect.
  EditorPalabras e(preguntas_);
  e.show();
  // Keys, focus and shortcuts need a window that is really on screen, hence the wait before the
  // first event.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.activateWindow();

  // The empty table: the first key typed starts the first word.
  EXPECT_EQ(e.modelo().rowCount(), 0);
  captura(e, "editor_vacio.png");
  e.tabla()->setFocus();
  // The D must do two things: add the row and stay in the cell as its first letter. The word is
  // completed below with "eshacer", so a swallowed key would show as a missing "d".
  QTest::keyClick(e.tabla(), Qt::Key_D);
  ASSERT_EQ(e.modelo().rowCount(), 1);
  auto* primera = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(e.modelo().index(0, kPalabra)));
  ASSERT_NE(primera, nullptr) << "typing into the empty table did not start the word";
  QTest::keyClicks(primera, QStringLiteral("eshacer"));
  QTest::keyClick(primera, Qt::Key_Return);
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("deshacer"));
  escribe(e, 0, columna(2), QStringLiteral("des-"));
  // Checked as typed: the cell is marked, explained in its tooltip and in the list.
  const QModelIndex prefijo = e.modelo().index(0, columna(2));
  // The same index is asked again after the undo. That is valid because no row is added or removed
  // between the two uses.
  EXPECT_TRUE(prefijo.data(Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush);
  EXPECT_TRUE(prefijo.data(Qt::ToolTipRole).toString().contains(QStringLiteral("termina con guion")));
  // Exactly one entry: the lexeme not yet filled in adds no problem of its own to this row.
  ASSERT_EQ(lista(e).size(), 1);
  EXPECT_TRUE(
      lista(e)[0].startsWith(QStringLiteral("Palabra 1 (deshacer), PREFIJO: «des-» termina con guion")))
      << lista(e)[0].toStdString();
  captura(e, "editor_aviso.png");

  // One Ctrl+Z undoes the whole typing of the cell; Ctrl+Y brings it back.
  e.tabla()->setFocus();
  // The word was typed as an edit of its own, so this undo must empty the prefix and leave
  // "deshacer" alone.
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(2)), QString());
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("deshacer"));
  EXPECT_FALSE(prefijo.data(Qt::ToolTipRole).isValid());
  QTest::keyClick(e.tabla(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(2)), QStringLiteral("des-"));
  // Undone once more, so that "des" is typed into a blank cell and no trace of the warned text
  // remains.
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);

  escribe(e, 0, columna(2), QStringLiteral("des"));
  escribe(e, 0, columna(1), QStringLiteral("hac"));
  escribe(e, 0, columna(5), QStringLiteral("er"));
  // The division follows the order of the parts in the word, not that of the columns: prefix "des"
  // (column 2) comes before lexeme "hac" (column 1), then the ending "er", and the empty
  // categories leave no hyphen.
  EXPECT_EQ(celda(e, 0, kDivision), QStringLiteral("des-hac-er"));
  EXPECT_EQ(e.modelo().problemas().size(), 0u);
  EXPECT_TRUE(e.isWindowModified());

  // A double click on a problem goes to its cell.
  e.anadePalabra();
  escribe(e, 1, kPalabra, QStringLiteral("niñas"));
  // "niñ, a" does not occur in "niñas", so the second row supplies a problem for the list to point
  // at.
  escribe(e, 1, columna(1), QStringLiteral("niñ, a"));
  ASSERT_GE(e.listaProblemas()->count(), 1);
  // Moves away from the faulty cell first; otherwise the check after the double click would pass
  // even if the click did nothing.
  e.tabla()->setCurrentIndex(e.modelo().index(0, 0));
  QListWidgetItem* item = e.listaProblemas()->item(0);
  const QRect r = e.listaProblemas()->visualItemRect(item);
  // A double click by hand begins with a plain click, which also selects the entry, so both are
  // sent to the same point.
  QTest::mouseClick(e.listaProblemas()->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(e.listaProblemas()->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(1, columna(1)));
  // Going to the cell includes opening it for typing. The Escape below closes it again without
  // changing the answer.
  auto* campo = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(e.tabla()->currentIndex()));
  ASSERT_NE(campo, nullptr) << "the cell is not being edited";
  QTest::keyClick(campo, Qt::Key_Escape);
  captura(e, "editor_problemas.png");
  // The current row is the second word, so this removes the faulty one and leaves a lesson with a
  // single word to save.
  e.quitaPalabra();

  // Chosen without an extension; the file is looked for as "leccion.txt" below, so the editor has
  // to add it.
  rutaElegida_ = carpeta_.filePath(QStringLiteral("leccion"));
  ASSERT_TRUE(e.guarda());
  EXPECT_FALSE(e.isWindowModified());
  QFile f(carpeta_.filePath(QStringLiteral("leccion.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file lists the answers in category order, LEXEMA before PREFIJO, although the division
  // reads the other way round. Empty categories get no line, and every line ends in CR LF.
  EXPECT_EQ(f.readAll(),
            QByteArray("deshacer\r\nLEXEMA: hac\r\nPREFIJO: des\r\nDESINENCIA: er\r\n*\r\nFLN\r\n"));

  EditorPalabras otro(preguntas_);
  ASSERT_TRUE(otro.abre(f.fileName()));
  // A second editor knows nothing of the first, so equal documents prove that the file alone
  // carries the whole lesson.
  EXPECT_EQ(otro.modelo().documento(), e.modelo().documento());
  EXPECT_TRUE(informes_.isEmpty()) << informes_.join(QLatin1Char('\n')).toStdString();

  // "Probar" starts the pupils' program on the saved file.
  e.prueba();
  // One program and one argument. The callback only noted them, so the checks are that the program
  // exists and can be run, and that the path is absolute, which does not depend on the folder it
  // is started from.
  ASSERT_EQ(lanzado_.size(), 2);
  EXPECT_TRUE(QFileInfo(lanzado_[0]).isExecutable()) << lanzado_[0].toStdString();
  EXPECT_EQ(lanzado_[1], QFileInfo(f).absoluteFilePath());
}

TEST_F(Ventana, CerrarConCambiosPreguntaYCancelarLaDejaAbierta) {
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  EXPECT_TRUE(e.close());  // nothing changed: no question
  EXPECT_EQ(preguntasGuardar_, 0);

  // Closing hid the window but the object is still alive, so it can be shown and used again.
  e.show();
  escribe(e, 0, kPalabra, QStringLiteral("casa"));
  respuestaGuardar_ = QMessageBox::Cancel;
  // close() returns false when the window refuses to go, which is what Cancel has to cause.
  EXPECT_FALSE(e.close());
  EXPECT_EQ(preguntasGuardar_, 1);
  respuestaGuardar_ = QMessageBox::Discard;
  EXPECT_TRUE(e.close());
}

TEST_F(Ventana, FicheroConClaveMalaSeAbreEnteroYLoCambiadoSeMarcaHastaGuardar) {
  const QString ruta = carpeta_.filePath(QStringLiteral("mala.txt"));
  const QByteArray original =
      "casa\nLEXEMA: cas\n*\nperro\nG\xC9NERO: o\nN\xDAMERO: s\nLexema: perr\nOjo: sin tilde\n*\nFLN\n";
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(e.abre(ruta));
  EXPECT_TRUE(informes_.isEmpty()) << informes_.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(e.modelo().rowCount(), 2);
  // The misspelt key "Lexema" was taken as LEXEMA: its answer sits in the first category instead
  // of being lost.
  EXPECT_EQ(celda(e, 1, columna(1)), QStringLiteral("perr"));
  EXPECT_EQ(celda(e, 1, columna(7)), QStringLiteral("s"));
  // The list says what was read otherwise, never "Ningún problema".
  const QStringList l = lista(e);
  EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("Ningún problema")));
  EXPECT_TRUE(
      l.join(QLatin1Char('\n'))
          .contains(QStringLiteral("Al abrir, línea 7, palabra 2 (perro), LEXEMA: la clave «Lexema»")))
      << l.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(
      l.join(QLatin1Char('\n')).contains(QStringLiteral("Al abrir, línea 8, palabra 2 (perro), notas")));
  // The same mark has to be reachable from the cell itself, not just from the list.
  EXPECT_TRUE(
      e.modelo().index(1, columna(1)).data(Qt::ToolTipRole).toString().contains(QStringLiteral("línea 7")));
  // The notes box shows the current word's notes, so the second word is selected before reading
  // it.
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Ojo: sin tilde"));
  captura(e, "editor_marcas.png");

  // The note with ':' keeps the file from being saved until the teacher mends it.
  rutaElegida_ = ruta;
  // The path is the one just opened, and it can be written; what stops the saving is the contents.
  EXPECT_FALSE(e.guarda());
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("Hay 1 problema que haría")))
      << informes_[0].toStdString();
  // Mended through the model, which has the same effect as retyping the note without its colon.
  e.modelo().ponNotas(1, {"Ojo sin tilde"});
  ASSERT_TRUE(e.guarda());
  // The marks describe how the old file was read. Once the file has been rewritten from the table
  // they no longer apply, so a successful save drops them.
  EXPECT_TRUE(e.modelo().marcas().empty());
  EXPECT_FALSE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("Al abrir")));
  FuenteDe fichero(ruta);
  const telvio::ResultadoLectura r = telvio::leePalabras(fichero.fuente);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.palabras.size(), 2u);
  // Read back with the program's own reader: "perr" now stands under a key that reader accepts,
  // and position 5 is GÉNERO, the sixth category.
  EXPECT_EQ(r.palabras[1].soluciones[0], "perr");
  EXPECT_EQ(r.palabras[1].soluciones[5], "o");
}

TEST_F(Ventana, GuardarDondeNoSePuedeLoDiceYNadaQuedaAMedias) {
  const QString ruta = carpeta_.filePath(QStringLiteral("leccion.txt"));
  EditorPalabras e(preguntas_);
  // The window is not shown here: the model is edited directly, so the test needs neither focus
  // nor keys.
  e.anadePalabra();
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("casa"), Qt::EditRole);
  rutaElegida_ = ruta;
  ASSERT_TRUE(e.guarda());
  // A second change after the good save, so that there is something unsaved for the failed attempt
  // to keep.
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("perro"), Qt::EditRole);
  // A folder that is a file: not even root can write there.
  rutaElegida_ = carpeta_.filePath(QStringLiteral("leccion.txt/otra.txt"));
  EXPECT_FALSE(e.guardaComo());
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("No se ha podido guardar «otra.txt»")))
      << informes_[0].toStdString();
  EXPECT_TRUE(e.isWindowModified());
  // The editor must not adopt a path it could not write, or the next plain save would go there.
  EXPECT_EQ(e.ruta(), ruta);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The first save's contents, "casa" and not "perro": the failed attempt did not touch the old
  // file.
  EXPECT_EQ(f.readAll(), QByteArray("casa\r\n*\r\nFLN\r\n"));
  // The folder lists the lesson and nothing beside it, so the attempt left no half-written file
  // there.
  EXPECT_EQ(QDir(carpeta_.path()).entryList(QDir::Files), QStringList{QStringLiteral("leccion.txt")});
}

TEST_F(Ventana, LasNotasDeCadaPalabraSeVenYNoSePierdenAlCambiarDeFila) {
  const QString ruta = carpeta_.filePath(QStringLiteral("notas.txt"));
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split after the F1 escape because a C++ hex escape takes as many hex digits
    // as follow, and the "a" of "as" is one.
    f.write(
        "ni\xF1"
        "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\n*\r\ncasa\r\nsin tilde\r\n*\r\nFLN\r\n");
  }
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(e.abre(ruta));
  // A copy, not a reference: the model changes below, and this is what it is compared with at the
  // end.
  const telvio::Documento leido = e.modelo().documento();
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Sustantivo femenino plural"));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("sin tilde"));
  e.tabla()->setCurrentIndex(e.modelo().index(0, columna(1)));
  e.bajaPalabra();
  // Takes back the move, so both words and their notes are in their first order when the file is
  // opened again.
  e.modelo().pila().undo();
  ASSERT_TRUE(e.abre(ruta));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  // Notes written to the wrong word while the current row changed would show up here as a
  // different document.
  EXPECT_EQ(e.modelo().documento(), leido);
  EXPECT_FALSE(e.isWindowModified());
}

TEST_F(Ventana, FilasHastaCatorceMoverYNotasSeDeshacen) {
  EditorPalabras e(preguntas_);
  for (int i = 0; i < telvio::kMaxPalabras; ++i) e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);
  // One past the limit: the call is accepted but adds no row.
  e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);

  // Index 0 of the undo stack is its beginning, so this single call undoes all the added words.
  e.modelo().pila().setIndex(0);
  EXPECT_EQ(e.modelo().rowCount(), 0);
  e.anadePalabra();
  e.anadePalabra();
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("uno"), Qt::EditRole);
  e.modelo().setData(e.modelo().index(1, kPalabra), QStringLiteral("dos"), Qt::EditRole);
  // A pasted line break or Ctrl-Z would break the file's lines.
  e.modelo().setData(e.modelo().index(1, columna(1)), QStringLiteral("d\r\no\x1As"), Qt::EditRole);
  // Each unwanted character becomes one space: CR and LF give the two after "d", and Ctrl-Z the
  // one before "s".
  EXPECT_EQ(celda(e, 1, columna(1)), QStringLiteral("d  o s"));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  e.subePalabra();
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("dos"));
  // The selection travels with the moved word, so pressing "up" again would move the same word.
  EXPECT_EQ(e.tabla()->currentIndex().row(), 0);
  e.modelo().ponNotas(0, {"nota"});
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("nota"));
  // The undos come off in reverse order: first the notes, then the move, after which "uno" is back
  // in the first row. The box has to follow the model on the way.
  e.modelo().pila().undo();
  EXPECT_EQ(e.notas()->toPlainText(), QString());
  e.modelo().pila().undo();
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("uno"));
}

// The notes box takes only what a note line can hold, and says why beside it.
TEST_F(Ventana, LasNotasRechazanAlEscribirLoQueElFicheroNoPuedeLlevar) {
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  escribe(e, 0, kPalabra, QStringLiteral("panaderías"));
  e.notas()->setFocus();
  teclea(e.notas(), QStringLiteral("Dos sufijos: -ader- y -ía"));
  // The colon alone is missing; the letters typed after it went in at the right place.
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Dos sufijos -ader- y -ía"));
  // isVisibleTo asks whether the label would show inside this window, whatever the state of the
  // window itself.
  EXPECT_TRUE(e.motivoNotas()->isVisibleTo(&e));
  EXPECT_TRUE(e.motivoNotas()->text().contains(QStringLiteral("una nota no puede llevar «:»")))
      << e.motivoNotas()->text().toStdString();
  captura(e, "editor_notas.png");
  QTest::keyClicks(e.notas(), QStringLiteral(" *x"));
  // The reason changes to the latest refused character, and the accepted "x" after it does not
  // remove it.
  EXPECT_TRUE(e.motivoNotas()->text().contains(QStringLiteral("«*»")));
  e.tabla()->setFocus();
  // A list of notes, one per line of the box; here a single line that has neither the colon nor
  // the asterisk.
  EXPECT_EQ(e.modelo().documento().filas[0].notas, std::vector<std::string>{"Dos sufijos -ader- y -ía x"});
  // Another word: the reason goes.
  escribe(e, 1, kPalabra, QStringLiteral("casa"));
  EXPECT_FALSE(e.motivoNotas()->isVisibleTo(&e));
}

// Keys as in a spreadsheet, and the help a first-time teacher looks for.
TEST_F(Ventana, TeclasComoEnUnaHojaDeCalculoYAyuda) {
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  escribe(e, 0, kPalabra, QStringLiteral("niñas"));
  escribe(e, 0, columna(1), QStringLiteral("niñ"));
  // Enter after typing ends the cell and goes down: there is no row below, so it stays.
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(0, columna(1)));
  // A cell that is being typed has an editor widget, so a null one shows that Enter finished it.
  EXPECT_EQ(e.tabla()->indexWidget(e.tabla()->currentIndex()), nullptr) << "the cell is still being typed";

  // Tab on the last cell of the last row adds a word and goes to it.
  const QModelIndex ultima = e.modelo().index(0, columna(7));
  e.tabla()->setCurrentIndex(ultima);
  e.tabla()->edit(ultima);
  auto* campo = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(ultima));
  ASSERT_NE(campo, nullptr);
  QTest::keyClicks(campo, QStringLiteral("s"));
  // Tab has to do three things here: store the "s", add the row and open its first cell.
  QTest::keyClick(campo, Qt::Key_Tab);
  ASSERT_EQ(e.modelo().rowCount(), 2);
  EXPECT_EQ(celda(e, 0, columna(7)), QStringLiteral("s"));
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(1, kPalabra));
  // A blank row is a problem, not something dropped on saving.
  QTest::keyClick(e.tabla()->indexWidget(e.tabla()->currentIndex()), Qt::Key_Escape);
  EXPECT_TRUE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("Palabra 2, palabra: fila vacía")))
      << lista(e).join(QLatin1Char('\n')).toStdString();
  rutaElegida_ = carpeta_.filePath(QStringLiteral("teclas.txt"));
  EXPECT_FALSE(e.guarda());
  // The refusal comes before anything is written: not even an empty file may appear.
  EXPECT_FALSE(QFile::exists(rutaElegida_));
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("Hay 1 problema que haría")));
  // Row 1 already exists, so the helper fills the blank one instead of adding a third.
  escribe(e, 1, kPalabra, QStringLiteral("casa"));
  EXPECT_TRUE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("«casa» no tiene ninguna respuesta")));

  // Enter without typing goes down too.
  e.tabla()->setFocus();
  e.tabla()->setCurrentIndex(e.modelo().index(0, kPalabra));
  QTest::keyClick(e.tabla(), Qt::Key_Return);
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(1, kPalabra));

  // Delete empties the selected cells, in one undoable step.
  e.tabla()->setCurrentIndex(e.modelo().index(0, columna(1)));
  // Select without clearing adds a second, separate cell. The columns between the two are not part
  // of the selection.
  e.tabla()->selectionModel()->select(e.modelo().index(0, columna(7)), QItemSelectionModel::Select);
  QTest::keyClick(e.tabla(), Qt::Key_Delete);
  EXPECT_EQ(celda(e, 0, columna(1)), QString());
  EXPECT_EQ(celda(e, 0, columna(7)), QString());
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("niñas"));
  // One undo must bring both answers back; if each cell were emptied by its own command, one of
  // them would still be blank.
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(1)), QStringLiteral("niñ"));
  EXPECT_EQ(celda(e, 0, columna(7)), QStringLiteral("s"));

  // Typing into the division is never lost without a word.
  e.tabla()->setCurrentIndex(e.modelo().index(0, kDivision));
  QTest::keyClick(e.tabla(), Qt::Key_X);
  EXPECT_TRUE(e.statusBar()->currentMessage().contains(QStringLiteral("La división no se escribe")))
      << e.statusBar()->currentMessage().toStdString();
  // The message alone is not enough: the model must also say that the cell takes no editing.
  EXPECT_FALSE(e.modelo().flags(e.modelo().index(0, kDivision)) & Qt::ItemIsEditable);
  EXPECT_TRUE(e.modelo()
                  .index(0, kDivision)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .contains(QStringLiteral("no se escribe")));

  // Every column header explains itself with an example.
  for (int c = 0; c < ModeloPalabras::kColumnas; ++c)
    EXPECT_TRUE(
        e.modelo().headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().contains(QStringLiteral("«")))
        << c;
}

// Whatever is typed or pasted, what the editor saves is what the program reads
// and what the checker finds no error in.
TEST_F(Ventana, LoQueGuardaLoLeeElProgramaTalComoSeVe) {
  // One row as a teacher would fill it in. Answers left out of the braces stay as empty strings.
  struct Fila {
    QString palabra;
    std::array<QString, telvio::kNumCategorias> respuestas;
    QString notas;  // typed into the notes box
  };
  struct Caso {
    const char* nombre;
    std::vector<Fila> filas;
  };
  const QString largo = QString(75, QLatin1Char('x'));
  // NotasHostiles puts the file's own marks into the notes: a separator, the end mark, a key and a
  // Ctrl-Z. CeldasHostiles does the same in words and answers, and adds a line break, a very long
  // answer, outer spaces and an arrow that CP1252 lacks. CatorcePalabras is filled in below.
  const Caso casos[] = {
      {"NotasHostiles",
       {{QStringLiteral("panaderías"),
         {QStringLiteral("pan"), {}, {}, QStringLiteral("ader-ía"), {}, {}, QStringLiteral("s")},
         QStringLiteral("Dos sufijos: -ader- y -ía\n*\nFLN\nLEXEMA: pan\n\x1A fin")}}},
      {"CeldasHostiles",
       {{QStringLiteral("  casa  "),
         {QStringLiteral("cas*"), QStringLiteral("LEXEMA"), QStringLiteral("a:b"), largo,
          QStringLiteral("d\r\no"), QStringLiteral("a→"), QStringLiteral(" s ")},
         {}},
        {QStringLiteral("pFLNa"), {QStringLiteral("p")}, {}},
        {QStringLiteral("fln"), {QStringLiteral("SUFIJO:LEXEMA")}, {}}}},
      {"CatorcePalabras", {}},
  };
  // Copied into a vector because the table is const. CatorcePalabras must remain the last case, as
  // the loop below fills whichever one is at the back.
  std::vector<Caso> todos(std::begin(casos), std::end(casos));
  for (int i = 0; i < telvio::kMaxPalabras; ++i)
    todos.back().filas.push_back({QStringLiteral("palabra%1").arg(i), {QStringLiteral("palabr")}, {}});

  for (const Caso& c : todos) {
    SCOPED_TRACE(c.nombre);
    EditorPalabras e(preguntas_);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    for (std::size_t f = 0; f < c.filas.size(); ++f) {
      const int fila = static_cast<int>(f);
      // The previous row is made current so that the new one is expected at index fila, which the
      // following lines write to.
      e.tabla()->setCurrentIndex(e.modelo().index(fila > 0 ? fila - 1 : 0, 0));
      e.anadePalabra();
      // setData skips the key-by-key filter of the cell editor, so it is the model that has to
      // clean what it is given.
      e.modelo().setData(e.modelo().index(fila, kPalabra), c.filas[f].palabra, Qt::EditRole);
      for (int k = 1; k <= telvio::kNumCategorias; ++k)
        e.modelo().setData(e.modelo().index(fila, columna(k)), c.filas[f].respuestas[k - 1], Qt::EditRole);
      if (!c.filas[f].notas.isEmpty()) {
        // The notes box belongs to the current word, so its row is selected before anything is
        // inserted.
        e.tabla()->setCurrentIndex(e.modelo().index(fila, kPalabra));
        e.notas()->setFocus();
        // Inserted in one go, as a paste arrives, including its line breaks.
        e.notas()->insertPlainText(c.filas[f].notas);
        e.tabla()->setFocus();
      }
    }
    rutaElegida_ = carpeta_.filePath(QString::fromLatin1(c.nombre) + QStringLiteral(".txt"));
    ASSERT_TRUE(e.guarda()) << informes_.join(QLatin1Char('\n')).toStdString();

    // The program reads the words and answers the table shows.
    FuenteDe fichero(rutaElegida_);
    const telvio::ResultadoLectura r = telvio::leePalabras(fichero.fuente);
    ASSERT_FALSE(r.error);
    // Taken after saving and compared with the file: the model may have cleaned the input, so the
    // expected text is what it holds now and not what the case gave it.
    const telvio::Documento& d = e.modelo().documento();
    ASSERT_EQ(r.palabras.size(), d.filas.size());
    for (std::size_t f = 0; f < d.filas.size(); ++f) {
      // The reader returns CP1252 and the table holds UTF-8, so one side is converted first. Outer
      // spaces do not count as a difference.
      EXPECT_EQ(telvio::cp1252AUtf8(r.palabras[f].palabra),
                QString::fromStdString(d.filas[f].palabra).trimmed().toStdString());
      for (int k = 0; k < telvio::kNumCategorias; ++k)
        EXPECT_EQ(telvio::cp1252AUtf8(r.palabras[f].soluciones[k]),
                  QString::fromStdString(d.filas[f].respuestas[k]).trimmed().toStdString())
            << "palabra " << f + 1 << ", categoría " << k + 1;
    }
    // Opened again, nothing is marked; the checker finds no error.
    const telvio::Apertura otra = telvio::abreDocumento(fichero.bytes);
    // One failure for each mark, with its message, so a broken case says at once which line was
    // read differently.
    for (const telvio::Marca& m : otra.marcas) ADD_FAILURE() << "marca: " << m.mensaje;
    // Findings of a lower level are allowed: the strange words can still deserve a warning.
    for (const telvio::Hallazgo& h : otra.hallazgos) EXPECT_NE(h.nivel, telvio::Nivel::Error) << h.mensaje;
  }
}

// A prepared lesson cannot be changed where it is installed: Ctrl+S says why
// and saves a copy under the same name, proposed in the documents folder.
TEST_F(Ventana, UnaLeccionQueNoSePuedeEscribirSeGuardaComoCopiaEnDocumentos) {
  const QString carpeta = carpeta_.filePath(QStringLiteral("lecciones"));
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QString ruta = QDir(carpeta).filePath(QStringLiteral("01-plurales.txt"));
  const QByteArray original = "casas\r\nLEXEMA: cas\r\n*\r\nFLN\r\n";
  ASSERT_TRUE(escribeFichero(ruta, original));
  // Built after the file is written, since nothing could be added to the folder later. As a local
  // it is destroyed before the fixture removes its temporary folder, which would otherwise still
  // be locked.
  CarpetaDeSoloLectura soloLectura(carpeta);
  if (!soloLectura.lista()) GTEST_SKIP() << "this machine cannot make a folder read-only for this user";
  // Checks the ground the test stands on: had the lock not taken effect, the rest would prove
  // nothing.
  ASSERT_FALSE(EditorPalabras::sePuedeEscribir(ruta));
  // A file that does not exist yet counts as writable when its folder is.
  EXPECT_TRUE(EditorPalabras::sePuedeEscribir(carpeta_.filePath(QStringLiteral("otra.txt"))));

  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  ASSERT_TRUE(e.abre(ruta));
  escribe(e, 0, columna(7), QStringLiteral("s"));
  // The dialog's answer is a folder of the test's own, so the copy does not land in the real
  // documents folder, which is checked just as a suggestion.
  rutaElegida_ = carpeta_.filePath(QStringLiteral("copia/01-plurales.txt"));
  ASSERT_TRUE(QDir().mkpath(carpeta_.filePath(QStringLiteral("copia"))));
  e.activateWindow();
  e.tabla()->setFocus();
  // Goes through the real shortcut, so the window has to be active and the focus inside it.
  QTest::keyClick(e.tabla(), Qt::Key_S, Qt::ControlModifier);

  ASSERT_EQ(informes_.size(), 1) << informes_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(informes_[0].startsWith(QStringLiteral("Guardar como…: «01-plurales.txt» es de solo lectura")))
      << informes_[0].toStdString();
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("carpeta de documentos, con el mismo nombre")));
  ASSERT_EQ(sugeridos_.size(), 1);
  QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A machine may have no documents folder; the suggestion is then expected in the home folder.
  if (!QDir(documentos).exists()) documentos = QDir::homePath();
  EXPECT_EQ(sugeridos_[0], QDir(documentos).filePath(QStringLiteral("01-plurales.txt")));
  // After the copy the editor works on the copy, not on the installed lesson.
  EXPECT_EQ(e.ruta(), rutaElegida_);
  EXPECT_FALSE(e.isWindowModified());
  // The new answer gets its own line after LEXEMA, with its key in CP1252, where DA is Ú.
  EXPECT_EQ(leeFichero(rutaElegida_), QByteArray("casas\r\nLEXEMA: cas\r\nN\xDAMERO: s\r\n*\r\nFLN\r\n"));
  EXPECT_EQ(leeFichero(ruta), original);
  // The copy is the teacher's: the next Ctrl+S writes it without a question.
  e.modelo().setData(e.modelo().index(0, columna(7)), QString(), Qt::EditRole);
  ASSERT_TRUE(e.guarda());
  // Still the one suggestion from before: the second save asked for no path.
  EXPECT_EQ(sugeridos_.size(), 1);
  // Emptying NÚMERO removes its line, so the copy again has the very bytes the lesson started
  // with.
  EXPECT_EQ(leeFichero(rutaElegida_), original);
}

// The editor's Open dialog has the prepared lessons among its places, as the pupils' has.
TEST_F(Ventana, AbrirOfreceLaCarpetaDeLasLecciones) {
  const QString lecciones = telvio::carpetaLecciones();
  ASSERT_FALSE(lecciones.isEmpty());
  EditorPalabras::Preguntas p = preguntas_;
  // Without this callback the editor opens its own file dialog, the one whose places are being
  // checked.
  p.pideRuta = nullptr;
  EditorPalabras e(p);
  e.show();
  QList<QUrl> lugares;
  bool abierto = false;
  // Armed before abreFichero, which returns only when the dialog closes. The lambda fills the two
  // locals during that call.
  alAbrirse<QFileDialog>([&](QFileDialog& d) {
    abierto = true;
    lugares = d.sidebarUrls();
    d.reject();
  });
  e.abreFichero();
  // If no dialog had opened, the list would be empty for another reason; this tells the two cases
  // apart.
  ASSERT_TRUE(abierto);
  // Counted, not merely looked for, so a folder listed twice fails as well.
  EXPECT_EQ(lugares.count(QUrl::fromLocalFile(lecciones)), 1);
}

// Warnings do not stop the saving, but the teacher sees them first.
TEST_F(Ventana, GuardarConAvisosPreguntaAntesYVolverNoGuarda) {
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  escribe(e, 0, kPalabra, QStringLiteral("árboles"));
  // "arbol" without its accent is not part of "árboles". That gives a warning and not an error,
  // which is what this test needs.
  escribe(e, 0, columna(1), QStringLiteral("arbol"));
  escribe(e, 0, columna(7), QStringLiteral("es"));
  rutaElegida_ = carpeta_.filePath(QStringLiteral("avisos.txt"));
  guardarConAvisos_ = false;
  EXPECT_FALSE(e.guarda());
  // Declining leaves nothing on disk and, as checked below, the changes still unsaved.
  EXPECT_FALSE(QFile::exists(rutaElegida_));
  ASSERT_EQ(avisos_.size(), 1);
  EXPECT_TRUE(avisos_[0].startsWith(QStringLiteral("Hay 1 aviso (en amarillo en la tabla)")))
      << avisos_[0].toStdString();
  EXPECT_TRUE(avisos_[0].contains(
      QStringLiteral("Palabra 1 (árboles), LEXEMA: «arbol» no aparece tal cual en «árboles»: el alumno que "
                     "escriba «árbol» tendrá un fallo")))
      << avisos_[0].toStdString();
  EXPECT_TRUE(e.isWindowModified());
  guardarConAvisos_ = true;
  EXPECT_TRUE(e.guarda());
  // The second attempt asked again: an earlier refusal is not remembered as an answer.
  EXPECT_EQ(avisos_.size(), 2);
  EXPECT_TRUE(QFile::exists(rutaElegida_));

  // The real question: its two buttons, the list in view, "Volver" on Escape.
  EditorPalabras::Preguntas p = preguntas_;
  // Removing the callback brings up the editor's own message box.
  p.guardarConAvisos = nullptr;
  EditorPalabras real(p);
  real.show();
  escribe(real, 0, kPalabra, QStringLiteral("árboles"));
  escribe(real, 0, columna(1), QStringLiteral("arbol"));
  QStringList botones;
  QString lista;
  // The box is read while it is open, because its texts and buttons are gone once guarda returns.
  alAbrirse<QMessageBox>([&](QMessageBox& caja) {
    for (QAbstractButton* b : caja.buttons()) botones << b->text();
    lista = caja.informativeText();
    captura(caja, "editor_guardar_con_avisos.png");
    // Escape has to mean "Volver", the choice that saves nothing.
    QTest::keyClick(&caja, Qt::Key_Escape);
  });
  rutaElegida_ = carpeta_.filePath(QStringLiteral("real.txt"));
  EXPECT_FALSE(real.guarda());
  EXPECT_FALSE(QFile::exists(rutaElegida_));
  // The order of the buttons depends on the desktop's style, so they are sorted before comparing.
  botones.sort();
  EXPECT_EQ(botones, (QStringList{QStringLiteral("Guardar de todos modos"), QStringLiteral("Volver")}));
  EXPECT_TRUE(lista.contains(QStringLiteral("LEXEMA: «arbol»"))) << lista.toStdString();
  real.modelo().pila().setClean();
}

// A file whose end the editor did not load (text after FLN) or that has more
// words than the program reads: Ctrl+S never writes over it and loses them.
TEST_F(Ventana, CtrlSNoPierdeLasLineasQueNoSeLeyeron) {
  struct Caso {
    const char* nombre;
    QByteArray bytes;
    bool otroNombre;    // saved under another name, the original kept whole
    const char* aviso;  // in the banner above the table, or in the refusal
  };
  // Holds kMaxPalabras + 2 words, that is 16 with the limit of 14. Words 15 and 16 count as one
  // problem each, hence "Hay 2 problemas" in the case below.
  QByteArray quince;
  for (int i = 1; i <= telvio::kMaxPalabras + 2; ++i)
    quince += "palabra" + QByteArray::number(i) + "\r\nLEXEMA: palabr\r\n*\r\n";
  quince += "FLN\r\n";
  // In the second case the literal is split after the 1A escape, because the "f" of "fin" is a hex
  // digit and would be taken into it.
  const Caso casos[] = {
      {"TextoTrasFln", "casas\r\nLEXEMA: cas\r\n*\r\nFLN\r\nperros\r\nLEXEMA: perr\r\n*\r\n", true,
       "tras la marca de fin «FLN»"},
      {"NotaTrasFlnYCtrlZ",
       "casas\r\nLEXEMA: cas\r\n*\r\nFLN\r\nrepasar el jueves\r\n\x1A"
       "fin\r\n",
       true, "tras la marca de fin «FLN»"},
      {"PalabrasTrasLaDecimocuarta", quince, false, "Hay 2 problemas que harían"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The fixture is shared by all the cases, so what an earlier one reported must not satisfy a
    // later one.
    informes_.clear();
    sugeridos_.clear();
    const QString ruta = carpeta_.filePath(QString::fromLatin1(c.nombre) + QStringLiteral(".txt"));
    ASSERT_TRUE(escribeFichero(ruta, c.bytes));
    EditorPalabras e(preguntas_);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    ASSERT_TRUE(e.abre(ruta));
    escribe(e, 0, columna(7), QStringLiteral("s"));
    // Ends in "-copia" while the editor should propose "-editado", so the suggestion and the path
    // really chosen can be told apart below.
    rutaElegida_ = carpeta_.filePath(QString::fromLatin1(c.nombre) + QStringLiteral("-copia.txt"));
    e.activateWindow();
    e.tabla()->setFocus();
    QTest::keyClick(e.tabla(), Qt::Key_S, Qt::ControlModifier);
    // Holds for both kinds of case, whether the lesson went to another name or was not saved at
    // all.
    EXPECT_EQ(leeFichero(ruta), c.bytes) << "Ctrl+S wrote over the file";
    const QString dicho = informes_.join(QLatin1Char('\n'));
    EXPECT_TRUE(dicho.contains(QString::fromUtf8(c.aviso))) << dicho.toStdString();
    if (c.otroNombre) {
      ASSERT_EQ(sugeridos_.size(), 1);
      EXPECT_EQ(sugeridos_[0],
                carpeta_.filePath(QString::fromLatin1(c.nombre) + QStringLiteral("-editado.txt")));
      EXPECT_TRUE(QFile::exists(rutaElegida_));
      EXPECT_EQ(e.ruta(), rutaElegida_);
    } else {
      // Too many words are refused before any path is asked for, so there is neither a suggestion
      // nor a file.
      EXPECT_TRUE(sugeridos_.isEmpty());
      EXPECT_FALSE(QFile::exists(rutaElegida_));
      EXPECT_TRUE(e.isWindowModified());
      e.modelo().pila().setClean();
    }
  }
}

// Texts a teacher reads: the tooltips, the word count, the number of a word past the 14th.
TEST_F(Ventana, LosTextosDicenLoQueHaceElEditor) {
  EditorPalabras e(preguntas_);
  ModeloPalabras& m = e.modelo();
  // The division's example is the one the editor computes for its answers.
  telvio::FilaPalabra ejemplo{"jovencitas", {"joven", "", "c", "it", "", "a", "s"}, {}};
  const QString calculada = QString::fromStdString(telvio::division(ejemplo));
  EXPECT_EQ(calculada, QStringLiteral("joven-c-it-a-s"));
  const QString ayuda = m.headerData(kDivision, Qt::Horizontal, Qt::ToolTipRole).toString();
  // The tooltip is compared with the computed value, so a change in how words are divided shows up
  // here if the help text is not updated too.
  EXPECT_TRUE(ayuda.contains(QStringLiteral("«") + calculada + QStringLiteral("»")));
  // …and names the answers it is computed from.
  EXPECT_TRUE(ayuda.contains(QStringLiteral(
      "jovencitas con LEXEMA «joven», INFIJO «c», SUFIJO «it», GÉNERO «a» y NÚMERO «s»")))
      << ayuda.toStdString();
  // Every word has a lexeme; the ending is feminine and only verbs have one.
  const QString lexema = m.headerData(columna(1), Qt::Horizontal, Qt::ToolTipRole).toString();
  EXPECT_FALSE(lexema.contains(QStringLiteral("Déjela vacía"))) << lexema.toStdString();
  const QString desinencia = m.headerData(columna(5), Qt::Horizontal, Qt::ToolTipRole).toString();
  EXPECT_FALSE(desinencia.contains(QStringLiteral("ninguno"))) << desinencia.toStdString();

  QByteArray dieciseis;
  const char* const palabras[] = {"casas", "perros", "gatos", "mesas",  "sillas", "libros",
                                  "lunas", "soles",  "mares", "ríos",   "peces",  "flores",
                                  "nubes", "panes",  "voces", "ratones"};
  for (const char* p : palabras)
    dieciseis += telvio::utf8ACp1252(p).c_str() + QByteArray("\r\nLEXEMA: ") + QByteArray(p, 3) + "\r\n*\r\n";
  dieciseis += "FLN\r\n";
  const QString ruta = carpeta_.filePath(QStringLiteral("dieciseis.txt"));
  ASSERT_TRUE(escribeFichero(ruta, dieciseis));
  ASSERT_TRUE(e.abre(ruta));
  // Opening loads the words past the limit, unlike anadePalabra, which stops at 14. That way the
  // teacher can see them and decide which to remove.
  ASSERT_EQ(m.rowCount(), 16);
  EXPECT_EQ(e.cuentaPalabras()->text(), QStringLiteral("16 palabras: el programa lee solo las 14 primeras"));
  const QString todas = lista(e).join(QLatin1Char('\n'));
  EXPECT_TRUE(todas.contains(QStringLiteral("Palabra 15 (voces), palabra: «voces» sería la palabra 15:")))
      << todas.toStdString();
  EXPECT_TRUE(todas.contains(QStringLiteral("Palabra 16 (ratones), palabra: «ratones» sería la palabra 16:")))
      << todas.toStdString();
  // Starts from the last row, index 15. Two removals bring 16 words down to 14, and the count goes
  // back to its ordinary wording.
  e.tabla()->setCurrentIndex(m.index(15, kPalabra));
  e.quitaPalabra();
  e.quitaPalabra();
  EXPECT_EQ(e.cuentaPalabras()->text(), QStringLiteral("14 de 14 palabras"));
  m.pila().setClean();
}

// The cells, the headers and the rules' messages are UTF-8 and show as
// written: "ñ" and "É" reach the window whole, also in what the opening marks.
TEST_F(Ventana, LasLetrasConTildeSeVenComoSeEscriben) {
  EditorPalabras e(preguntas_);
  ModeloPalabras& m = e.modelo();
  const QString ruta = carpeta_.filePath(QStringLiteral("tildes.txt"));
  // The literal is UTF-8 and the file must be CP1252, so it is converted first. The two GÉNERO
  // lines are there on purpose: the second answer replaces the first, which leaves a mark to read.
  ASSERT_TRUE(escribeFichero(
      ruta,
      QByteArray(
          telvio::utf8ACp1252("niñas\r\nLEXEMA: niñ\r\nGÉNERO: o\r\nGÉNERO: a\r\n*\r\nFLN\r\n").c_str())));
  ASSERT_TRUE(e.abre(ruta));
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("niñas"));
  EXPECT_EQ(celda(e, 0, columna(1)), QStringLiteral("niñ"));
  EXPECT_EQ(m.headerData(columna(6), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("GÉNERO"));
  const QString marca = m.index(0, columna(6)).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(marca.contains(QStringLiteral("segunda respuesta de GÉNERO para la palabra 1: «a» sustituye")))
      << marca.toStdString();
}

// The problem list follows the notes as they are typed, and a refusal's
// reason leaves the status bar once the text typed on is taken whole.
TEST_F(Ventana, LaListaSigueALasNotasYElRechazoSeVaDeLaBarra) {
  const QString ruta = carpeta_.filePath(QStringLiteral("nota.txt"));
  ASSERT_TRUE(escribeFichero(ruta, "perro\r\nLEXEMA: perr\r\nOjo: sin tilde\r\n*\r\nFLN\r\n"));
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.activateWindow();
  ASSERT_TRUE(e.abre(ruta));
  ASSERT_TRUE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("la nota «Ojo: sin tilde»")));
  e.notas()->setFocus();
  QTextCursor cursor = e.notas()->textCursor();
  // Position 4 is just past the colon, so Backspace removes exactly that character. textCursor()
  // returns a copy, which takes effect once it is set back.
  cursor.setPosition(4);  // after "Ojo:"
  e.notas()->setTextCursor(cursor);
  QTest::keyClick(e.notas(), Qt::Key_Backspace);
  ASSERT_TRUE(e.notas()->hasFocus());
  // The focus is still in the box, so the model was updated by the typing itself and not by
  // leaving it.
  EXPECT_EQ(e.modelo().documento().filas[0].notas, std::vector<std::string>{"Ojo sin tilde"});
  EXPECT_FALSE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("la nota")))
      << lista(e).join(QLatin1Char('\n')).toStdString();
  // Typed on in the box: still one step to undo, and the cursor stays where it is.
  QTest::keyClicks(e.notas(), QStringLiteral("!"));
  // The "!" lands where the colon was. Had the box been refilled from the model, the cursor would
  // have moved and the text would read differently.
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Ojo! sin tilde"));
  // Backspace and "!" come back together in one undo, which restores the note as it was in the
  // file.
  e.modelo().pila().undo();
  EXPECT_EQ(e.modelo().documento().filas[0].notas, std::vector<std::string>{"Ojo: sin tilde"});

  // A ':' typed into an answer is refused and said; typing on clears it.
  const QModelIndex i = e.modelo().index(0, columna(7));
  e.tabla()->setFocus();
  e.tabla()->setCurrentIndex(i);
  e.tabla()->edit(i);
  auto* campo = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(i));
  ASSERT_NE(campo, nullptr);
  QTest::keyClicks(campo, QStringLiteral("s:"));
  EXPECT_TRUE(e.statusBar()->currentMessage().startsWith(
      QStringLiteral("No se ha escrito: una respuesta no puede llevar «:»")))
      << e.statusBar()->currentMessage().toStdString();
  QTest::keyClicks(campo, QStringLiteral("x"));
  // Both accepted letters are there and the colon is not, so the refusal did not disturb the rest
  // of the answer.
  EXPECT_EQ(campo->text(), QStringLiteral("sx"));
  EXPECT_EQ(e.statusBar()->currentMessage(), QString());
  // The word count is not a message that goes.
  EXPECT_EQ(e.cuentaPalabras()->text(), QStringLiteral("1 de 14 palabras"));
  QTest::keyClick(campo, Qt::Key_Escape);
  e.modelo().pila().setClean();
}

// F1 opens a page without a fragment, which a desktop's opener cannot drop,
// and the page goes on to the teacher's part of the guide.
TEST_F(Ventana, LaAyudaLlegaALaParteDelProfesoradoSinFragmento) {
  QUrl abierta;
  EditorPalabras::Preguntas p = preguntas_;
  // Keeps the address instead of opening it; true tells the editor that it was opened.
  p.abreDireccion = [&abierta](const QUrl& u) {
    abierta = u;
    return true;
  };
  EditorPalabras e(p);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.activateWindow();
  e.tabla()->setFocus();
  QTest::keyClick(e.tabla(), Qt::Key_F1);
  ASSERT_TRUE(abierta.isLocalFile()) << abierta.toString().toStdString();
  EXPECT_FALSE(abierta.hasFragment());
  EXPECT_EQ(abierta.toLocalFile(), EditorPalabras::guiaProfesorado());
  EXPECT_EQ(QFileInfo(abierta.toLocalFile()).fileName(), QStringLiteral("guia-profesorado.html"));

  // Chromium, as the desktop opens it: the page lands on the guide, at its teacher's part.
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  ASSERT_FALSE(chromium.isEmpty()) << "Debian's chromium is needed (scripts/setup installs it)";
  // A profile of its own, so the run neither reads nor changes the settings of whoever starts the
  // tests.
  QTemporaryDir perfil;
  QProcess navegador;
  // Prints the page's elements once loading is over. The virtual time gives the first page the
  // chance to go on to the guide before that.
  navegador.start(
      chromium,
      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
       QStringLiteral("--user-data-dir=") + perfil.path(), QStringLiteral("--virtual-time-budget=5000"),
       QStringLiteral("--dump-dom"), abierta.toString()});
  ASSERT_TRUE(navegador.waitForFinished(60000));
  const QByteArray dom = navegador.readAllStandardOutput();
  // The heading belongs to the guide, so finding it shows that the browser left the first page.
  EXPECT_TRUE(dom.contains("<h2 id=\"editor\">")) << "the page did not go on to the guide:\n"
                                                  << dom.toStdString();
  // It goes to the teacher's part of the guide beside it.
  const QByteArray pagina = leeFichero(abierta.toLocalFile());
  // The printed elements do not say where the page was scrolled to, so the target within the guide
  // is checked in the file's text.
  EXPECT_TRUE(pagina.contains("url=guia.html#editor\"")) << pagina.toStdString();
  EXPECT_TRUE(leeFichero(QFileInfo(abierta.toLocalFile()).dir().filePath(QStringLiteral("guia.html")))
                  .contains("id=\"editor\""));
}

// At 1024 pixels wide every column of the table and every toolbar button show.
TEST_F(Ventana, A1024PixelesSeVenTodasLasColumnasYLaAyuda) {
  EditorPalabras e(preguntas_);
  e.resize(1024, 640);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  escribe(e, 0, kPalabra, QStringLiteral("panaderías"));
  // Lets pending layout events run, so that the widths measured below are the final ones.
  QCoreApplication::processEvents();
  captura(e, "editor_1024.png");
  // A minimum size larger than the request would widen the window and make the measurements
  // meaningless.
  EXPECT_EQ(e.width(), 1024);
  QHeaderView* cabecera = e.tabla()->horizontalHeader();
  const int ancho = e.tabla()->viewport()->width();
  for (int c = 0; c < ModeloPalabras::kColumnas; ++c) {
    SCOPED_TRACE(c);
    // Start plus width is the column's right edge; beyond the viewport it would be cut off or need
    // scrolling.
    EXPECT_LE(cabecera->sectionViewportPosition(c) + cabecera->sectionSize(c), ancho);
    // The title reads whole.
    const QString titulo = e.modelo().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont negrita = cabecera->font();
    EXPECT_GE(cabecera->sectionSize(c), QFontMetrics(negrita).horizontalAdvance(titulo) + 8)
        << titulo.toStdString();
  }
  auto* barra = e.findChild<QToolBar*>(QStringLiteral("Herramientas"));
  ASSERT_NE(barra, nullptr);
  for (QAction* a : barra->actions()) {
    // A separator has no button to look for.
    if (a->isSeparator()) continue;
    SCOPED_TRACE(a->text().toStdString());
    QWidget* boton = barra->widgetForAction(a);
    ASSERT_NE(boton, nullptr);
    // A toolbar hides the buttons that do not fit behind its extension arrow, so being visible is
    // a real check here.
    EXPECT_TRUE(boton->isVisible());
    // The button's right edge, converted to window coordinates, must not pass the window's width.
    EXPECT_LE(boton->mapTo(&e, QPoint(boton->width(), 0)).x(), e.width());
  }
  e.modelo().pila().setClean();
}
}  // namespace

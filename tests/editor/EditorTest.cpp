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

#include "EditorPalabras.h"
#include "LectorPalabras.h"

namespace {

using telvio::FilaPalabra;

// A saved file, as bytes and as the program's source.
struct FuenteDe {
  explicit FuenteDe(const QString& ruta) : bytes(lee(ruta)) {}
  static std::string lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  std::string bytes;
  telvio::FuenteMemoria fuente{bytes};
};

class Ventana : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(carpeta_.isValid());
    preguntas_.informa = [this](const QString& titulo, const QString& texto, const QString&) {
      informes_ << titulo + QStringLiteral(": ") + texto;
    };
    preguntas_.guardarCambios = [this](const QString&) {
      ++preguntasGuardar_;
      return respuestaGuardar_;
    };
    preguntas_.confirma = [](const QString&) { return true; };
    preguntas_.pideRuta = [this](bool, const QString&) { return rutaElegida_; };
    preguntas_.lanza = [this](const QString& programa, const QStringList& argumentos) {
      lanzado_ = QStringList{programa} + argumentos;
      return true;
    };
  }

  // Types `texto` into a cell as a teacher does: start editing, type, Enter.
  void escribe(EditorPalabras& e, int fila, int columna, const QString& texto) {
    QTableView* t = e.tabla();
    if (fila == e.modelo().rowCount()) {
      if (fila > 0) t->setCurrentIndex(e.modelo().index(fila - 1, 0));
      e.anadePalabra();
    }
    const QModelIndex i = e.modelo().index(fila, columna);
    t->setCurrentIndex(i);
    t->edit(i);
    auto* campo = qobject_cast<QLineEdit*>(t->indexWidget(i));
    ASSERT_NE(campo, nullptr) << "no cell editor";
    campo->selectAll();
    teclea(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
    // The delegate ends the cell from the event loop.
    QCoreApplication::processEvents();
  }

  // Letters outside ASCII (ñ) arrive as key events carrying their text.
  static void teclea(QWidget* w, const QString& texto) {
    for (const QChar c : texto) {
      if (c.unicode() < 0x80 && c != QLatin1Char('\n'))
        QTest::keyClick(w, c.toLatin1());
      else if (c == QLatin1Char('\n'))
        QTest::keyClick(w, Qt::Key_Return);
      else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  QString celda(EditorPalabras& e, int fila, int columna) {
    return e.modelo().index(fila, columna).data().toString();
  }

  QStringList lista(EditorPalabras& e) {
    QStringList l;
    for (int i = 0; i < e.listaProblemas()->count(); ++i) l << e.listaProblemas()->item(i)->text();
    return l;
  }

  void captura(QWidget& w, const char* nombre) {
    const QByteArray destino = qgetenv("TELVIO_CAPTURAS");
    if (!destino.isEmpty())
      w.grab().save(QDir(QString::fromLocal8Bit(destino)).filePath(QLatin1String(nombre)));
  }

  QTemporaryDir carpeta_;
  EditorPalabras::Preguntas preguntas_;
  QStringList informes_;
  int preguntasGuardar_ = 0;
  int respuestaGuardar_ = 0;
  QString rutaElegida_;
  QStringList lanzado_;
};

constexpr int kPalabra = ModeloPalabras::kColPalabra;
constexpr int kDivision = ModeloPalabras::kColDivision;
constexpr int columna(int categoria) { return ModeloPalabras::kColPrimeraCategoria + categoria - 1; }

TEST_F(Ventana, EscribeAvisaDeshaceGuardaYVuelveAAbrir) {
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.activateWindow();

  // The empty table: the first key typed starts the first word.
  EXPECT_EQ(e.modelo().rowCount(), 0);
  captura(e, "editor_vacio.png");
  e.tabla()->setFocus();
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
  EXPECT_TRUE(prefijo.data(Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush);
  EXPECT_TRUE(prefijo.data(Qt::ToolTipRole).toString().contains(QStringLiteral("termina con guion")));
  ASSERT_EQ(lista(e).size(), 1);
  EXPECT_TRUE(
      lista(e)[0].startsWith(QStringLiteral("Palabra 1 (deshacer), PREFIJO: «des-» termina con guion")))
      << lista(e)[0].toStdString();
  captura(e, "editor_aviso.png");

  // One Ctrl+Z undoes the whole typing of the cell; Ctrl+Y brings it back.
  e.tabla()->setFocus();
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(2)), QString());
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("deshacer"));
  EXPECT_FALSE(prefijo.data(Qt::ToolTipRole).isValid());
  QTest::keyClick(e.tabla(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(2)), QStringLiteral("des-"));
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);

  escribe(e, 0, columna(2), QStringLiteral("des"));
  escribe(e, 0, columna(1), QStringLiteral("hac"));
  escribe(e, 0, columna(5), QStringLiteral("er"));
  EXPECT_EQ(celda(e, 0, kDivision), QStringLiteral("des-hac-er"));
  EXPECT_EQ(e.modelo().problemas().size(), 0u);
  EXPECT_TRUE(e.isWindowModified());

  // A double click on a problem goes to its cell.
  e.anadePalabra();
  escribe(e, 1, kPalabra, QStringLiteral("niñas"));
  escribe(e, 1, columna(1), QStringLiteral("niñ, a"));
  ASSERT_GE(e.listaProblemas()->count(), 1);
  e.tabla()->setCurrentIndex(e.modelo().index(0, 0));
  QListWidgetItem* item = e.listaProblemas()->item(0);
  const QRect r = e.listaProblemas()->visualItemRect(item);
  QTest::mouseClick(e.listaProblemas()->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(e.listaProblemas()->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(1, columna(1)));
  auto* campo = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(e.tabla()->currentIndex()));
  ASSERT_NE(campo, nullptr) << "the cell is not being edited";
  QTest::keyClick(campo, Qt::Key_Escape);
  captura(e, "editor_problemas.png");
  e.quitaPalabra();

  rutaElegida_ = carpeta_.filePath(QStringLiteral("leccion"));
  ASSERT_TRUE(e.guarda());
  EXPECT_FALSE(e.isWindowModified());
  QFile f(carpeta_.filePath(QStringLiteral("leccion.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(),
            QByteArray("deshacer\r\nLEXEMA: hac\r\nPREFIJO: des\r\nDESINENCIA: er\r\n*\r\nFLN\r\n"));

  EditorPalabras otro(preguntas_);
  ASSERT_TRUE(otro.abre(f.fileName()));
  EXPECT_EQ(otro.modelo().documento(), e.modelo().documento());
  EXPECT_TRUE(informes_.isEmpty()) << informes_.join(QLatin1Char('\n')).toStdString();

  // "Probar" starts the pupils' program on the saved file.
  e.prueba();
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

  e.show();
  escribe(e, 0, kPalabra, QStringLiteral("casa"));
  respuestaGuardar_ = QMessageBox::Cancel;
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
  EXPECT_TRUE(
      e.modelo().index(1, columna(1)).data(Qt::ToolTipRole).toString().contains(QStringLiteral("línea 7")));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Ojo: sin tilde"));
  captura(e, "editor_marcas.png");

  // The note with ':' keeps the file from being saved until the teacher mends it.
  rutaElegida_ = ruta;
  EXPECT_FALSE(e.guarda());
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("Hay 1 problema que haría")))
      << informes_[0].toStdString();
  e.modelo().ponNotas(1, {"Ojo sin tilde"});
  ASSERT_TRUE(e.guarda());
  EXPECT_TRUE(e.modelo().marcas().empty());
  EXPECT_FALSE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("Al abrir")));
  FuenteDe fichero(ruta);
  const telvio::ResultadoLectura r = telvio::leePalabras(fichero.fuente);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.palabras.size(), 2u);
  EXPECT_EQ(r.palabras[1].soluciones[0], "perr");
  EXPECT_EQ(r.palabras[1].soluciones[5], "o");
}

TEST_F(Ventana, GuardarDondeNoSePuedeLoDiceYNadaQuedaAMedias) {
  const QString ruta = carpeta_.filePath(QStringLiteral("leccion.txt"));
  EditorPalabras e(preguntas_);
  e.anadePalabra();
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("casa"), Qt::EditRole);
  rutaElegida_ = ruta;
  ASSERT_TRUE(e.guarda());
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("perro"), Qt::EditRole);
  // A folder that is a file: not even root can write there.
  rutaElegida_ = carpeta_.filePath(QStringLiteral("leccion.txt/otra.txt"));
  EXPECT_FALSE(e.guardaComo());
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("No se ha podido guardar «otra.txt»")))
      << informes_[0].toStdString();
  EXPECT_TRUE(e.isWindowModified());
  EXPECT_EQ(e.ruta(), ruta);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("casa\r\n*\r\nFLN\r\n"));
  EXPECT_EQ(QDir(carpeta_.path()).entryList(QDir::Files), QStringList{QStringLiteral("leccion.txt")});
}

TEST_F(Ventana, LasNotasDeCadaPalabraSeVenYNoSePierdenAlCambiarDeFila) {
  const QString ruta = carpeta_.filePath(QStringLiteral("notas.txt"));
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "ni\xF1"
        "as\r\nSustantivo femenino plural\r\nLEXEMA: ni\xF1\r\n*\r\ncasa\r\nsin tilde\r\n*\r\nFLN\r\n");
  }
  EditorPalabras e(preguntas_);
  e.show();
  ASSERT_TRUE(e.abre(ruta));
  const telvio::Documento leido = e.modelo().documento();
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Sustantivo femenino plural"));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("sin tilde"));
  e.tabla()->setCurrentIndex(e.modelo().index(0, columna(1)));
  e.bajaPalabra();
  e.modelo().pila().undo();
  ASSERT_TRUE(e.abre(ruta));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  EXPECT_EQ(e.modelo().documento(), leido);
  EXPECT_FALSE(e.isWindowModified());
}

TEST_F(Ventana, FilasHastaCatorceMoverYNotasSeDeshacen) {
  EditorPalabras e(preguntas_);
  for (int i = 0; i < telvio::kMaxPalabras; ++i) e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);
  e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);

  e.modelo().pila().setIndex(0);
  EXPECT_EQ(e.modelo().rowCount(), 0);
  e.anadePalabra();
  e.anadePalabra();
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("uno"), Qt::EditRole);
  e.modelo().setData(e.modelo().index(1, kPalabra), QStringLiteral("dos"), Qt::EditRole);
  // A pasted line break or Ctrl-Z would break the file's lines.
  e.modelo().setData(e.modelo().index(1, columna(1)), QStringLiteral("d\r\no\x1As"), Qt::EditRole);
  EXPECT_EQ(celda(e, 1, columna(1)), QStringLiteral("d  o s"));
  e.tabla()->setCurrentIndex(e.modelo().index(1, kPalabra));
  e.subePalabra();
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("dos"));
  EXPECT_EQ(e.tabla()->currentIndex().row(), 0);
  e.modelo().ponNotas(0, {"nota"});
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("nota"));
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
  EXPECT_EQ(e.notas()->toPlainText(), QStringLiteral("Dos sufijos -ader- y -ía"));
  EXPECT_TRUE(e.motivoNotas()->isVisibleTo(&e));
  EXPECT_TRUE(e.motivoNotas()->text().contains(QStringLiteral("una nota no puede llevar «:»")))
      << e.motivoNotas()->text().toStdString();
  captura(e, "editor_notas.png");
  QTest::keyClicks(e.notas(), QStringLiteral(" *x"));
  EXPECT_TRUE(e.motivoNotas()->text().contains(QStringLiteral("«*»")));
  e.tabla()->setFocus();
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
  EXPECT_EQ(e.tabla()->indexWidget(e.tabla()->currentIndex()), nullptr) << "the cell is still being typed";

  // Tab on the last cell of the last row adds a word and goes to it.
  const QModelIndex ultima = e.modelo().index(0, columna(7));
  e.tabla()->setCurrentIndex(ultima);
  e.tabla()->edit(ultima);
  auto* campo = qobject_cast<QLineEdit*>(e.tabla()->indexWidget(ultima));
  ASSERT_NE(campo, nullptr);
  QTest::keyClicks(campo, QStringLiteral("s"));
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
  EXPECT_FALSE(QFile::exists(rutaElegida_));
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("Hay 1 problema que haría")));
  escribe(e, 1, kPalabra, QStringLiteral("casa"));
  EXPECT_TRUE(lista(e).join(QLatin1Char('\n')).contains(QStringLiteral("«casa» no tiene ninguna respuesta")));

  // Enter without typing goes down too.
  e.tabla()->setFocus();
  e.tabla()->setCurrentIndex(e.modelo().index(0, kPalabra));
  QTest::keyClick(e.tabla(), Qt::Key_Return);
  EXPECT_EQ(e.tabla()->currentIndex(), e.modelo().index(1, kPalabra));

  // Delete empties the selected cells, in one undoable step.
  e.tabla()->setCurrentIndex(e.modelo().index(0, columna(1)));
  e.tabla()->selectionModel()->select(e.modelo().index(0, columna(7)), QItemSelectionModel::Select);
  QTest::keyClick(e.tabla(), Qt::Key_Delete);
  EXPECT_EQ(celda(e, 0, columna(1)), QString());
  EXPECT_EQ(celda(e, 0, columna(7)), QString());
  EXPECT_EQ(celda(e, 0, kPalabra), QStringLiteral("niñas"));
  QTest::keyClick(e.tabla(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(celda(e, 0, columna(1)), QStringLiteral("niñ"));
  EXPECT_EQ(celda(e, 0, columna(7)), QStringLiteral("s"));

  // Typing into the division is never lost without a word.
  e.tabla()->setCurrentIndex(e.modelo().index(0, kDivision));
  QTest::keyClick(e.tabla(), Qt::Key_X);
  EXPECT_TRUE(e.statusBar()->currentMessage().contains(QStringLiteral("La división no se escribe")))
      << e.statusBar()->currentMessage().toStdString();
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

  // F1 opens the teacher's part of the guide.
  QUrl abierta;
  EditorPalabras::Preguntas p = preguntas_;
  p.abreDireccion = [&abierta](const QUrl& u) {
    abierta = u;
    return true;
  };
  EditorPalabras conAyuda(p);
  conAyuda.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&conAyuda));
  conAyuda.activateWindow();
  conAyuda.tabla()->setFocus();
  QTest::keyClick(conAyuda.tabla(), Qt::Key_F1);
  ASSERT_TRUE(abierta.isLocalFile()) << abierta.toString().toStdString();
  EXPECT_TRUE(abierta.toLocalFile().endsWith(QStringLiteral("/guia.html")));
  EXPECT_EQ(abierta.fragment(), QStringLiteral("editor"));
  QFile guia(abierta.toLocalFile());
  ASSERT_TRUE(guia.open(QIODevice::ReadOnly));
  EXPECT_TRUE(guia.readAll().contains("id=\"editor\""));
}

// Whatever is typed or pasted, what the editor saves is what the program reads
// and what the checker finds no error in.
TEST_F(Ventana, LoQueGuardaLoLeeElProgramaTalComoSeVe) {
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
      e.tabla()->setCurrentIndex(e.modelo().index(fila > 0 ? fila - 1 : 0, 0));
      e.anadePalabra();
      e.modelo().setData(e.modelo().index(fila, kPalabra), c.filas[f].palabra, Qt::EditRole);
      for (int k = 1; k <= telvio::kNumCategorias; ++k)
        e.modelo().setData(e.modelo().index(fila, columna(k)), c.filas[f].respuestas[k - 1], Qt::EditRole);
      if (!c.filas[f].notas.isEmpty()) {
        e.tabla()->setCurrentIndex(e.modelo().index(fila, kPalabra));
        e.notas()->setFocus();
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
    const telvio::Documento& d = e.modelo().documento();
    ASSERT_EQ(r.palabras.size(), d.filas.size());
    for (std::size_t f = 0; f < d.filas.size(); ++f) {
      EXPECT_EQ(telvio::cp1252AUtf8(r.palabras[f].palabra),
                QString::fromStdString(d.filas[f].palabra).trimmed().toStdString());
      for (int k = 0; k < telvio::kNumCategorias; ++k)
        EXPECT_EQ(telvio::cp1252AUtf8(r.palabras[f].soluciones[k]),
                  QString::fromStdString(d.filas[f].respuestas[k]).trimmed().toStdString())
            << "palabra " << f + 1 << ", categoría " << k + 1;
    }
    // Opened again, nothing is marked; the checker finds no error.
    const telvio::Apertura otra = telvio::abreDocumento(fichero.bytes);
    for (const telvio::Marca& m : otra.marcas) ADD_FAILURE() << "marca: " << m.mensaje;
    for (const telvio::Hallazgo& h : otra.hallazgos) EXPECT_NE(h.nivel, telvio::Nivel::Error) << h.mensaje;
  }
}

}  // namespace

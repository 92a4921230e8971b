// The editor's window driven as a teacher would: typing a word and its parts,
// a warning while typing, undo and redo, saving, reopening, closing.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "EditorPalabras.h"

namespace {

using telvio::FilaPalabra;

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
    const QModelIndex i = e.modelo().index(fila, columna);
    t->setCurrentIndex(i);
    t->edit(i);
    auto* campo = qobject_cast<QLineEdit*>(t->indexWidget(i));
    ASSERT_NE(campo, nullptr) << "no cell editor";
    campo->selectAll();
    // Letters outside ASCII (ñ) arrive as key events carrying their text.
    for (const QChar c : texto) {
      if (c.unicode() < 0x80)
        QTest::keyClick(campo, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(campo, Qt::Key_Return);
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
    if (!destino.isEmpty()) w.grab().save(QDir(QString::fromLocal8Bit(destino)).filePath(QLatin1String(nombre)));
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

  escribe(e, 0, kPalabra, QStringLiteral("deshacer"));
  escribe(e, 0, columna(2), QStringLiteral("des-"));
  // Checked as typed: the cell is marked, explained in its tooltip and in the list.
  const QModelIndex prefijo = e.modelo().index(0, columna(2));
  EXPECT_TRUE(prefijo.data(Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush);
  EXPECT_TRUE(prefijo.data(Qt::ToolTipRole).toString().contains(QStringLiteral("termina con guion")));
  ASSERT_EQ(lista(e).size(), 1);
  EXPECT_TRUE(lista(e)[0].startsWith(QStringLiteral("Palabra 1 (deshacer), PREFIJO: «des-» termina con guion")))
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
  EXPECT_EQ(f.readAll(), QByteArray("deshacer\r\nLEXEMA: hac\r\nPREFIJO: des\r\nDESINENCIA: er\r\n*\r\nFLN\r\n"));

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

TEST_F(Ventana, FicheroConClaveMalaSeAbreHastaEllaYNoSeGuardaEncima) {
  const QString ruta = carpeta_.filePath(QStringLiteral("mala.txt"));
  const QByteArray original = "casa\nLEXEMA: cas\n*\nperro\nlexema: perr\n*\nFLN\n";
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  EditorPalabras e(preguntas_);
  ASSERT_TRUE(e.abre(ruta));
  ASSERT_EQ(informes_.size(), 1);
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("solo hasta la línea 5")));
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("clave «lexema» no válida")));
  EXPECT_TRUE(informes_[0].contains(QStringLiteral("Las 3 líneas que siguen no se han cargado")));
  EXPECT_EQ(e.modelo().rowCount(), 2);
  captura(e, "editor_incompleto.png");

  // Saving asks for another name: the original keeps what was not read.
  rutaElegida_ = carpeta_.filePath(QStringLiteral("mala-editado.txt"));
  ASSERT_TRUE(e.guarda());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), original);
  EXPECT_EQ(e.ruta(), rutaElegida_);
}

TEST_F(Ventana, FilasHastaCatorceMoverYNotasSeDeshacen) {
  EditorPalabras e(preguntas_);
  for (int i = 1; i < telvio::kMaxPalabras; ++i) e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);
  e.anadePalabra();
  EXPECT_EQ(e.modelo().rowCount(), telvio::kMaxPalabras);

  e.modelo().pila().setIndex(0);
  EXPECT_EQ(e.modelo().rowCount(), 1);
  e.anadePalabra();
  e.modelo().setData(e.modelo().index(0, kPalabra), QStringLiteral("uno"), Qt::EditRole);
  e.modelo().setData(e.modelo().index(1, kPalabra), QStringLiteral("dos"), Qt::EditRole);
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

}  // namespace

// What the pupil sees of the window and its dialogs: texts that read whole in
// every state the exercise reaches, a disabled button that looks disabled,
// counters that stand out from their panel, the focus where the tab order
// starts, dialogs that come forward each time their button is pressed and a
// file dialog whose columns read whole.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cmath>
#include <map>
#include <memory>

#include "AjustesPrueba.h"
#include "Espera.h"
#include "CampoRespuesta.h"
#include "JLSelPanel.h"
#include "DialogoFichero.h"
#include "UnitTelvio.h"

#include "DatosTelvio.h"
#include "ReaboutTelvio.h"

namespace {

// The window with its two dialogs, as the program makes them; the word file
// question answers `fichero` (nothing: "Cancelar").
class Aspecto : public ::testing::Test {
 protected:
  void abre(std::optional<QString> fichero) {
    TPagesDlg::Opciones o;
    o.pideFichero = [fichero](const QString&, const QString&) { return fichero; };
    o.mensaje = [](const QString&, const QString&) {};
    o.error = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    o.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
    o.termina = [](int codigo) { FAIL() << "the program would end with " << codigo; };
    v = std::make_unique<TPagesDlg>(o);
    acerca = std::make_unique<TAboutBox>(v.get());
    datos = std::make_unique<TDatosBox>(v->motor(), v.get());
    v->ponDialogos(acerca.get(), datos.get());
    if (!v->isVisible()) v->muestraVentana();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    QApplication::setActiveWindow(v.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  }

  void TearDown() override {
    datos.reset();
    acerca.reset();
    if (v) v->close();
    v.reset();
  }

  template <class T = QWidget>
  T* w(const char* nombre) {
    T* c = v->findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
  }

  void pulsa(const char* boton) { QTest::mouseClick(w<QAbstractButton>(boton), Qt::LeftButton); }

  void eligePalabra(int fila) {
    auto* panel = w<TSelPanel>("SelPanel1");
    ASSERT_TRUE(espera([&] { return panel->height() == 32 * panel->StringListValues().size(); }));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, 32 * fila + 16));
  }

  void pulsaPestana(int indice) {
    QTabBar* pestanas = w<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(indice).center());
  }

  std::unique_ptr<TPagesDlg> v;
  std::unique_ptr<TAboutBox> acerca;
  std::unique_ptr<TDatosBox> datos;
};

// Every label under `raiz` that shows a text is wide and high enough for it
// and lies inside its parent. Pictures (labels without text) are left out.
::testing::AssertionResult sinRecortes(QWidget* raiz, const char* estado) {
  QStringList recortadas;
  for (QLabel* l : raiz->findChildren<QLabel*>()) {
    if (l->text().isEmpty() || l->text().trimmed().isEmpty()) continue;
    const QFontMetrics fm(l->font());
    const QRect dentro = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    QSize necesita;
    if (l->wordWrap()) {
      necesita = QSize(0, l->heightForWidth(l->width()));
      if (necesita.height() > l->height())
        recortadas << QStringLiteral("%1 (%2 lines need %3 px, has %4)")
                          .arg(l->objectName(), l->text())
                          .arg(necesita.height())
                          .arg(l->height());
    } else {
      necesita = QSize(fm.horizontalAdvance(l->text()), fm.height());
      if (necesita.width() > dentro.width() || necesita.height() > dentro.height())
        recortadas << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                          .arg(l->objectName(), l->text())
                          .arg(necesita.width())
                          .arg(necesita.height())
                          .arg(dentro.width())
                          .arg(dentro.height());
    }
    if (!l->isWindow() && !l->parentWidget()->rect().contains(l->geometry()))
      recortadas << QStringLiteral("%1 \"%2\" leaves its parent").arg(l->objectName(), l->text());
  }
  if (recortadas.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << estado << ": " << recortadas.join(QStringLiteral("; ")).toStdString();
}

// A 14-word file of 80-character words with every answer at its 66-character
// limit, taken through every state of the exercise: loaded, each word chosen
// and corrected (the last one writes the longest message), a solved word
// corrected again, counters of three digits; and the dialogs.
TEST_F(Aspecto, NoLabelIsClippedWithLongWordsAndBigCounters) {
  abre(QStringLiteral(TELVIO_FIXTURES_APP "/palabras_largas.txt"));
  ASSERT_EQ(v->motor().estado().NumPalabras, 14);
  EXPECT_TRUE(sinRecortes(v.get(), "loaded"));
  for (int fila = 0; fila < 14; ++fila) {
    pulsaPestana(1);
    eligePalabra(fila);
    ASSERT_EQ(v->paginaActiva(), telvio::Control::TabSheet3);
    EXPECT_TRUE(sinRecortes(v.get(), qPrintable(QStringLiteral("word %1 chosen").arg(fila + 1))));
    QTest::mouseClick(w<CampoRespuesta>("RichEdit1")->viewport(), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    pulsa("Corregir");
    EXPECT_TRUE(sinRecortes(v.get(), qPrintable(QStringLiteral("word %1 corrected").arg(fila + 1))));
  }
  EXPECT_EQ(v->leeTexto(telvio::Control::Label17), "\xa1 Abre un nuevo archivo para analizar !");

  pulsaPestana(1);
  eligePalabra(0);
  pulsa("Corregir");
  EXPECT_TRUE(sinRecortes(v.get(), "solved word corrected again"));

  // Hits and failures pile up over files: three digits must read whole.
  telvio::Ejercicio& e = v->motor().estado();
  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    e.AciertosCategoria[k] = 999;
    e.FallosCategoria[k] = 999;
  }
  e.TotalAciertos = e.TotalFallos = 999;
  v->VerEstadisticaClick();
  v->ponTexto(telvio::Control::Taciertos, "999");
  v->ponTexto(telvio::Control::TFallos, "999");
  ASSERT_EQ(v->leeTexto(telvio::Control::Label1), "999");
  ASSERT_EQ(v->leeTexto(telvio::Control::Label14), "999");
  EXPECT_TRUE(sinRecortes(v.get(), "three-digit counters"));

  pulsa("Edicion");
  pulsa("Ayuda");
  EXPECT_TRUE(sinRecortes(datos.get(), "Datos del alumno"));
  EXPECT_TRUE(sinRecortes(acerca.get(), "Informaci\u00f3n"));
}

// The school's names of the [centro] settings, where the program's own stand.
// `mide` records what each of the labels shows and how, from the window and
// both dialogs as the program makes them.
struct Rotulo {
  QString texto;
  QRect lugar;
  QFont letra;
  QColor color;
};

class CentroPropio : public Aspecto {
 protected:
  std::map<std::string, Rotulo> mide() {
    v->construyePaginas();
    std::map<std::string, Rotulo> r;
    const auto apunta = [&r](QWidget* raiz, const char* prefijo, const char* nombre) {
      auto* l = raiz->findChild<QLabel*>(QString::fromLatin1(nombre));
      if (!l) return ADD_FAILURE() << "no label " << nombre;
      r[std::string(prefijo) + nombre] = {l->text(), l->geometry(), l->font(),
                                          l->palette().color(QPalette::WindowText)};
    };
    for (const char* n : {"Label18", "Label19", "Label20", "Label21", "Label22"}) apunta(v.get(), "", n);
    for (const char* n : {"Label3", "Label5"}) apunta(datos.get(), "DatosBox.", n);
    for (const char* n : {"Label2", "Label5", "Label6"}) apunta(acerca.get(), "AboutBox.", n);
    return r;
  }
};

TEST_F(CentroPropio, ASchoolsNamesTakeTheProgramsPlacesFontsAndColours) {
  std::map<std::string, Rotulo> propio;
  {
    const telvio::prueba::CarpetasAjustes sinCentro;
    abre(std::nullopt);
    propio = mide();
    TearDown();
  }
  const telvio::prueba::CarpetasAjustes carpetas;
  carpetas.escribeSistema(
      "[centro]\nNombre=IES Tajo\nDepartamento=Lengua\nCurso=2026/2027\nAutor=Juan P\xc3\xa9rez\n");
  abre(std::nullopt);
  const std::map<std::string, Rotulo> suyo = mide();
  const std::map<std::string, QString> esperado{
      {"Label18", "Lengua"},           {"Label19", "Lengua"},          {"Label20", "IES Tajo"},
      {"Label21", "IES Tajo"},         {"Label22", "Curso 2026/2027"}, {"DatosBox.Label3", "Lengua"},
      {"DatosBox.Label5", "IES Tajo"}, {"AboutBox.Label2", "Lengua"},  {"AboutBox.Label5", "IES Tajo"}};
  for (const auto& [nombre, texto] : esperado) {
    SCOPED_TRACE(nombre);
    const Rotulo& antes = propio.at(nombre);
    const Rotulo& ahora = suyo.at(nombre);
    EXPECT_EQ(ahora.texto, texto);
    EXPECT_NE(antes.texto, ahora.texto);
    EXPECT_EQ(ahora.letra, antes.letra);
    EXPECT_EQ(ahora.color, antes.color);
    EXPECT_EQ(ahora.lugar.topLeft(), antes.lugar.topLeft());
  }
  EXPECT_TRUE(suyo.at("AboutBox.Label6").texto.startsWith(QStringLiteral("Juan P\u00e9rez (")))
      << suyo.at("AboutBox.Label6").texto.toStdString();
  EXPECT_TRUE(propio.at("AboutBox.Label6").texto.startsWith(QStringLiteral("Elena Mar\u00edn (")));
}

// Long names read whole: written smaller where they must be, inside the
// window and the dialogs, clear of the toolbar and the faces, each shadow
// still its two pixels from its label.
TEST_F(CentroPropio, ASchoolsLongNamesReadWholeBesideTheirShadows) {
  const telvio::prueba::CarpetasAjustes carpetas;
  carpetas.escribeUsuario(
      "[centro]\n"
      "Nombre=Instituto de Educaci\xc3\xb3n Secundaria Miguel de Cervantes Saavedra\n"
      "Departamento=Departamento de Lengua Castellana y Literatura\n"
      "Curso=Curso escolar 2026/2027, primero y segundo de ESO\n"
      "Autor=Mar\xc3\xad"
      "a Jos\xc3\xa9 Fern\xc3\xa1ndez de la Torre\n");
  abre(std::nullopt);
  const std::map<std::string, Rotulo> r = mide();
  EXPECT_EQ(r.at("Label22").texto, QStringLiteral("Curso escolar 2026/2027, primero y segundo de ESO"));
  EXPECT_EQ(r.at("DatosBox.Label5").texto,
            QStringLiteral("Instituto de Educaci\u00f3n Secundaria Miguel de Cervantes Saavedra"));
  EXPECT_TRUE(sinRecortes(v.get(), "window"));
  EXPECT_TRUE(sinRecortes(datos.get(), "Datos del alumno"));
  EXPECT_TRUE(sinRecortes(acerca.get(), "Informaci\u00f3n"));

  EXPECT_EQ(r.at("Label18").lugar.topLeft() - r.at("Label19").lugar.topLeft(), QPoint(2, 2));
  EXPECT_EQ(r.at("Label21").lugar.topLeft() - r.at("Label20").lugar.topLeft(), QPoint(0, 2));
  EXPECT_EQ(r.at("Label18").letra, r.at("Label19").letra);
  EXPECT_EQ(r.at("Label21").letra, r.at("Label20").letra);
  EXPECT_GT(r.at("Label19").lugar.left(), w("Correo")->geometry().right());
  for (const char* cara : {"regular", "bien", "muybien", "mal"})
    for (const char* rotulo : {"Label20", "Label21", "Label22"})
      EXPECT_FALSE(r.at(rotulo).lugar.intersects(w(cara)->geometry())) << rotulo << " over " << cara;
}

// The darkest pixel of the middle of a button's face: its caption.
int captionMasOscuro(QWidget* boton) {
  const QImage img = boton->grab().toImage();
  int minimo = 255;
  for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
    for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
      minimo = std::min(minimo, qGray(img.pixel(x, y)));
  return minimo;
}

TEST_F(Aspecto, ADisabledCorregirLooksDisabledAndComesBackAsBefore) {
  abre(std::nullopt);
  auto* corregir = w<QPushButton>("Corregir");
  ASSERT_TRUE(corregir->isEnabled());
  const QImage antes = corregir->grab().toImage();
  const int habilitado = captionMasOscuro(corregir);
  corregir->setEnabled(false);
  const int deshabilitado = captionMasOscuro(corregir);
  EXPECT_GT(deshabilitado, habilitado + 40) << "the caption keeps its colour when disabled";
  corregir->setEnabled(true);
  EXPECT_EQ(corregir->grab().toImage(), antes);
}

// WCAG 2 contrast ratio of two colours.
double luminancia(const QColor& c) {
  auto lineal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
}
double contraste(const QColor& a, const QColor& b) {
  const double la = luminancia(a), lb = luminancia(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Aspecto, BothCounterColoursStandOutFromPanel2) {
  abre(std::nullopt);
  const QColor fondo = w("Panel2")->palette().color(QPalette::Window);
  for (const char* contador : {"Label1", "Label8"}) {
    const QColor texto = w(contador)->palette().color(QPalette::WindowText);
    EXPECT_GE(contraste(texto, fondo), 3.0)
        << contador << " " << texto.name().toStdString() << " on " << fondo.name().toStdString();
  }
}

// The tab order starts with the page frame: the window starts there, whether
// the first file dialog was cancelled or a file was loaded.
TEST_F(Aspecto, TheFocusStartsOnThePageFrame) {
  for (const std::optional<QString>& fichero :
       {std::optional<QString>(),
        std::optional<QString>(QStringLiteral(TELVIO_FIXTURES_APP "/palabras_largas.txt"))}) {
    SCOPED_TRACE(fichero.value_or(QStringLiteral("cancelled")).toStdString());
    abre(fichero);
    QWidget* pestanas = w<QTabWidget>("PageControl1")->tabBar();
    EXPECT_TRUE(espera([&] { return QApplication::focusWidget() == pestanas; }))
        << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
    TearDown();
  }
}

// Each press of a dialog's button brings the dialog back as the active
// window, also after the pupil went back to the main window (the offscreen
// platform activates windows but cannot stack them; the X test does that).
TEST_F(Aspecto, EachPressBringsTheDialogBackWithTheFocus) {
  abre(std::nullopt);
  struct Caso {
    const char* boton;
    QWidget* dialogo;
  };
  for (const Caso& c : {Caso{"Edicion", datos.get()}, Caso{"Ayuda", acerca.get()}}) {
    SCOPED_TRACE(c.boton);
    for (int vez = 0; vez < 2; ++vez) {
      QApplication::setActiveWindow(v.get());
      ASSERT_TRUE(espera([&] { return QApplication::activeWindow() == v.get(); }));
      pulsa(c.boton);
      EXPECT_TRUE(c.dialogo->isVisible());
      // Not QWidget::isActiveWindow, which a style may grant a parent's dialog.
      EXPECT_TRUE(espera([&] { return QApplication::activeWindow() == c.dialogo; })) << "press " << vez + 1;
    }
    ASSERT_TRUE(c.dialogo->windowHandle());
    EXPECT_EQ(c.dialogo->windowHandle()->transientParent(), v->windowHandle());
    c.dialogo->hide();
  }
}

// The word-file dialog opens wide enough for each column of its list to show
// its entries whole.
TEST(DialogoFicheroAncho, EveryColumnReadsWhole) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  for (const char* n : {"palabras de la primera evaluaci\xc3\xb3n.txt", "b.txt"}) {
    QFile f(carpeta.filePath(QString::fromUtf8(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(123456, 'a'));
  }
  // A dialog left small with narrow columns: Qt keeps its size and columns
  // for the next one.
  {
    QFileDialog previo(nullptr, QString(), carpeta.path());
    previo.setOption(QFileDialog::DontUseNativeDialog);
    previo.resize(420, 300);
    auto* lista = previo.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(lista, nullptr);
    for (int c = 0; c < lista->header()->count(); ++c) lista->header()->resizeSection(c, 40);
  }
  QStringList cortadas;
  int filas = 0;
  QTimer vigia;
  vigia.setInterval(20);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    QFileDialog* dialogo = nullptr;
    for (QWidget* x : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) dialogo = d;
    if (!dialogo) return;
    vigia.stop();
    auto* lista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* modelo = lista ? lista->model() : nullptr;
    if (!modelo) {
      ADD_FAILURE() << "no list in the file dialog";
      dialogo->reject();
      return;
    }
    const auto raiz = [&] { return lista->rootIndex(); };
    espera([&] { return modelo->rowCount(raiz()) == 2 && lista->header()->sectionSize(1) > 0; });
    QTest::qWait(50);  // the columns are fitted once the folder has been read
    filas = modelo->rowCount(raiz());
    for (int f = 0; f < filas; ++f)
      for (int c = 0; c < 4; ++c) {
        const QModelIndex i = modelo->index(f, c, raiz());
        const int necesita = lista->sizeHintForIndex(i).width();
        if (lista->header()->sectionSize(c) < necesita)
          cortadas << QStringLiteral("%1 (%2 < %3)")
                          .arg(i.data().toString())
                          .arg(lista->header()->sectionSize(c))
                          .arg(necesita);
      }
    dialogo->reject();
  });
  vigia.start();
  telvio::dialogoFichero(nullptr, carpeta.path(), QStringLiteral("Archivos de texto (*.TXT)"),
                         {QStringLiteral("*.TXT")});
  EXPECT_EQ(filas, 2);
  EXPECT_TRUE(cortadas.isEmpty()) << cortadas.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

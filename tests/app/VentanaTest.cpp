// The main window driven as the pupil drives it: real widgets on the offscreen
// platform, QTest mouse and key events, the file question and the message
// boxes answered by the test.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "Espera.h"
#include "AjustesPrueba.h"
#include "Cajas.h"
#include "CampoRespuesta.h"
#include "DialogoFichero.h"
#include "CorreoDiferido.h"
#include "DatosInstalados.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "LCDControl.h"
#include "PrTelvio.h"
#include "Texto.h"
#include "UnitTelvio.h"

#include "DatosTelvio.h"
#include "ReaboutTelvio.h"

namespace {

QString fixture(const char* nombre) { return QStringLiteral(TELVIO_FIXTURES "/") + QLatin1String(nombre); }

// A mail client that records what the engine hands it.
struct CorreoFalso : telvio::ClienteCorreo {
  std::vector<std::string> pasos;
  std::vector<telvio::MensajeCorreo> enviados;
  std::function<void()> alConectar;

  void conecta() override {
    pasos.push_back("conecta");
    if (alConectar) alConectar();
  }
  void envia(const telvio::MensajeCorreo& m) override {
    pasos.push_back("envia");
    enviados.push_back(m);
  }
  void desconecta() override { pasos.push_back("desconecta"); }
  void ponObservador(telvio::ObservadorCorreo*) override {}
  void guarda(const telvio::MensajeCorreo& m, const std::string& ruta) override {
    pasos.push_back("guarda");
    guardados.emplace_back(m, ruta);
  }
  std::vector<std::pair<telvio::MensajeCorreo, std::string>> guardados;
};

struct Mensaje {
  QString texto, titulo;
};

class VentanaTest : public ::testing::Test {
 protected:
  // The answers the file question gets, in order; nothing left means "Cancelar".
  std::deque<std::optional<QString>> ficheros;
  int preguntasFichero = 0;
  QString carpetaPreguntada, filtroPreguntado;
  std::vector<Mensaje> mensajes;
  std::vector<QString> errores;
  int preguntasSalida = 0;
  TPagesDlg::Salida respuestaSalida = TPagesDlg::Salida::Quedarse;
  bool guardarTrasError = false;
  bool cajaErrorEnvioReal = false;  // the send error box is the window's own
  std::optional<QString> ficheroResultados;
  std::vector<QString> nombresPropuestos;
  CorreoFalso correo;
  std::unique_ptr<TPagesDlg> v;

  // Creates the window (which asks for the word file at once) and shows it as
  // the program does.
  void abre() {
    TPagesDlg::Opciones o;
    o.correo = &correo;
    o.pideFichero = [this](const QString& carpeta, const QString& filtro) -> std::optional<QString> {
      ++preguntasFichero;
      carpetaPreguntada = carpeta;
      filtroPreguntado = filtro;
      std::optional<QString> respuesta;
      if (!ficheros.empty()) {
        respuesta.swap(ficheros.front());
        ficheros.pop_front();
      }
      return respuesta;
    };
    o.mensaje = [this](const QString& t, const QString& ti) { mensajes.push_back({t, ti}); };
    o.error = [this](const QString& t) { errores.push_back(t); };
    if (!cajaErrorEnvioReal) {
      o.errorEnvio = [this](const QString& t) {
        errores.push_back(t);
        return guardarTrasError;
      };
    }
    o.pideFicheroResultados = [this](const QString& nombre) {
      nombresPropuestos.push_back(nombre);
      return ficheroResultados;
    };
    o.confirmaSalida = [this] {
      ++preguntasSalida;
      return respuestaSalida;
    };
    o.termina = [](int codigo) { FAIL() << "the program would end with " << codigo; };
    v = std::make_unique<TPagesDlg>(o);
    visibleTrasCrear = v->isVisible();
    if (!v->isVisible()) v->muestraVentana();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    QApplication::setActiveWindow(v.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  }
  bool visibleTrasCrear = false;

  void TearDown() override {
    if (v) {
      respuestaSalida = TPagesDlg::Salida::Salir;
      v->close();
    }
    v.reset();
  }

  template <class T = QWidget>
  // A control as the engine finds it: its page built if it was not yet.
  T* w(const QString& nombre) {
    T* c = v->findChild<T*>(nombre);
    if (!c) {
      v->construyePaginas();
      c = v->findChild<T*>(nombre);
    }
    EXPECT_NE(c, nullptr) << nombre.toStdString();
    return c;
  }
  QString texto(const QString& nombre) {
    return QString::fromUtf8(
        telvio::cp1252AUtf8(v->leeTexto(telvio::controlLlamado(nombre.toStdString()).value())));
  }
  QString pagina() { return QString::fromUtf8(telvio::nombreControl(v->paginaActiva())); }
  CampoRespuesta* campo(int k) { return w<CampoRespuesta>(QStringLiteral("RichEdit%1").arg(k)); }
  QWidget* foco() { return QApplication::focusWidget(); }
  telvio::Ejercicio& estado() { return v->motor().estado(); }

  void pulsaFila(int fila) {
    auto* panel = w<TSelPanel>(QStringLiteral("SelPanel1"));
    ASSERT_TRUE(panel->isVisible());
    // The panel takes its height from its rows when it paints.
    ASSERT_TRUE(espera([&] { return panel->height() == 32 * panel->StringListValues().size(); }));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, 32 * fila + 16));
  }

  // Both words of ejemplo.txt chosen from "Palabras" and corrected, as answered (or not).
  void corrigeLasDosPalabras() {
    for (int fila : {0, 1}) {
      pulsaPestana(1);
      pulsaFila(fila);
      pulsa("Corregir");
    }
  }

  void pulsaPestana(int indice) {
    QTabBar* pestanas = w<QTabWidget>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(indice).center());
  }

  void pulsa(const QString& boton) { QTest::mouseClick(w<QAbstractButton>(boton), Qt::LeftButton); }

  // Types into the focused control, one key per character (ñ included).
  void teclea(const QString& texto) {
    for (const QChar c : texto) {
      const auto tecla = static_cast<Qt::Key>(c.toUpper().unicode());
      QTest::sendKeyEvent(QTest::Press, foco(), tecla, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, foco(), tecla, QString(c), Qt::NoModifier);
    }
  }
  void tecla(Qt::Key k) { QTest::keyClick(foco(), k); }

  // Clicks RichEdit1 and types the seven answers, Enter after each.
  void contesta(const QStringList& respuestas) {
    QTest::mouseClick(campo(1)->viewport(), Qt::LeftButton);
    for (const QString& r : respuestas) {
      teclea(r);
      tecla(Qt::Key_Return);
    }
  }
};

// Colour and weight of every character of [desde, hasta) of a field.
::testing::AssertionResult formato(CampoRespuesta* c, int desde, int hasta, const QColor& color,
                                   bool negrita) {
  for (int i = desde; i < hasta; ++i) {
    QTextCursor cursor(c->document());
    cursor.setPosition(i + 1);  // the format of the character before the cursor
    const QTextCharFormat f = cursor.charFormat();
    const QColor visto = f.foreground().color();
    const bool esNegrita = f.fontWeight() >= QFont::Bold;
    if (visto != color || esNegrita != negrita)
      return ::testing::AssertionFailure()
             << c->objectName().toStdString() << " character " << i << " '"
             << c->toPlainText().mid(i, 1).toStdString() << "' is " << visto.name().toStdString()
             << (esNegrita ? " bold" : " regular") << ", expected " << color.name().toStdString()
             << (negrita ? " bold" : " regular");
  }
  return ::testing::AssertionSuccess();
}

const QColor kVerde(0, 128, 0), kRojo(255, 0, 0), kNegro(0, 0, 0);

// ---------------------------------------------------------------------------

// Whether a shared library whose name holds `nombre` is loaded in this process.
bool bibliotecaCargada(const char* nombre) {
  QFile mapa(QStringLiteral("/proc/self/maps"));
  if (!mapa.open(QIODevice::ReadOnly)) return true;
  return mapa.readAll().contains(nombre);
}

// The first window with a file loaded, and the two dialogs built behind it,
// paint only pictures drawn at build time: no SVG is parsed, and neither Qt's
// SVG image plugin nor the SVG library is loaded. (Death-test style re-runs the
// program for this test alone, so nothing loaded by another test counts.)
TEST_F(VentanaTest, TheFirstWindowLoadsNoSvgRenderer) {
  EXPECT_EXIT(
      {
        ficheros = {fixture("ejemplo.txt")};
        abre();
        TAboutBox acerca;
        TDatosBox datos(v->motor());
        QApplication::processEvents();
        const bool svg = bibliotecaCargada("libqsvg") || bibliotecaCargada("libQt6Svg");
        std::fprintf(stderr, svg ? "an SVG renderer was loaded\n" : "no SVG\n");
        std::_Exit(svg ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "no SVG");
}

// Opened on the word page, the window has built neither the help page (but
// for the memo the engine writes to) nor the analysis page. The engine asking
// for a control builds its page, hidden with it; choosing a word shows the
// analysis page whole, its fields in the tab order after the tabs; the help
// tab shows the help page whole.
TEST_F(VentanaTest, PagesNotShownAreBuiltWhenFirstNeeded) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  EXPECT_EQ(v->findChild<QWidget*>(QStringLiteral("RichEdit1")), nullptr);
  EXPECT_EQ(v->findChild<QWidget*>(QStringLiteral("Corregir")), nullptr);
  EXPECT_EQ(v->findChild<QWidget*>(QStringLiteral("RichEdit23")), nullptr);
  EXPECT_NE(v->findChild<QWidget*>(QStringLiteral("Memo1")), nullptr);

  EXPECT_EQ(texto("Frase"), QStringLiteral("PALABRA ANALIZADA:"));
  ASSERT_NE(v->findChild<QWidget*>(QStringLiteral("RichEdit1")), nullptr);
  EXPECT_FALSE(w("Frase")->isVisible());

  pulsaFila(0);
  ASSERT_EQ(pagina(), QStringLiteral("TabSheet3"));
  for (const char* nombre : {"Frase", "Label43", "Label49", "RichEdit1", "RichEdit7", "Corregir", "Label22"})
    EXPECT_TRUE(w(QString::fromLatin1(nombre))->isVisible()) << nombre;
  EXPECT_EQ(w<QTabWidget>(QStringLiteral("PageControl1"))->tabBar()->nextInFocusChain(), w("RichEdit1"));
  EXPECT_EQ(w("Corregir")->nextInFocusChain(), w("SelPanel1"));

  ficheros = {std::nullopt};
  pulsaPestana(0);
  ASSERT_EQ(pagina(), QStringLiteral("TabSheet1"));
  auto* ayuda = v->findChild<QTextEdit*>(QStringLiteral("RichEdit23"));
  ASSERT_NE(ayuda, nullptr);
  EXPECT_TRUE(ayuda->isVisible());
  EXPECT_TRUE(w("Image2")->isVisible());
}

// Every control the exercise names is the window's control of that name, of
// the kind its operations need; the first reach into a page not built yet
// builds it.
TEST_F(VentanaTest, EachControlTheExerciseNamesIsTheOneOfThatName) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  for (int i = 0; i < telvio::kNumControles; ++i) {
    const auto c = static_cast<telvio::Control>(i);
    const QString nombre = QString::fromUtf8(telvio::nombreControl(c));
    QWidget* control = v->control(c);
    ASSERT_NE(control, nullptr) << nombre.toStdString();
    EXPECT_EQ(control->objectName(), nombre);
    EXPECT_TRUE(v->isAncestorOf(control)) << nombre.toStdString();
  }
  for (int k = 1; k <= telvio::kNumCategorias; ++k)
    EXPECT_NE(qobject_cast<CampoRespuesta*>(v->control(telvio::campoRespuesta(k))), nullptr) << k;
  for (int n = 1; n <= telvio::kMaxPalabras; ++n)
    EXPECT_NE(qobject_cast<TJCheck*>(v->control(telvio::casilla(n))), nullptr) << n;
  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    EXPECT_NE(qobject_cast<QProgressBar*>(v->control(telvio::barraFallos(k))), nullptr) << k;
    EXPECT_NE(qobject_cast<QLabel*>(v->control(telvio::contadorAciertos(k))), nullptr) << k;
  }
}

// Without a word file the window shows the analysis page of the design, built
// as it comes on screen: every control of it is shown with it.
TEST_F(VentanaTest, TheDesignPageBuiltOnScreenShowsAllItsControls) {
  ficheros = {std::nullopt};
  abre();
  ASSERT_EQ(pagina(), QStringLiteral("TabSheet3"));
  for (const char* nombre : {"Frase", "Label23", "Label43", "RichEdit1", "RichEdit7", "Taciertos", "Corregir",
                             "Label15", "Label21", "Label22"})
    EXPECT_TRUE(w(QString::fromLatin1(nombre))->isVisible()) << nombre;
  EXPECT_EQ(w("Corregir")->nextInFocusChain(), w("SelPanel1"));
}

TEST_F(VentanaTest, TheRoadOfOneWordFromTheFileToTheStatistics) {
  ficheros = {fixture("ejemplo.txt")};
  abre();

  // 1. The chosen file shows the window on "Palabras" with the words listed.
  EXPECT_EQ(preguntasFichero, 1);
  EXPECT_EQ(filtroPreguntado, QStringLiteral("Archivos de texto (*.TXT)"));
  EXPECT_EQ(carpetaPreguntada, QDir::currentPath());
  EXPECT_TRUE(visibleTrasCrear);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet2"));
  EXPECT_EQ(texto("total"), QStringLiteral("2"));
  EXPECT_EQ(w<TSelPanel>("SelPanel1")->StringListValues(),
            (QStringList{QStringLiteral("ni\u00f1as"), QStringLiteral("deshacer")}));

  // 2. Pressing the first row chooses niñas and turns to "Análisis".
  pulsaFila(0);
  EXPECT_EQ(texto("Frase"), QStringLiteral("ni\u00f1as"));
  EXPECT_TRUE(w<TJCheck>("JCheck1")->Checked());
  EXPECT_FALSE(w<TJCheck>("JCheck2")->Checked());
  EXPECT_FALSE(w<TSelPanel>("SelPanel1")->isVisible());
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet3"));
  EXPECT_TRUE(w("Corregir")->isEnabled());

  // 3. Answers typed with Enter after each are stored as the focus leaves the
  //    field; Enter in RichEdit7 lands on "Corregir".
  contesta({QStringLiteral(" ni\u00f1 "), {}, {}, {}, {}, QStringLiteral("o"), QStringLiteral("S")});
  EXPECT_EQ(foco(), w("Corregir"));
  EXPECT_EQ(estado().Respuestas[1][1], "ni\xF1");
  EXPECT_EQ(estado().Respuestas[6][1], "o");
  EXPECT_EQ(estado().Respuestas[7][1], "S");
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(campo(k)->toPlainText().contains(QLatin1Char('\n')));

  // 4. Enter on "Corregir" corrects: hits bold green, the failure annotated
  //    with its solution in bold red after the arrow.
  tecla(Qt::Key_Return);
  EXPECT_TRUE(formato(campo(1), 0, campo(1)->toPlainText().size(), kVerde, true));
  EXPECT_TRUE(formato(campo(7), 0, 1, kVerde, true));
  EXPECT_EQ(campo(6)->toPlainText(), QStringLiteral("o -> a"));
  EXPECT_TRUE(formato(campo(6), 0, 4, kNegro, false));
  EXPECT_TRUE(formato(campo(6), 4, 6, kRojo, true));
  EXPECT_EQ(texto("Taciertos"), QStringLiteral("2"));
  EXPECT_EQ(texto("TFallos"), QStringLiteral("1"));
  EXPECT_EQ(texto("resueltas"), QStringLiteral("1"));
  EXPECT_EQ(foco(), w("LeeFich"));
  EXPECT_FALSE(w("Corregir")->isEnabled());
  // A < F <= 2F: no face, a blank message.
  for (const char* cara : {"regular", "bien", "muybien", "mal"}) EXPECT_FALSE(w(cara)->isVisible()) << cara;
  EXPECT_EQ(texto("Label17"), QStringLiteral(" "));

  // The second word all right: three times more hits than failures, and the file is done.
  pulsaPestana(1);
  EXPECT_EQ(texto("Label17"), QString());
  pulsaFila(1);
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(campo(k)->toPlainText().isEmpty()) << k;
  contesta({QStringLiteral("hac"), QStringLiteral("des"), {}, {}, QStringLiteral("er"), {}, {}});
  pulsa("Corregir");
  EXPECT_TRUE(w("regular")->isVisible());
  EXPECT_TRUE(w("muybien")->isVisible());
  EXPECT_FALSE(w("bien")->isVisible());
  EXPECT_FALSE(w("mal")->isVisible());
  EXPECT_EQ(texto("Label17"), QStringLiteral("\u00a1 Abre un nuevo archivo para analizar !"));
  EXPECT_EQ(texto("Taciertos"), QStringLiteral("5"));
  EXPECT_EQ(texto("resueltas"), QStringLiteral("2"));

  // 5. Turning to "Palabras" by its tab shows the statistics: 5 hits, 1 failure.
  pulsaPestana(1);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet2"));
  EXPECT_TRUE(w<TSelPanel>("SelPanel1")->isVisible());
  EXPECT_EQ(w<QProgressBar>("ProgressBar6")->value(), 100);  // GÉNERO: its only answer wrong
  EXPECT_EQ(w<QProgressBar>("ProgressBar1")->value(), 0);    // LEXEMA: no failure
  EXPECT_EQ(texto("Label6"), QStringLiteral("1"));
  EXPECT_EQ(texto("Label8"), QStringLiteral("2"));
  EXPECT_EQ(texto("Label13"), QStringLiteral("0"));
  EXPECT_EQ(w<TLCDControl>("LCDControl1")->Number(), 83);
  EXPECT_EQ(w<TLCDControl>("LCDControl2")->Number(), 17);
  EXPECT_EQ(texto("Memo1"), QStringLiteral("ejemplo.txt = Aciertos: 83% Fallos:17%\r\n"));
  EXPECT_TRUE(errores.empty());
}

TEST_F(VentanaTest, CancellingTheFirstDialogLeavesTheDesignAndEveryTabAsksAgain) {
  abre();
  EXPECT_FALSE(visibleTrasCrear);
  EXPECT_EQ(preguntasFichero, 1);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet3"));
  EXPECT_EQ(texto("Frase"), QStringLiteral("PALABRA ANALIZADA:"));
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(campo(k)->toPlainText().isEmpty());
  EXPECT_TRUE(w("Corregir")->isEnabled());
  for (const char* cara : {"regular", "bien", "muybien", "mal"}) EXPECT_FALSE(w(cara)->isVisible());
  EXPECT_EQ(texto("Label17"), QString());

  // "Palabras" picked, dialog cancelled again: the panel with its design rows.
  pulsaPestana(1);
  EXPECT_EQ(preguntasFichero, 2);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet2"));
  auto* panel = w<TSelPanel>("SelPanel1");
  EXPECT_TRUE(panel->isVisible());
  ASSERT_EQ(panel->StringListValues().size(), 14);
  EXPECT_EQ(panel->StringListValues()[0], QStringLiteral("LEXEMAS Y MORFEMAS"));
  EXPECT_EQ(panel->StringListValues()[1], QString(41, QLatin1Char('-')));
  // With both totals 0 the statistics are not refreshed.
  EXPECT_EQ(texto("Memo1"), QString());

  // "Ayuda" picked, a file chosen: the load itself turns to "Palabras".
  ficheros = {fixture("ejemplo.txt")};
  pulsaPestana(0);
  EXPECT_EQ(preguntasFichero, 3);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet2"));
  EXPECT_EQ(texto("total"), QStringLiteral("2"));

  // Loaded: changing page no longer asks.
  pulsaPestana(2);
  EXPECT_EQ(preguntasFichero, 3);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet3"));
}

TEST_F(VentanaTest, ASecondFileKeepsTheCountersAndClearsTheMarks) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  pulsaFila(0);
  contesta({QStringLiteral("ni\u00f1"), {}, {}, {}, {}, QStringLiteral("a"), QStringLiteral("s")});
  pulsa("Corregir");
  pulsaPestana(1);
  pulsaFila(1);
  ASSERT_TRUE(w<TJCheck>("JCheck1")->Checked());
  ASSERT_EQ(texto("Taciertos"), QStringLiteral("3"));

  ficheros = {fixture("quince_palabras.txt")};
  pulsa("LeeFich");
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet2"));
  EXPECT_EQ(texto("total"), QStringLiteral("14"));
  for (int n = 1; n <= 14; ++n) EXPECT_FALSE(w<TJCheck>(QStringLiteral("JCheck%1").arg(n))->Checked()) << n;
  EXPECT_EQ(estado().TotalAciertos, 3);
  EXPECT_EQ(texto("Taciertos"), QStringLiteral("3"));
  // The statistics still cover the first file's word, under the new file's name.
  pulsa("VerEstadistica");
  EXPECT_EQ(texto("Memo1"), QStringLiteral("quince_palabras.txt = Aciertos: 100% Fallos:0%\r\n"));
  EXPECT_EQ(texto("Label8"), QStringLiteral("1"));
}

TEST_F(VentanaTest, AnswerFieldsKeepOneLineAndTheirLimits) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  pulsaFila(0);

  // RichEdit1 has no limit of its own, RichEdit2..7 refuse typing beyond 80.
  const QString largo(85, QLatin1Char('x'));
  QTest::mouseClick(campo(1)->viewport(), Qt::LeftButton);
  teclea(largo);
  EXPECT_EQ(campo(1)->toPlainText().size(), 85);
  QTest::mouseClick(campo(2)->viewport(), Qt::LeftButton);
  EXPECT_EQ(estado().Respuestas[1][1].size(), 66u);  // stored cut to 66
  teclea(largo);
  EXPECT_EQ(campo(2)->toPlainText().size(), 80);

  // A paste loses its line breaks and is cut to what fits.
  campo(3)->setFocus();
  campo(3)->ponTexto(QString(78, QLatin1Char('y')));
  QApplication::clipboard()->setText(QStringLiteral("a\nb\r\nc"));
  campo(3)->paste();
  EXPECT_EQ(campo(3)->toPlainText(), QString(78, QLatin1Char('y')) + QStringLiteral("ab"));
  campo(4)->setFocus();
  campo(4)->paste();
  EXPECT_EQ(campo(4)->toPlainText(), QStringLiteral("abc"));

  // Up in RichEdit4 goes back to RichEdit3 and stores RichEdit4's answer;
  // Down goes on.
  tecla(Qt::Key_Up);
  EXPECT_EQ(foco(), campo(3));
  EXPECT_EQ(estado().Respuestas[4][1], "abc");
  tecla(Qt::Key_Down);
  EXPECT_EQ(foco(), campo(4));
  EXPECT_EQ(campo(4)->toPlainText(), QStringLiteral("abc"));  // the arrow itself did nothing

  // Emptying a field and leaving it keeps what was stored.
  campo(4)->clear();
  tecla(Qt::Key_Return);
  EXPECT_EQ(foco(), campo(5));
  EXPECT_EQ(estado().Respuestas[4][1], "abc");
}

// The accelerator Alt+C presses "Corregir" without taking the focus from the
// field being typed in; that field's text still takes part in the correction.
TEST_F(VentanaTest, TheAcceleratorCorrectsWithTheTextOfTheFocusedField) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  pulsaFila(0);
  QTest::mouseClick(campo(1)->viewport(), Qt::LeftButton);
  teclea(QStringLiteral("ni\u00f1"));
  ASSERT_EQ(v->controlConFoco(), telvio::Control::RichEdit1);
  // What the accelerator does: a click that leaves the focus where it is.
  w<QAbstractButton>("Corregir")->click();
  EXPECT_EQ(foco(), w("LeeFich"));
  EXPECT_FALSE(w("Corregir")->isEnabled());
  EXPECT_EQ(estado().AciertosCategoria[1], 1);
  EXPECT_TRUE(formato(campo(1), 0, 3, kVerde, true));
}

TEST_F(VentanaTest, TheHelpPageShowsSixLinesAboveTheLesson) {
  abre();
  auto* ayuda = w<QTextEdit>("RichEdit23");
  const QStringList lineas = ayuda->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lineas.size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lineas[i].startsWith(QLatin1Char(' '))) << i;
  EXPECT_TRUE(lineas[1].endsWith(QStringLiteral("resuelta. ")));
  EXPECT_EQ(lineas[5], QString(74, QLatin1Char('_')));
  // Every line fits the field, with no scrolling.
  EXPECT_LE(ayuda->document()->size().height(), ayuda->viewport()->height());
  EXPECT_LE(ayuda->document()->idealWidth(), ayuda->viewport()->width());

  // The lesson below it is drawn when the page is first shown.
  auto* leccion = w<QLabel>("Image2");
  EXPECT_GE(leccion->y(), ayuda->geometry().bottom());
  EXPECT_TRUE(leccion->pixmap().isNull());
  ficheros = {std::nullopt};
  pulsaPestana(0);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet1"));
  EXPECT_FALSE(leccion->pixmap().isNull());
}

TEST_F(VentanaTest, TheResultsMailGoesOnceWithNameAndEveryWordCorrected) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  TDatosBox datos(v->motor());
  TAboutBox acerca(nullptr, {}, [] { return std::optional<telvio::EstadoMemoria>(); });
  v->ponDialogos(&acerca, &datos);
  // "Información" shows the information dialog, titled "Telvio" from then on.
  pulsa("Ayuda");
  EXPECT_TRUE(acerca.isVisible());
  EXPECT_EQ(acerca.Label1->text(), QStringLiteral("Telvio"));
  acerca.hide();

  // Not every word corrected: the warning, nothing sent.
  pulsa("Correo");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].titulo, QStringLiteral("Aviso"));
  EXPECT_EQ(mensajes[0].texto, QString::fromUtf8(telvio::cp1252AUtf8(telvio::textos::avisoCorreo())));
  EXPECT_TRUE(correo.pasos.empty());

  corrigeLasDosPalabras();

  // The name through the pupil-data dialog.
  pulsa("Edicion");
  ASSERT_TRUE(datos.isVisible());
  QTest::keyClicks(datos.Alumno, QStringLiteral("Ana Ruiz"));
  QTest::keyClicks(datos.curso, QStringLiteral("2B"));
  QTest::mouseClick(datos.BitBtn1, Qt::LeftButton);
  EXPECT_FALSE(datos.isVisible());

  pulsa("Correo");
  EXPECT_EQ(correo.pasos, (std::vector<std::string>{"conecta", "envia", "desconecta"}));
  ASSERT_EQ(correo.enviados.size(), 1u);
  EXPECT_EQ(correo.enviados[0].cuerpo, "Ana Ruiz, 2B  ejemplo.txt = Aciertos: 0% Fallos:100%\r\n");
  ASSERT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(mensajes[1].titulo, QStringLiteral("Mensaje de correo:"));
  EXPECT_TRUE(mensajes[1].texto.contains(QStringLiteral("\u00a1LOS RESULTADOS SE HAN ENVIADO!")));

  // Sent: a second press does nothing, and closing asks nothing.
  pulsa("Correo");
  EXPECT_EQ(correo.pasos.size(), 3u);
  EXPECT_EQ(mensajes.size(), 2u);
  EXPECT_TRUE(v->close());
  EXPECT_EQ(preguntasSalida, 0);
}

TEST_F(VentanaTest, MailClientErrorsReachTheErrorBoxAndTheWindowGoesOn) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  v->motor().BitBtn1Click("Ana", "");
  corrigeLasDosPalabras();

  // The client's own error: its text in the error box, and a new attempt is possible.
  correo.alConectar = [] { throw telvio::ErrorCorreo("Connection refused"); };
  pulsa("Correo");
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_EQ(errores[0], QStringLiteral("Connection refused"));
  EXPECT_FALSE(estado().ResultadosEnviados);

  // An error nobody handles still ends in the error box, not in the program's end.
  correo.alConectar = [] { throw 42; };
  pulsa("Correo");
  ASSERT_EQ(errores.size(), 2u);
  EXPECT_FALSE(errores[1].isEmpty());
  EXPECT_TRUE(v->isVisible());

  correo.alConectar = nullptr;
  pulsa("Correo");
  EXPECT_TRUE(estado().ResultadosEnviados);
}

TEST_F(VentanaTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
  ficheros = {fixture("no_existe.txt")};
  abre();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_TRUE(errores[0].startsWith(QStringLiteral("No se puede abrir el fichero")))
      << errores[0].toStdString();
  EXPECT_TRUE(errores[0].contains(QStringLiteral("no_existe.txt")));
  EXPECT_FALSE(estado().ArchivoCargado);
  EXPECT_EQ(pagina(), QStringLiteral("TabSheet3"));
  EXPECT_EQ(texto("total"), QStringLiteral("0"));
}

TEST_F(VentanaTest, ClosingWithCorrectedWordsNotSentAsksFirst) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  QSignalSpy cerrada(v.get(), &TPagesDlg::cerrada);

  // Nothing corrected yet: no question would be asked (checked on a copy of the state).
  EXPECT_EQ(estado().TotResueltas(), 0);

  pulsaFila(0);
  pulsa("Corregir");
  respuestaSalida = TPagesDlg::Salida::Quedarse;
  EXPECT_FALSE(v->close());
  EXPECT_EQ(preguntasSalida, 1);
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(cerrada.count(), 0);

  respuestaSalida = TPagesDlg::Salida::Salir;
  EXPECT_TRUE(v->close());
  EXPECT_EQ(preguntasSalida, 2);
  EXPECT_FALSE(v->isVisible());
  EXPECT_EQ(cerrada.count(), 1);
}

// The close question's third answer saves the results first: the window
// closes once they are saved, and stays when the pupil cancels the dialog.
TEST_F(VentanaTest, ClosingWithUnsentResultsCanSaveThemFirst) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  pulsaFila(0);
  pulsa("Corregir");
  respuestaSalida = TPagesDlg::Salida::Guardar;

  ficheroResultados.reset();
  EXPECT_FALSE(v->close());
  EXPECT_TRUE(v->isVisible());
  EXPECT_TRUE(correo.guardados.empty());
  EXPECT_EQ(nombresPropuestos, std::vector<QString>{QStringLiteral("resultados-ejemplo-alumno.eml")});

  ficheroResultados = QStringLiteral("/media/usb/resultados.eml");
  EXPECT_TRUE(v->close());
  ASSERT_EQ(correo.guardados.size(), 1u);
  EXPECT_EQ(correo.guardados[0].second, "/media/usb/resultados.eml");
  ASSERT_TRUE(correo.guardados[0].first.estado.has_value());
  EXPECT_TRUE(correo.guardados[0].first.estado->Resuelta[1]);
  EXPECT_FALSE(v->isVisible());
}

// The real boxes: the close question and the send error box both carry the
// button that saves, and pressing it in the error box leads to the saving.
TEST_F(VentanaTest, TheSendErrorBoxOffersToSaveTheResults) {
  const QString guardar = QStringLiteral("Guardar los resultados en un archivo\u2026");
  auto pregunta = telvio::caja(telvio::TipoCaja::ConfirmaSalida, nullptr);
  ASSERT_NE(telvio::botonGuardar(*pregunta), nullptr);
  EXPECT_EQ(telvio::botonGuardar(*pregunta)->text(), guardar);
  EXPECT_EQ(pregunta->defaultButton(), pregunta->button(QMessageBox::No));

  auto caja =
      telvio::caja(telvio::TipoCaja::ErrorEnvio, nullptr, QStringLiteral("No se pudo enviar el correo: x"));
  EXPECT_EQ(caja->icon(), QMessageBox::Critical);
  EXPECT_EQ(caja->text(), QStringLiteral("No se pudo enviar el correo: x"));
  ASSERT_NE(telvio::botonGuardar(*caja), nullptr);
  EXPECT_EQ(telvio::botonGuardar(*caja)->text(), guardar);
  EXPECT_EQ(caja->defaultButton(), caja->button(QMessageBox::Ok));

  // The window's own box, answered by pressing its button.
  ficheros = {fixture("ejemplo.txt")};
  cajaErrorEnvioReal = true;
  abre();
  v->motor().BitBtn1Click("Ana", "");
  corrigeLasDosPalabras();
  correo.alConectar = [] { throw telvio::ErrorCorreo("No se pudo enviar el correo: sin red"); };
  ficheroResultados = QStringLiteral("/tmp/resultados.eml");
  QString textoCaja;
  QTimer::singleShot(0, [&] {
    auto* activa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!activa) return;
    textoCaja = activa->text();
    telvio::botonGuardar(*activa)->click();
  });
  pulsa("Correo");
  EXPECT_EQ(textoCaja, QStringLiteral("No se pudo enviar el correo: sin red"));
  ASSERT_EQ(correo.guardados.size(), 1u);
  EXPECT_EQ(correo.guardados[0].second, "/tmp/resultados.eml");
  EXPECT_FALSE(estado().ResultadosEnviados);
}

TEST_F(VentanaTest, ClosingWithNothingCorrectedClosesAtOnce) {
  ficheros = {fixture("ejemplo.txt")};
  abre();
  pulsaFila(0);  // chosen, not corrected
  EXPECT_TRUE(v->close());
  EXPECT_EQ(preguntasSalida, 0);
}

TEST_F(VentanaTest, TheCloseQuestionIsSpanishWithNoAsDefault) {
  auto caja = telvio::caja(telvio::TipoCaja::ConfirmaSalida, nullptr);
  EXPECT_EQ(caja->text(),
            QStringLiteral("Los resultados no se han enviado. \u00bfQuieres salir de todos modos?"));
  EXPECT_EQ(caja->button(QMessageBox::Yes)->text(), QStringLiteral("S\u00ed"));
  EXPECT_EQ(caja->button(QMessageBox::No)->text(), QStringLiteral("No"));
  EXPECT_EQ(caja->defaultButton(), caja->button(QMessageBox::No));
}

TEST(CajaMensaje, ShowsTheEnginesLinesWithoutIconAndAnOkButton) {
  const std::string aviso = telvio::textos::avisoCorreo();
  auto caja = telvio::caja(telvio::TipoCaja::Mensaje, nullptr, QString::fromUtf8(telvio::cp1252AUtf8(aviso)),
                           QStringLiteral("Aviso"));
  EXPECT_EQ(caja->windowTitle(), QStringLiteral("Aviso"));
  EXPECT_EQ(caja->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(caja->textFormat(), Qt::PlainText);
  const QStringList lineas = caja->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lineas.size(), 6);
  EXPECT_EQ(lineas[0], QString(48, QLatin1Char(' ')));
  EXPECT_EQ(lineas[5], QStringLiteral("  Telvio - Drelmont   "));
  EXPECT_FALSE(caja->text().contains(QLatin1Char('\r')));
  EXPECT_EQ(caja->standardButtons(), QMessageBox::Ok);
}

// The real file dialog: the filter's text exactly, its pattern matching
// upper- and lower-case names, the chosen path handed back.
TEST(DialogoFichero, ShowsTheExactFilterAndMatchesAnyCase) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  for (const char* n : {"mayus.TXT", "minus.txt", "otro.doc"}) {
    QFile f(carpeta.filePath(QLatin1String(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QStringList filtros, vistos;
  QString comboVisible;
  QTimer vigia;
  vigia.setInterval(20);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    QFileDialog* dialogo = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialogo = d;
    if (!dialogo) return;
    vigia.stop();
    filtros = dialogo->nameFilters();
    if (auto* combo = dialogo->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      comboVisible = combo->currentText();
    auto* modelo = dialogo->proxyModel();
    const auto listaVista = [&] {
      vistos.clear();
      const QModelIndex raiz = modelo->mapFromSource(
          qobject_cast<QFileSystemModel*>(modelo->sourceModel())->index(carpeta.path()));
      for (int i = 0; i < modelo->rowCount(raiz); ++i) vistos << modelo->index(i, 0, raiz).data().toString();
      return vistos.size() >= 2;
    };
    espera(listaVista);
    // The dialog takes the file once its background listing has caught up
    // (which may also reset the selection).
    espera([&] {
      dialogo->selectFile(carpeta.filePath(QStringLiteral("minus.txt")));
      // selectFile leaves the name field alone while it has the focus (the
      // dialog may already be active): type the name there, as the pupil does.
      if (auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        nombre->setText(QStringLiteral("minus.txt"));
      static_cast<QDialog*>(dialogo)->accept();
      return !dialogo->isVisible();
    });
    if (dialogo->isVisible()) {
      ADD_FAILURE() << "the dialog did not take the file; it listed "
                    << vistos.join(QLatin1Char(' ')).toStdString();
      dialogo->reject();
    }
  });
  vigia.start();
  const auto elegido = telvio::dialogoFichero(
      nullptr, carpeta.path(), QStringLiteral("Archivos de texto (*.TXT)"), {QStringLiteral("*.TXT")});
  EXPECT_EQ(filtros, QStringList{QStringLiteral("Archivos de texto (*.TXT)")});
  EXPECT_EQ(comboVisible, QStringLiteral("Archivos de texto (*.TXT)"));
  vistos.sort();
  EXPECT_EQ(vistos, (QStringList{QStringLiteral("mayus.TXT"), QStringLiteral("minus.txt")}));
  ASSERT_TRUE(elegido.has_value());
  EXPECT_EQ(*elegido, carpeta.filePath(QStringLiteral("minus.txt")));
}

// The prepared lessons are among the file dialog's places, next to the
// desktop's own, with every place's name read whole; this build has its copy
// of them.
TEST(DialogoFichero, OffersTheLessonsAmongItsPlaces) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  const QString lecciones = telvio::carpetaLecciones();
  ASSERT_FALSE(lecciones.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(QDir(lecciones).filePath(QStringLiteral("01-1eso-plurales.txt"))));

  QList<QUrl> lugares;
  int ancho = -1, necesita = 0;
  QTimer vigia;
  vigia.setInterval(20);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        vigia.stop();
        lugares = d->sidebarUrls();
        if (auto* lista = d->findChild<QListView*>(QStringLiteral("sidebar"))) {
          ancho = lista->viewport()->width();
          necesita = lista->sizeHintForColumn(0);
        }
        d->reject();
      }
  });
  vigia.start();
  const auto elegido = telvio::dialogoFichero(
      nullptr, carpeta.path(), QStringLiteral("Archivos de texto (*.TXT)"), {QStringLiteral("*.TXT")});
  EXPECT_FALSE(elegido.has_value());
  EXPECT_EQ(lugares.count(QUrl::fromLocalFile(lecciones)), 1);
  EXPECT_GT(lugares.size(), 1) << "the desktop's own places stay";
  EXPECT_GE(ancho, necesita) << "the places' names are cut";
}

// Places that share a folder's name read apart, by as many parent folders as
// it takes; every other place keeps its own name.
TEST(DialogoFichero, PlacesOfTheSameNameReadApart) {
  struct Caso {
    const char* nombre;
    QStringList rutas;
    QStringList nombres;
  };
  const Caso casos[] = {
      {"UnaSola", {"/", "/root", "/usr/share/telvio/lecciones"}, {"", "root", "lecciones"}},
      {"ElArbolDeFuentesYElDeCompilacion",
       {"/home/ana", "/src/telvio/ejemplos/lecciones", "/src/telvio/build/share/telvio/lecciones"},
       {"ana", "lecciones (ejemplos)", "lecciones (telvio)"}},
      {"LasInstaladasYUnaCopia",
       {"/usr/share/telvio/lecciones", "/src/build/share/telvio/lecciones"},
       {"lecciones (usr/share/telvio)", "lecciones (build/share/telvio)"}},
      {"UnaDentroDeOtraRuta", {"/a/lecciones", "/b/a/lecciones"}, {"lecciones (a)", "lecciones (b/a)"}},
      {"TresConElMismoNombre",
       {"/x/uno/lecciones", "/x/dos/lecciones", "/y/dos/lecciones"},
       {"lecciones (uno)", "lecciones (x/dos)", "lecciones (y/dos)"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(telvio::nombresLugares(c.rutas), c.nombres);
  }
}

// Qt keeps the dialog's places from one dialog to the next (QtProject.conf):
// the lessons of another copy of the program and this one's by a linked path
// come back with the desktop's own. Each folder is one place, and the two
// "lecciones" left read apart.
TEST(DialogoFichero, EachFolderIsOnePlaceAndLikeNamedPlacesReadApart) {
  const QString lecciones = telvio::carpetaLecciones();
  ASSERT_FALSE(lecciones.isEmpty());
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  const QString otrasLecciones = otra.filePath(QStringLiteral("ejemplos/lecciones"));
  ASSERT_TRUE(QDir().mkpath(otrasLecciones));
  const QString enlace = otra.filePath(QStringLiteral("enlace"));
  ASSERT_TRUE(QFile::link(lecciones, enlace));
  {
    QSettings guardados(QSettings::UserScope, QStringLiteral("QtProject"));
    guardados.setValue(
        QStringLiteral("FileDialog/shortcuts"),
        QStringList{QStringLiteral("file:"), QUrl::fromLocalFile(QDir::homePath()).toString(),
                    QUrl::fromLocalFile(otrasLecciones).toString(), QUrl::fromLocalFile(enlace).toString()});
    // Qt reads the places back only beside the other things it keeps.
    guardados.setValue(QStringLiteral("FileDialog/qtVersion"), QStringLiteral(QT_VERSION_STR));
    guardados.setValue(QStringLiteral("FileDialog/sidebarWidth"), 100);
  }

  QList<QUrl> lugares;
  QStringList nombres;
  QTimer vigia;
  vigia.setInterval(20);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        vigia.stop();
        lugares = d->sidebarUrls();
        auto* lista = d->findChild<QListView*>(QStringLiteral("sidebar"));
        // Once the dialog has read its folders, as the pupil sees it.
        QTest::qWait(200);
        for (int fila = 0; lista && fila < lista->model()->rowCount(); ++fila)
          nombres << lista->model()->index(fila, 0).data().toString();
        d->reject();
      }
  });
  vigia.start();
  telvio::dialogoFichero(nullptr, otra.path(), QStringLiteral("Archivos de texto (*.TXT)"),
                         {QStringLiteral("*.TXT")});
  QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));

  QStringList carpetas;
  for (const QUrl& u : lugares)
    if (u.isLocalFile() && !u.toLocalFile().isEmpty())
      carpetas << QFileInfo(u.toLocalFile()).canonicalFilePath();
  EXPECT_EQ(carpetas.count(lecciones), 1) << carpetas.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(carpetas.count(QFileInfo(otrasLecciones).canonicalFilePath()), 1);
  EXPECT_EQ(carpetas.removeDuplicates(), 0);
  EXPECT_TRUE(nombres.contains(QStringLiteral("lecciones (ejemplos)"))) << nombres.join(", ").toStdString();
  EXPECT_TRUE(nombres.contains(QStringLiteral("lecciones (telvio)"))) << nombres.join(", ").toStdString();
  EXPECT_FALSE(nombres.contains(QStringLiteral("lecciones")));
}

TEST_F(VentanaTest, TheWindowIsFixedOnTopAndCentred) {
  abre();
  EXPECT_EQ(v->size(), QSize(699, 601));
  EXPECT_EQ(v->minimumSize(), v->maximumSize());
  EXPECT_TRUE(v->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Lexemas y morfemas"));
  const QRect pantalla = v->screen()->availableGeometry();
  const QRect marco = v->frameGeometry();
  SCOPED_TRACE(::testing::Message() << "frame " << marco.x() << "," << marco.y() << " " << marco.width()
                                    << "x" << marco.height() << " on " << pantalla.width() << "x"
                                    << pantalla.height());
  EXPECT_LE(std::abs((marco.left() - pantalla.left()) - (pantalla.right() - marco.right())), 1);
  EXPECT_LE(std::abs((marco.top() - pantalla.top()) - (pantalla.bottom() - marco.bottom())), 1);
  // The tab chain of the analysis page.
  for (int k = 1; k <= 7; ++k) {
    v->enfocaSiguiente(telvio::campoRespuesta(k), true);
    if (k < 7) {
      EXPECT_EQ(foco(), campo(k + 1));
    }
  }
  EXPECT_EQ(foco(), w("Corregir"));
  EXPECT_EQ(v->controlConFoco(), telvio::Control::Corregir);
}

// A malformed word file at start: its message, then the program ends at once
// with code 0 (the real end of the process, in a child).
TEST(VentanaMuerte, AMalformedFileAtStartEndsTheProgramWithItsMessage) {
  EXPECT_EXIT(
      {
        TPagesDlg::Opciones o;
        o.pideFichero = [](const QString&, const QString&) {
          return std::optional<QString>(fixture("clave_minusculas.txt"));
        };
        o.mensaje = [](const QString& t, const QString&) { std::fprintf(stderr, "[%s]\n", qPrintable(t)); };
        TPagesDlg v(o);
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(0), "\\[ERROR EN FICHERO DE FRASES\\]");
}

TEST(TextosEspanoles, TheToolkitsOwnTextsAreSpanish) {
  // Installed once for the whole test program (see main).
  QMessageBox caja;
  caja.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(caja.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("Aceptar"));
  EXPECT_EQ(caja.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

}  // namespace

// The program's own mail client comes from its module at the first sending:
// with no settings at all the loaded client itself refuses, naming the key.
TEST(CorreoDiferido, LoadsTheMailModuleOnFirstUse) {
  const telvio::prueba::CarpetasAjustes sinAjustes;
  CorreoDiferido correo(nullptr);
  try {
    correo.conecta();
    ADD_FAILURE() << "connected without settings";
  } catch (const telvio::ErrorCorreo& e) {
    const QString texto = QString::fromUtf8(telvio::cp1252AUtf8(e.what()));
    EXPECT_FALSE(texto.startsWith(QStringLiteral("No se puede cargar"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Host"))) << texto.toStdString();
  }
  correo.desconecta();
}

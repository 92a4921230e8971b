/*
 * Tests the information dialog: its memory figures, the ways to show and hide it, its layout and
 * its link. The dialog takes an address and a function that reads the memory, so most tests give
 * it fixed ones. A press on the link tries the desktop, then netscape, then iexplore, and ends
 * with a notice if they all fail; these steps are replaceable functions in caja.enlace, and the
 * tests swap them for ones that record the attempts. NavegadorFalso goes further and starts a real
 * process, a script on a temporary PATH.
 */
#include "ReaboutTelvio.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Captura.h"

namespace {

const QString kDireccion = QStringLiteral("https://www.kestova.es/drelmont");

telvio::EstadoMemoria dosGigas() { return {2097152, 45}; }

// A dialog whose memory comes from a fixed reading.
class AboutBox : public ::testing::Test {
 protected:
  // Built afresh for each test, with an address and a reading that do not depend on the machine.
  TAboutBox caja{nullptr, kDireccion, [] { return std::optional(dosGigas()); }};
};

TEST(AboutBoxMemoria, LasCifrasSeTomanUnaVezAlCrearlo) {
  // Declared before the dialog, whose reading function refers to it, so that it outlives the
  // dialog.
  int lecturas = 0;
  TAboutBox caja(nullptr, kDireccion, [&lecturas] {
    ++lecturas;
    // Each reading would differ: the first gives 1000000 kB and 10 %, a second would give 2000000
    // kB and 20 %. A repeated reading would therefore show in the labels as well as in the
    // counter.
    return std::optional(telvio::EstadoMemoria{1000000LL * lecturas, 10 * lecturas});
  });
  // Kept to compare with later; only its ending is checked against a fixed text, since the digit
  // grouping depends on a locale.
  const QString fisica = caja.PhysMem->text();
  const QString carga = caja.FreeRes->text();
  EXPECT_EQ(carga, QStringLiteral("10 %"));
  EXPECT_TRUE(fisica.endsWith(QStringLiteral(" KB"))) << fisica.toStdString();

  caja.show();
  caja.OKButtonClick();
  // Opening from the help menu is one more way to show the dialog, and it must not read the memory
  // again either.
  caja.muestraDesdeAyuda();
  caja.hide();
  caja.show();

  EXPECT_EQ(lecturas, 1);
  EXPECT_EQ(caja.PhysMem->text(), fisica);
  EXPECT_EQ(caja.FreeRes->text(), carga);
}

TEST(AboutBoxMemoria, SinLecturaQuedanLosCeros) {
  TAboutBox caja(nullptr, kDireccion, [] { return std::optional<telvio::EstadoMemoria>(); });
  // With no reading the labels show a bare "0", without the "KB" or "%" that a real figure
  // carries.
  EXPECT_EQ(caja.PhysMem->text(), QStringLiteral("0"));
  EXPECT_EQ(caja.FreeRes->text(), QStringLiteral("0"));
}

TEST(AboutBoxMemoria, LaDeEsteOrdenadorTieneFormaDeCifras) {
  // Without a third argument the dialog does its own reading, so this test needs a machine where
  // that works.
  TAboutBox caja(nullptr, kDireccion);
  EXPECT_TRUE(caja.PhysMem->text().endsWith(QStringLiteral(" KB")));
  EXPECT_TRUE(caja.FreeRes->text().endsWith(QStringLiteral(" %")));
}

TEST_F(AboutBox, AyudaMuestraElDialogoYLoLlamaTelvio) {
  // The text before the dialog is opened from the help; it has to differ from "Telvio", or the
  // change checked below would prove nothing.
  const QString largo = caja.Label1->text();
  EXPECT_NE(largo, QStringLiteral("Telvio"));
  EXPECT_FALSE(largo.isEmpty());
  caja.show();
  guardaCaptura(caja, QStringLiteral("AboutBox"));
  caja.hide();

  caja.muestraDesdeAyuda();
  guardaCaptura(caja, QStringLiteral("AboutBox-Ayuda"));
  EXPECT_TRUE(caja.isVisible());
  EXPECT_FALSE(caja.isModal());
  EXPECT_EQ(caja.Label1->text(), QStringLiteral("Telvio"));

  caja.OKButtonClick();
  EXPECT_FALSE(caja.isVisible());
  caja.show();
  // The short name stays: a plain show() afterwards does not bring the long text back.
  EXPECT_EQ(caja.Label1->text(), QStringLiteral("Telvio"));
}

TEST_F(AboutBox, OkIntroYEscapeLoOcultan) {
  for (const auto tecla : {Qt::Key_Return, Qt::Key_Escape}) {
    // Shown again on each pass, because the key before has just hidden it.
    caja.show();
    // Sent to the dialog, not to the button, so Return has to reach OK by way of the default
    // button.
    QTest::keyClick(&caja, tecla);
    EXPECT_FALSE(caja.isVisible()) << tecla;
  }
  caja.show();
  QTest::mouseClick(caja.OKButton, Qt::LeftButton);
  EXPECT_FALSE(caja.isVisible());
  EXPECT_TRUE(caja.OKButton->isDefault());
}

// The link: which attempt succeeds, and what was tried.
struct CasoEnlace {
  const char* nombre;
  int acierta;  // 1 desktop, 2 netscape, 3 iexplore, 0 none
  // Everything tried, in order, a notice included.
  std::vector<std::string> intentos;
};

void PrintTo(const CasoEnlace& c, std::ostream* os) { *os << c.nombre; }

class Enlace : public AboutBox, public ::testing::WithParamInterface<CasoEnlace> {};

TEST_P(Enlace, IntentaEnOrdenHastaQueUnoFunciona) {
  const CasoEnlace& c = GetParam();
  std::vector<std::string> intentos;
  // Replacing these functions also keeps the test from opening a real browser. Returning true
  // means that the address was opened and ends the search.
  caja.enlace.abreConEscritorio = [&](const QUrl& url) {
    intentos.push_back("escritorio " + url.toString().toStdString());
    return c.acierta == 1;
  };
  caja.enlace.iniciaNavegador = [&](const QString& programa, const QString& direccion) {
    intentos.push_back(programa.toStdString() + " " + direccion.toStdString());
    return (programa == QLatin1String("netscape") && c.acierta == 2) ||
           (programa == QLatin1String("iexplore") && c.acierta == 3);
  };
  caja.enlace.avisa = [&](const QString& texto) { intentos.push_back("aviso " + texto.toStdString()); };
  caja.show();

  // A click on the label, so the path from mouse press to Label6Click is covered too.
  QTest::mouseClick(caja.Label6, Qt::LeftButton);

  // Comparing whole lists checks the order and also that nothing was tried after a success.
  EXPECT_EQ(intentos, c.intentos);
}

const std::string kEscritorio = "escritorio https://www.kestova.es/drelmont";
const std::string kNetscape = "netscape https://www.kestova.es/drelmont";
const std::string kIexplore = "iexplore https://www.kestova.es/drelmont";

// With acierta at 2 the desktop fails and netscape succeeds, so iexplore must not appear in the
// list. The notice is compared as UTF-8, which is what toStdString gives; there ó is \xC3\xB3.
INSTANTIATE_TEST_SUITE_P(
    Casos, Enlace,
    ::testing::Values(CasoEnlace{"ElEscritorioLaAbre", 1, {kEscritorio}},
                      CasoEnlace{"NetscapeLaAbre", 2, {kEscritorio, kNetscape}},
                      CasoEnlace{"IexploreLaAbre", 3, {kEscritorio, kNetscape, kIexplore}},
                      CasoEnlace{"NingunoAvisaUnaVez",
                                 0,
                                 {kEscritorio, kNetscape, kIexplore,
                                  "aviso Lo siento, no se encontr\xC3\xB3 tu navegador"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(AboutBox, ElAvisoEsUnaCajaConOkYSinIcono) {
  // Both ways of opening fail but avisa keeps its own function, so the real message box comes up.
  caja.enlace.abreConEscritorio = [](const QUrl&) { return false; };
  caja.enlace.iniciaNavegador = [](const QString&, const QString&) { return false; };
  int cajas = 0;
  QString texto;
  // Starts as a value the box must not have, so that NoIcon can only come from the box itself.
  QMessageBox::Icon icono = QMessageBox::Critical;
  QMessageBox::StandardButtons botones;
  // The box is modal: answer it from the event loop it runs.
  std::function<void()> responde = [&] {
    auto* aviso = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!aviso) {
      // The box may not be up yet; look again in 10 ms.
      QTimer::singleShot(10, responde);
      return;
    }
    ++cajas;
    // Everything is copied before the click, because the click closes the box and it may not exist
    // afterwards.
    texto = aviso->text();
    icono = aviso->icon();
    botones = aviso->standardButtons();
    aviso->button(QMessageBox::Ok)->click();
  };
  // Must be queued before Label6Click, which does not return until the box is answered; the timer
  // fires inside the event loop of the box.
  QTimer::singleShot(0, responde);
  caja.show();

  caja.Label6Click();

  EXPECT_EQ(cajas, 1);
  EXPECT_EQ(texto, QStringLiteral("Lo siento, no se encontró tu navegador"));
  EXPECT_EQ(icono, QMessageBox::NoIcon);
  EXPECT_EQ(botones, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// A stand-in browser on the program path that writes down how it was started.
class NavegadorFalso : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(carpeta.isValid());
    // The whole process shares PATH, so it is saved here and put back in TearDown; otherwise later
    // tests would search the temporary folder.
    rutaAnterior = qgetenv("PATH");
    registro = carpeta.filePath(QStringLiteral("argumentos.txt"));
  }
  void TearDown() override { qputenv("PATH", rutaAnterior); }

  // Writes a shell script under the given name and makes its folder the entire PATH.
  void instala(const QString& nombre) {
    QFile guion(carpeta.filePath(nombre));
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    // The script writes the number of arguments and then each one on its own line. It writes to a
    // .tmp file and renames it, so argumentos() never reads a half-written record. /bin/mv needs
    // its full path because PATH no longer holds the system folders.
    guion.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n/bin/mv '%1.tmp' '%1'\n")
                    .arg(registro)
                    .toUtf8());
    // Closing flushes the script to disk before anything tries to run it.
    guion.close();
    guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Replaces PATH rather than adding to it, so a browser installed on the machine cannot be
    // found by accident.
    qputenv("PATH", carpeta.path().toLocal8Bit());
  }

  // The program runs as a separate process, so this waits up to five seconds for its record. If
  // none appears the list is empty and the comparison in the test fails.
  QStringList argumentos() {
    QElapsedTimer reloj;
    reloj.start();
    while (!QFile::exists(registro) && reloj.elapsed() < 5000) QTest::qWait(20);
    QFile f(registro);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The last line ends in a newline, which would leave an empty item at the end.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir carpeta;
  QByteArray rutaAnterior;
  QString registro;
};

TEST_F(NavegadorFalso, SeIniciaConLaDireccionComoUnicoArgumento) {
  instala(QStringLiteral("netscape"));
  // A shell would split this at the blank, cut it at & and run $(id). The record must hold a count
  // of 1 and the address unchanged, which shows that no shell took part.
  const QString direccion = QStringLiteral("https://www.kestova.es/a b?x=1&y=$(id)");

  EXPECT_TRUE(TAboutBox::iniciaNavegador(QStringLiteral("netscape"), direccion));

  EXPECT_EQ(argumentos(), (QStringList{QStringLiteral("1"), direccion}));
}

TEST_F(NavegadorFalso, UnProgramaQueNoEstaEnLaRutaNoSeInicia) {
  // A browser is installed under another name, so the search has a real folder to look in and must
  // still find neither iexplore nor iexplore.exe.
  instala(QStringLiteral("netscape"));
  EXPECT_FALSE(TAboutBox::iniciaNavegador(QStringLiteral("iexplore"), kDireccion));
  EXPECT_FALSE(TAboutBox::iniciaNavegador(QStringLiteral("iexplore.exe"), kDireccion));
}

// Places and texts of the layout.
struct CasoLugar {
  const char* control;
  QPoint esquina;
  QSize tamano;  // empty: only the corner is fixed
  QString texto;
};

void PrintTo(const CasoLugar& c, std::ostream* os) { *os << c.control; }

class LugaresAbout : public AboutBox, public ::testing::WithParamInterface<CasoLugar> {};

TEST_P(LugaresAbout, EstaDondeDiceElDiseno) {
  const CasoLugar& c = GetParam();
  auto* w = caja.findChild<QWidget*>(QString::fromLatin1(c.control));
  ASSERT_NE(w, nullptr) << c.control;
  EXPECT_EQ(w->pos(), c.esquina);
  // A size written {} is (-1, -1), which isEmpty() reports as empty, so only the corner is
  // checked.
  if (!c.tamano.isEmpty()) {
    EXPECT_EQ(w->size(), c.tamano);
  }
  if (c.texto.isNull()) return;
  if (auto* l = qobject_cast<QLabel*>(w)) {
    EXPECT_EQ(l->text(), c.texto);
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    EXPECT_EQ(b->text(), c.texto);
  }
}

// FreeRes expects "45 %" because the fixture gives a load of 45; changing dosGigas() means
// changing this row.
INSTANTIATE_TEST_SUITE_P(
    Disposicion, LugaresAbout,
    ::testing::Values(CasoLugar{"ProgramIcon", {16, 12}, {64, 64}, {}},
                      CasoLugar{"Label1", {88, 14}, {318, 40}, {}}, CasoLugar{"Bevel2", {88, 62}, {}, {}},
                      CasoLugar{"Label2", {121, 93}, {245, 13}, {}},
                      CasoLugar{"Label5", {112, 120}, {243, 41}, QStringLiteral("Orvani")},
                      CasoLugar{"Bevel1", {64, 158}, {}, {}},
                      CasoLugar{"Label3", {123, 177}, {}, QStringLiteral("Memoria física disponible:")},
                      CasoLugar{"PhysMem", {275, 177}, {}, {}},
                      CasoLugar{"Label4", {123, 199}, {}, QStringLiteral("Memoria usada:")},
                      CasoLugar{"FreeRes", {276, 199}, {}, QStringLiteral("45 %")},
                      CasoLugar{"Bevel3", {64, 238}, {}, {}},
                      CasoLugar{"OKButton", {173, 248}, {108, 33}, QStringLiteral("OK")}),
    [](const auto& info) { return std::string(info.param.control); });

TEST_F(AboutBox, VentanaFijaEncimaConSuTitulo) {
  EXPECT_EQ(caja.windowTitle(), QStringLiteral("Información"));
  EXPECT_EQ(caja.size(), QSize(439, 287));
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(caja.minimumSize(), caja.maximumSize());
  EXPECT_TRUE(caja.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  caja.show();
  EXPECT_LE((caja.frameGeometry().center() - caja.screen()->availableGeometry().center()).manhattanLength(),
            1);
}

TEST_F(AboutBox, ElEnlaceNombraAlAutorYLaDireccion) {
  const QLabel* enlace = caja.Label6;
  EXPECT_EQ(enlace->pos(), QPoint(121, 69));
  // The width depends on the address in the text, so only a lower limit is set here, and the next
  // line keeps the label inside the dialog.
  EXPECT_GE(enlace->width(), 205);
  EXPECT_LE(enlace->geometry().right(), caja.width());
  EXPECT_TRUE(enlace->text().endsWith(QStringLiteral("(") + kDireccion + QStringLiteral(")")))
      << enlace->text().toStdString();
  EXPECT_TRUE(enlace->font().underline());
  EXPECT_EQ(enlace->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(enlace->cursor().shape(), Qt::WhatsThisCursor);
}

// An address that is not a web address is not used: with none set either, the
// link opens the program's guide, and names it rather than showing its path.
TEST(AboutBoxDireccion, UnaDireccionQueNoEsWebDaLaGuia) {
  TAboutBox caja(nullptr, QStringLiteral("file:///bin/sh"), [] { return std::optional(dosGigas()); });
  const QUrl url(caja.direccion());
  ASSERT_TRUE(url.isLocalFile()) << caja.direccion().toStdString();
  // Only the end of the path is fixed, since the folder depends on where the guide was found.
  EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/guia.html")));
  EXPECT_TRUE(caja.Label6->text().endsWith(QStringLiteral("(gu\u00eda de Telvio)")))
      << caja.Label6->text().toStdString();
}

// No web address and no guide installed: the author alone, and a press says
// the guide is missing instead of looking for a browser.
TEST(AboutBoxDireccion, SinDireccionNiGuiaDiceQueFaltaLaGuia) {
  TAboutBox caja(nullptr, {}, [] { return std::optional(dosGigas()); });
  // Emptied after construction, so the outcome does not depend on a setting or a guide that the
  // constructor may find on this machine.
  caja.ponDireccion({});
  EXPECT_EQ(caja.Label6->text(), QStringLiteral("Elena Mar\u00edn"));
  EXPECT_TRUE(caja.Label6->toolTip().isEmpty());
  std::vector<std::string> intentos;
  caja.enlace.abreConEscritorio = [&](const QUrl& url) {
    intentos.push_back("escritorio " + url.toString().toStdString());
    // Both ways of opening would succeed if asked, so a list holding only the notice proves that
    // neither was called.
    return true;
  };
  caja.enlace.iniciaNavegador = [&](const QString& programa, const QString&) {
    intentos.push_back(programa.toStdString());
    return true;
  };
  caja.enlace.avisa = [&](const QString& texto) { intentos.push_back("aviso " + texto.toStdString()); };
  caja.Label6Click();
  EXPECT_EQ(intentos,
            std::vector<std::string>{"aviso No se encuentra la gu\u00eda de Telvio. Pide a tu profesor "
                                     "o profesora que vuelva a instalar el programa."});

  // Given an address again, the link names it and opens it.
  intentos.clear();
  // An empty address is not final: the same dialog must take a new one and update both the text
  // and the target of the link.
  caja.ponDireccion(QStringLiteral("https://www.colegio.example/lengua"));
  EXPECT_EQ(caja.Label6->text(), QStringLiteral("Elena Mar\u00edn (https://www.colegio.example/lengua)"));
  caja.Label6Click();
  EXPECT_EQ(intentos, std::vector<std::string>{"escritorio https://www.colegio.example/lengua"});
}

}  // namespace

// Every caption and fixed text of the main window, as the pupil reads it when
// the program starts and the word file question is cancelled: one row per
// control, the text exactly, blanks and accelerators included.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>
#include <optional>

#include "UnitTelvio.h"

namespace {

// One expected caption. The control name does two jobs: it is the object name looked up in the
// window and the suffix of the test's name, so each row needs its own, made of letters, digits or
// underscores as GoogleTest demands.
struct CasoRotulo {
  const char* control;
  QString texto;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its control
// name and not as a dump of the struct's bytes.
void PrintTo(const CasoRotulo& c, std::ostream* os) { *os << c.control; }

// The text a control shows: a window's title, a page's tab, a label's or a
// button's caption, a text field's whole text.
std::optional<QString> textoVisible(TPagesDlg& ventana, const QString& nombre) {
  // The window has to be compared by itself first, because findChild searches only its descendants
  // and would miss "PagesDlg".
  if (ventana.objectName() == nombre) return ventana.windowTitle();
  ventana.construyePaginas();  // a page not shown yet is built for it
  QWidget* w = ventana.findChild<QWidget*>(nombre);
  // An empty optional means there is no such control, which stays distinct from a control whose
  // text is empty, as Label17's is.
  if (!w) return std::nullopt;
  // A page carries no caption of its own; the tab widget holds it. For TabSheet2, indexOf gives a
  // valid index and the tab's text "Palabras" is returned, while for a widget that is not a page
  // it gives -1 and the casts below decide.
  if (auto* paginas = ventana.findChild<QTabWidget*>(); paginas && paginas->indexOf(w) >= 0)
    return paginas->tabText(paginas->indexOf(w));
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  // The text comes back with its ampersand, so "&Corregir" checks the accelerator letter along
  // with the words.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  // Paragraphs are joined by a line feed with none after the last, which is why the expected texts
  // of RichEdit21 and RichEdit23 have no final one.
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  return std::nullopt;
}

// All rows read one window, built once for the suite. That holds as long as a row only reads: a
// test that clicked or typed here would change what later rows see.
class Rotulos : public ::testing::TestWithParam<CasoRotulo> {
 protected:
  static void SetUpTestSuite() {
    TPagesDlg::Opciones o;
    // An empty answer stands for a cancelled question, so no words are loaded and the counters are
    // expected at "0".
    o.pideFichero = [](const QString&, const QString&) { return std::optional<QString>(); };
    // Start-up should raise no message, error or early end, so these callbacks record a failure if
    // they are called.
    o.mensaje = [](const QString& t, const QString&) { ADD_FAILURE() << "message: " << t.toStdString(); };
    o.error = [](const QString& t) { ADD_FAILURE() << "error: " << t.toStdString(); };
    o.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
    o.termina = [](int codigo) { ADD_FAILURE() << "the program would end with " << codigo; };
    // The options must be complete by now, since the constructor itself asks for the word file.
    ventana_ = new TPagesDlg(o);
    // On screen, as the pupil has it: the analysis page of the design is the
    // one shown, and so built.
    ventana_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana_));
  }
  static void TearDownTestSuite() {
    // The suite owns the window through a plain pointer, so it is released here, after the last
    // row.
    delete ventana_;
    ventana_ = nullptr;
  }
  // Static because GoogleTest makes a new fixture object for each row, while the window must
  // outlive them all.
  static TPagesDlg* ventana_;
};
TPagesDlg* Rotulos::ventana_ = nullptr;

TEST_P(Rotulos, DiceSuTextoExacto) {
  const CasoRotulo& c = GetParam();
  const auto texto = textoVisible(*ventana_, QString::fromLatin1(c.control));
  // A fatal check, as the next line dereferences the optional.
  ASSERT_TRUE(texto.has_value()) << "no control " << c.control << " with a text";
  EXPECT_EQ(*texto, c.texto);
}

// Six lines parted by five line feeds. The blank that starts each of the first five, and the one
// before the second line's break, are part of the compared text.
const QString kAyuda = QStringLiteral(
    " El bot\u00f3n <Palabras> permite abrir distintos archivos para corregir. Al seleccionar\n"
    " una palabra, se mostrar\u00e1 el apartado de an\u00e1lisis y quedar\u00e1 marcada como ya resuelta. \n"
    " El bot\u00f3n <Corregir> mostrar\u00e1 los aciertos y fallos acumulados de todas las palabras.\n"
    " En el apartado Resultados puedes ver el porcentaje de fallos de cada categor\u00eda.\n"
    " Si en alguna categor\u00eda deben escribirse varios t\u00e9rminos, sep\u00e1ralos con guiones.\n"
    "__________________________________________________________________________");

// The last argument names each test after its control, so one caption can be run alone, for
// example VentanaPrincipal/Rotulos.DiceSuTextoExacto/Corregir. A new caption needs only a new row,
// provided textoVisible handles that kind of widget.
INSTANTIATE_TEST_SUITE_P(
    VentanaPrincipal, Rotulos,
    ::testing::Values(
        CasoRotulo{"PagesDlg", QStringLiteral("Lexemas y morfemas")},
        // The toolbar.
        CasoRotulo{"LeeFich", QStringLiteral(" &Palabras")},
        CasoRotulo{"Edicion", QStringLiteral("&Datos Alumno")},
        CasoRotulo{"Ayuda", QStringLiteral("&Informaci\u00f3n")},
        CasoRotulo{"Correo", QStringLiteral("&Enviar correo")},
        CasoRotulo{"Label19", QStringLiteral("Drelmont")}, CasoRotulo{"Label18", QStringLiteral("Drelmont")},
        // The pages.
        CasoRotulo{"TabSheet1", QStringLiteral("Ayuda")}, CasoRotulo{"TabSheet2", QStringLiteral("Palabras")},
        CasoRotulo{"TabSheet3", QStringLiteral("An\u00e1lisis")}, CasoRotulo{"RichEdit23", kAyuda},
        // "Palabras": the statistics.
        CasoRotulo{"porcenfallos", QStringLiteral("% FALLOS")},
        CasoRotulo{"Label41", QStringLiteral("Fallos  ")}, CasoRotulo{"Label42", QStringLiteral("Aciertos")},
        CasoRotulo{"RichEdit21", QStringLiteral("LEXEMA:\nPREFIJO:\nINFIJO:\nSUFIJO:\nDESINENCIA:\n"
                                                "G\u00c9NERO:\nN\u00daMERO:")},
        CasoRotulo{"Label1", QStringLiteral("0")}, CasoRotulo{"Label2", QStringLiteral("0")},
        CasoRotulo{"Label3", QStringLiteral("0")}, CasoRotulo{"Label4", QStringLiteral("0")},
        CasoRotulo{"Label5", QStringLiteral("0")}, CasoRotulo{"Label6", QStringLiteral("0")},
        CasoRotulo{"Label7", QStringLiteral("0")}, CasoRotulo{"Label8", QStringLiteral("0")},
        CasoRotulo{"Label9", QStringLiteral("0")}, CasoRotulo{"Label10", QStringLiteral("0")},
        CasoRotulo{"Label11", QStringLiteral("0")}, CasoRotulo{"Label12", QStringLiteral("0")},
        CasoRotulo{"Label13", QStringLiteral("0")}, CasoRotulo{"Label14", QStringLiteral("0")},
        CasoRotulo{"JLabel1", QStringLiteral("Estad\u00edstica")},
        CasoRotulo{"JLabel2", QStringLiteral("Estad\u00edstica")},
        CasoRotulo{"aci", QStringLiteral("%Aciertos")}, CasoRotulo{"fal", QStringLiteral("%Fallos")},
        CasoRotulo{"VerEstadistica", QStringLiteral("Ver estad\u00edstica")},
        CasoRotulo{"lResueltas", QStringLiteral("Resueltas")}, CasoRotulo{"resueltas", QStringLiteral("0")},
        CasoRotulo{"Ltotal", QStringLiteral("Total:")}, CasoRotulo{"total", QStringLiteral("0")},
        // "Análisis".
        CasoRotulo{"Frase", QStringLiteral("PALABRA ANALIZADA:")},
        CasoRotulo{"Label43", QStringLiteral("LEXEMA:")}, CasoRotulo{"Label44", QStringLiteral("PREFIJO:")},
        CasoRotulo{"Label45", QStringLiteral("INFIJO:")}, CasoRotulo{"Label46", QStringLiteral("SUFIJO:")},
        CasoRotulo{"Label47", QStringLiteral("DESINENCIA:")},
        CasoRotulo{"Label48", QStringLiteral("G\u00c9NERO:")},
        CasoRotulo{"Label49", QStringLiteral("N\u00daMERO:")},
        CasoRotulo{"Label23", QStringLiteral(" MORFEMAS DERIVATIVOS")},
        CasoRotulo{"Label24", QStringLiteral(" MORFEMAS FLEXIVOS")},
        CasoRotulo{"Aciertoslabel", QStringLiteral("Aciertos")}, CasoRotulo{"Taciertos", QStringLiteral("0")},
        CasoRotulo{"FallosLabel", QStringLiteral("Fallos")}, CasoRotulo{"TFallos", QStringLiteral("0")},
        CasoRotulo{"Corregir", QStringLiteral("&Corregir")},
        CasoRotulo{"Label15", QStringLiteral("Pulsa despu\u00e9s de realizar el an\u00e1lisis")},
        CasoRotulo{"Label17", QString()}, CasoRotulo{"Label21", QStringLiteral("Kestova")},
        CasoRotulo{"Label20", QStringLiteral("Kestova")},
        CasoRotulo{"Label22", QStringLiteral("Curso 2008/2009")}),
    [](const auto& info) { return std::string(info.param.control); });

}  // namespace

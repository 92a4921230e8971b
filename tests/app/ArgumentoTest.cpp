// `telvio FICHERO`: the word file named on the command line answers the first
// file dialog, exactly as if the pupil had chosen it there; without it the
// dialog is asked as always. Each case starts the whole program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSvgRenderer>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "Motor.h"
#include "PrTelvio.h"
#include "UnitTelvio.h"

namespace {

// Runs the program in-process through telvio::PrTelvio, with an Arranque whose callbacks stand in
// for the user: they answer the file dialog and the closing question and record what the program
// reports. The callbacks write into locals of the test, which are compared once PrTelvio has
// returned. Where the window is shown, alMostrarse takes its measurements and queues a zero timer
// that presses buttons and then closes the window, which lets the run end. Command-line parsing is
// also checked directly, without a window, through leeLineaOrdenes.
struct CasoArgumento {
  const char* nombre;
  std::optional<std::string> argumento;  // the command line's word file
  int dialogosAlEmpezar;                 // file dialogs asked before the window is shown
  std::string pagina;                    // the page the window opens on
  int palabras;
  bool rechazado = false;  // "ERROR EN FICHERO DE FRASES" and the program ends
  std::string error = {};  // a piece of the standard error box's text
  // GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
  // reports, where it would otherwise dump the struct's bytes.
  friend void PrintTo(const CasoArgumento& c, std::ostream* os) { *os << c.nombre; }
};

class Argumento : public ::testing::TestWithParam<CasoArgumento> {};

TEST_P(Argumento, ContestaElPrimerDialogoDeFichero) {
  const CasoArgumento& c = GetParam();
  int dialogos = 0;
  std::vector<QString> mensajes, errores;
  // Kept optional so that "termina was never called" stays distinct from "called with 0", the code
  // the rejected file must give.
  std::optional<int> terminado;
  // No real count is -1, so if alMostrarse or its timer never ran, the comparisons after the run
  // fail instead of passing on a default 0.
  int dialogosAlMostrarse = -1, palabras = -1, dialogosTrasPalabras = -1;
  std::string pagina;

  telvio::Arranque arranque;
  // Counts each request and answers with ejemplo.txt, the source of the 2 words expected when no
  // argument is given.
  arranque.opciones.pideFichero = [&](const QString&, const QString&) -> std::optional<QString> {
    ++dialogos;
    return QStringLiteral(TELVIO_FIXTURES "/ejemplo.txt");
  };
  arranque.opciones.mensaje = [&](const QString& t, const QString&) { mensajes.push_back(t); };
  arranque.opciones.error = [&](const QString& t) { errores.push_back(t); };
  arranque.opciones.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
  // Only records the code and ends nothing, so the rejected file still reaches alMostrarse, where
  // its row expects TabSheet3 and 0 words.
  arranque.opciones.termina = [&](int codigo) { terminado = codigo; };
  arranque.alMostrarse = [&](TPagesDlg& v) {
    dialogosAlMostrarse = dialogos;
    pagina = std::string(telvio::nombreControl(v.paginaActiva()));
    palabras = v.motor().estado().NumPalabras;
    // The "Palabras" button still asks, as always.
    QTimer::singleShot(0, &v, [&] {
      v.findChild<QAbstractButton*>(QStringLiteral("LeeFich"))->click();
      // Read straight after click(), so the button has to ask its question before the click
      // returns.
      dialogosTrasPalabras = dialogos;
      v.close();
    });
  };

  std::string programa = "PrTelvio";
  // Declared outside the if below because argv keeps a pointer into this string's buffer for the
  // whole run.
  std::string fichero = c.argumento.value_or("");
  std::vector<char*> argv = {programa.data()};
  if (c.argumento) argv.push_back(fichero.data());
  argv.push_back(nullptr);
  // The closing null pointer is not counted: program, file and null make 3 entries, so argc is 2;
  // without a file it is 1.
  int argc = static_cast<int>(argv.size()) - 1;
  EXPECT_EQ(telvio::PrTelvio(argc, argv.data(), std::move(arranque)), 0);

  EXPECT_EQ(dialogosAlMostrarse, c.dialogosAlEmpezar);
  EXPECT_EQ(pagina, c.pagina);
  EXPECT_EQ(palabras, c.palabras);
  // The argument replaces the first dialog only. The button adds one request in every case: 1
  // becomes 2 without a file, 0 becomes 1 with one.
  EXPECT_EQ(dialogosTrasPalabras, c.dialogosAlEmpezar + 1);
  if (c.rechazado) {
    // ASSERT rather than EXPECT, as the next line would index an empty vector.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0], QString::fromLatin1(telvio::textos::kErrorFichero));
    // An empty optional never equals 0, so this also proves that termina was called.
    EXPECT_EQ(terminado, 0);
  } else {
    EXPECT_TRUE(mensajes.empty());
    EXPECT_FALSE(terminado.has_value());
  }
  if (c.error.empty()) {
    EXPECT_TRUE(errores.empty());
  } else {
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_TRUE(errores[0].contains(QString::fromStdString(c.error))) << errores[0].toStdString();
  }
}

// A malformed file and a missing one both open on TabSheet3 with 0 words, but the first gives a
// message and termina, the second only the error box. The final lambda turns nombre into the
// test's name, so each nombre must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Casos, Argumento,
    ::testing::Values(
        CasoArgumento{"SinArgumentoSePregunta", std::nullopt, 1, "TabSheet2", 2},
        CasoArgumento{"FicheroDelArgumento", TELVIO_FIXTURES "/palabra_una_letra.txt", 0, "TabSheet2", 1},
        CasoArgumento{"FicheroMalFormado", TELVIO_FIXTURES "/clave_con_blanco.txt", 0, "TabSheet3", 0, true},
        CasoArgumento{"FicheroQueNoExiste", TELVIO_FIXTURES "/no_existe.txt", 0, "TabSheet3", 0, false,
                      "No se puede abrir el fichero"}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoLinea {
  const char* nombre;
  QStringList argumentos;
  telvio::LineaOrdenes::Accion accion;
  QString fichero;
  QString error;
};

TEST(LineaOrdenes, UnFicheroLaAyudaOUnError) {
  using A = telvio::LineaOrdenes::Accion;
  // Order matters in some rows: "-h" asks for help even after a file name, yet after "--" it is
  // itself a file name. The lists leave out the program's name.
  const CasoLinea casos[] = {
      {"Nada", {}, A::Ejecutar, {}, {}},
      {"UnFichero", {"leccion.txt"}, A::Ejecutar, "leccion.txt", {}},
      {"Ayuda", {"--help"}, A::Ayuda, {}, {}},
      {"AyudaCorta", {"leccion.txt", "-h"}, A::Ayuda, {}, {}},
      {"FicheroQueEmpiezaPorGuion", {"--", "-h"}, A::Ejecutar, "-h", {}},
      {"GuionSoloEsUnFichero", {"-"}, A::Ejecutar, "-", {}},
      {"OpcionDesconocida",
       {"--version"},
       A::Error,
       {},
       QStringLiteral("opci\u00f3n desconocida \u00ab--version\u00bb")},
      {"DosFicheros",
       {"a.txt", "b.txt"},
       A::Error,
       {},
       QStringLiteral("sobra \u00abb.txt\u00bb: se abre un solo fichero de palabras")},
  };
  for (const CasoLinea& c : casos) {
    SCOPED_TRACE(c.nombre);
    const telvio::LineaOrdenes l = telvio::leeLineaOrdenes(c.argumentos);
    EXPECT_EQ(l.accion, c.accion);
    EXPECT_EQ(l.fichero, c.fichero);
    EXPECT_EQ(l.error, c.error);
  }
}

// The whole program: --help prints the usage and asks for nothing; extra
// arguments end it with the usage on the error output and status 2.
TEST(LineaOrdenes, ElProgramaMuestraElUsoYNoAbreVentana) {
  struct Caso {
    std::vector<std::string> argumentos;
    int estado;
    bool usoEnSalida, usoEnErrores;
  };
  const Caso casos[] = {
      {{"--help"}, 0, true, false},
      {{"-h"}, 0, true, false},
      {{"a.txt", "b.txt"}, 2, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumentos.back());
    int dialogos = 0;
    telvio::Arranque arranque;
    arranque.opciones.pideFichero = [&](const QString&, const QString&) -> std::optional<QString> {
      ++dialogos;
      return std::nullopt;
    };
    arranque.opciones.termina = [](int) {};
    std::string programa = "PrTelvio";
    // A writable copy, since the case is const and argv needs char*. The loop below takes
    // references so that the pointers lead into this vector and not into a temporary.
    std::vector<std::string> textos = c.argumentos;
    std::vector<char*> argv = {programa.data()};
    for (auto& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int estado = telvio::PrTelvio(argc, argv.data(), std::move(arranque));
    // Both captures must be collected before the next round, because GoogleTest allows one capture
    // per stream at a time.
    const std::string salida = ::testing::internal::GetCapturedStdout();
    const std::string errores = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(estado, c.estado);
    EXPECT_EQ(dialogos, 0);
    const std::string uso = telvio::usoPrograma().toStdString();
    // Comparing two booleans checks absence too: for "--help" the usage must be in the output and
    // must not be in the errors.
    EXPECT_EQ(salida.find(uso) != std::string::npos, c.usoEnSalida) << salida;
    EXPECT_EQ(errores.find(uso) != std::string::npos, c.usoEnErrores) << errores;
  }
}

// The program's windows show Telvio's icon, the picture of its menu entry,
// not the desktop's generic one: the main window, both dialogs and a box.
TEST(Icono, CadaVentanaMuestraElIconoDeTelvio) {
  QImage esperado;
  std::vector<std::pair<std::string, QImage>> iconos;
  // Converts each icon to the size and pixel format of esperado, so that the images can be
  // compared pixel by pixel at the end.
  const auto apunta = [&iconos](const std::string& quien, const QWidget* w) {
    iconos.emplace_back(
        quien,
        w->windowIcon().pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  };
  telvio::Arranque arranque;
  arranque.opciones.pideFichero = [](const QString&, const QString&) { return std::optional<QString>(); };
  arranque.opciones.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
  arranque.opciones.termina = [](int) {};
  arranque.alMostrarse = [&](TPagesDlg& v) {
    // The menu entry's picture, drawn as it is installed.
    QSvgRenderer escritorio(QStringLiteral(TELVIO_RAIZ "/packaging/telvio.svg"));
    EXPECT_TRUE(escritorio.isValid());
    esperado = QImage(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill, the parts the drawing leaves
    // uncovered would differ at random.
    esperado.fill(Qt::transparent);
    QPainter pintor(&esperado);
    escritorio.render(&pintor);
    pintor.end();
    apunta("PagesDlg", &v);
    QTimer::singleShot(0, &v, [&] {
      // Both clicks must return with their dialogs still on screen, since the loop below collects
      // the top-level windows visible at that moment.
      v.findChild<QAbstractButton*>(QStringLiteral("Ayuda"))->click();
      v.findChild<QAbstractButton*>(QStringLiteral("Edicion"))->click();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &v) apunta(w->objectName().toStdString(), w);
      QMessageBox caja(QMessageBox::NoIcon, QStringLiteral("Aviso"), QStringLiteral("texto"));
      // The box is never shown, so the loop over visible windows cannot find it and it is recorded
      // by hand.
      apunta("QMessageBox", &caja);
      v.close();
    });
  };
  std::string programa = "PrTelvio";
  std::vector<char*> argv = {programa.data(), nullptr};
  int argc = 1;
  EXPECT_EQ(telvio::PrTelvio(argc, argv.data(), std::move(arranque)), 0);
  std::vector<std::string> vistos;
  for (const auto& [quien, icono] : iconos) {
    vistos.push_back(quien);
    EXPECT_EQ(icono, esperado) << quien;
  }
  // Guards against a dialog that never appeared, which the loop above would not notice. Further
  // visible windows are allowed, but their icons must match as well.
  EXPECT_THAT(vistos, ::testing::IsSupersetOf({"PagesDlg", "AboutBox", "DatosBox", "QMessageBox"}));
}

}  // namespace

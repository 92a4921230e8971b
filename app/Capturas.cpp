// telvio_capturas DIR [WORD-FILE]: renders the main window's three pages after
// a short scripted exercise (some words right, some wrong), the two dialogs and
// the program's message boxes to PNG files in DIR, on whatever platform Qt runs
// (scripts/screenshots uses the offscreen one). WORD-FILE defaults to
// ejemplos/palabras1.txt, run from the top of the source tree.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "JLSelPanel.h"
#include "PrTelvio.h"
#include "TextoQt.h"
#include "Cajas.h"
#include "DialogoFichero.h"
#include "UnitTelvio.h"

#include "DatosTelvio.h"
#include "ReaboutTelvio.h"

namespace {

QString carpetaSalida;
int errores = 0;

void guarda(QWidget& w, const QString& nombre) {
  QApplication::processEvents();
  const QString ruta = QDir(carpetaSalida).filePath(nombre + QStringLiteral(".png"));
  if (!w.grab().save(ruta)) {
    std::fprintf(stderr, "capturas: no se puede escribir %s\n", qPrintable(ruta));
    ++errores;
  } else {
    std::printf("%s\n", qPrintable(ruta));
  }
}

void guardaCaja(QMessageBox& caja, const QString& nombre) {
  caja.show();
  QApplication::processEvents();
  guarda(caja, nombre);
  caja.hide();
}

QWidget* foco() { return QApplication::focusWidget(); }

// Types `texto` into the focused control, one key per character (ñ and the
// accented letters included, which QTest::keyClicks does not take).
void teclea(const QString& texto) {
  for (const QChar c : texto) {
    const auto tecla = static_cast<Qt::Key>(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, foco(), tecla, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, foco(), tecla, QString(c), Qt::NoModifier);
  }
}

// Presses row `fila` (from 0) of the word list.
void eligePalabra(TPagesDlg& v, int fila) {
  auto* panel = v.control(telvio::Control::SelPanel1);
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, 32 * fila + 16));
}

// Types the seven answers, Enter after each, and corrects with Enter on "Corregir".
void analiza(TPagesDlg& v, const QStringList& respuestas) {
  auto* primero = v.control(telvio::Control::RichEdit1);
  QTest::mouseClick(primero, Qt::LeftButton);
  for (const QString& r : respuestas) {
    teclea(r);
    QTest::keyClick(foco(), Qt::Key_Return);
  }
  QTest::keyClick(foco(), Qt::Key_Return);
}

void pulsaPestana(TPagesDlg& v, int indice) {
  QTabWidget* tabs = v.paginas();
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(indice).center());
}

// Shows and takes a dialog of the window, then closes it.
void guardaDialogo(QWidget& d, const QString& nombre) {
  d.show();
  guarda(d, nombre);
  d.hide();
}

// The window as the program opens it, with `fichero` as the word file chosen
// and no box of its own left open.
TPagesDlg::Opciones opciones(const QString& fichero) {
  TPagesDlg::Opciones o;
  o.pideFichero = [fichero](const QString&, const QString&) { return std::optional<QString>(fichero); };
  o.mensaje = [](const QString&, const QString&) {};
  o.error = [](const QString& t) { std::fprintf(stderr, "capturas: %s\n", qPrintable(t)); };
  o.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
  return o;
}

// Shows the window and makes it the active one; false when it never shows.
bool muestra(TPagesDlg& v) {
  if (!v.isVisible()) v.muestraVentana();
  if (!QTest::qWaitForWindowExposed(&v)) {
    std::fprintf(stderr, "capturas: la ventana no llega a mostrarse\n");
    return false;
  }
  QApplication::setActiveWindow(&v);
  (void)QTest::qWaitForWindowActive(&v);
  return true;
}

// On the sample lesson (rows 1, 7 and 10): niñas all right, deshacer with two
// mistakes, jovencitos with one: 9 hits and 3 failures show the neutral face.
void ejercicioDeMuestra(TPagesDlg& v) {
  eligePalabra(v, 1);
  analiza(v, {QStringLiteral("ni\u00f1"), {}, {}, {}, {}, QStringLiteral("a"), QStringLiteral("s")});
  eligePalabra(v, 7);
  analiza(
      v,
      {QStringLiteral("hac"), QStringLiteral("de"), {}, {}, QStringLiteral("er"), QStringLiteral("o"), {}});
  pulsaPestana(v, 1);
  eligePalabra(v, 10);
  analiza(v, {QStringLiteral("joven"),
              {},
              QStringLiteral("c"),
              QStringLiteral("it"),
              {},
              QStringLiteral("o"),
              QStringLiteral("es")});
}

// The three pages: the list as loaded, the analysis after the sample
// exercise, the statistics and the help.
void capturaPaginas(TPagesDlg& v) {
  guarda(v, QStringLiteral("palabras_cargado"));
  ejercicioDeMuestra(v);
  guarda(v, QStringLiteral("analisis"));
  pulsaPestana(v, 1);
  guarda(v, QStringLiteral("palabras_estadistica"));
  pulsaPestana(v, 0);
  guarda(v, QStringLiteral("ayuda"));
}

void capturaDialogos(TPagesDlg& v) {
  TAboutBox acerca;
  guardaDialogo(acerca, QStringLiteral("dialogo_informacion"));
  TDatosBox datos(v.motor());
  guardaDialogo(datos, QStringLiteral("dialogo_datos"));
}

// The word-file dialog as the program opens it, on the sample folder.
void capturaDialogoFichero(TPagesDlg& v, const QString& fichero) {
  QTimer vigia;
  vigia.setInterval(50);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d || !d->isVisible()) continue;
      vigia.stop();
      QTest::qWait(500);  // the folder is read in the background
      guarda(*d, QStringLiteral("dialogo_fichero"));
      d->reject();
    }
  });
  vigia.start();
  telvio::dialogoFichero(&v, QFileInfo(fichero).absolutePath(), QStringLiteral("Archivos de texto (*.TXT)"),
                         {QStringLiteral("*.TXT")});
}

void capturaCajas(TPagesDlg& v) {
  using namespace telvio;
  guardaCaja(
      *caja(TipoCaja::Mensaje, &v, desdeCp1252(textos::avisoCorreo()), desdeCp1252(textos::kTituloAviso)),
      QStringLiteral("caja_aviso"));
  guardaCaja(
      *caja(TipoCaja::Mensaje, &v, desdeCp1252(textos::correoEnviado()), desdeCp1252(textos::kTituloEnviado)),
      QStringLiteral("caja_enviado"));
  guardaCaja(
      *caja(TipoCaja::Mensaje, &v, desdeCp1252(textos::kErrorFichero), desdeCp1252(textos::kTituloMensaje)),
      QStringLiteral("caja_error_fichero"));
  guardaCaja(*caja(TipoCaja::ConfirmaSalida, &v), QStringLiteral("caja_salir"));
  guardaCaja(*caja(TipoCaja::ErrorEnvio, &v,
                   QStringLiteral("No se pudo enviar el correo: no se puede conectar con "
                                  "el servidor. Pide a tu profesor que compruebe el "
                                  "ajuste Host. (Couldn't connect to server)")),
             QStringLiteral("caja_error_envio"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: telvio_capturas CARPETA [FICHERO-DE-PALABRAS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  telvio::instalaTextosEspanoles(app);
  carpetaSalida = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(carpetaSalida);
  const QString fichero =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ejemplos/palabras1.txt");
  if (!QFileInfo::exists(fichero)) {
    std::fprintf(stderr, "capturas: no existe %s\n", qPrintable(fichero));
    return 2;
  }

  TPagesDlg v(opciones(fichero));
  if (!muestra(v)) return 1;
  capturaPaginas(v);
  capturaDialogos(v);
  capturaDialogoFichero(v, fichero);
  capturaCajas(v);
  return errores == 0 ? 0 : 1;
}

// The program with a word chosen, answered (one answer wrong), corrected and
// the statistics shown, then left running with the word panel holding the
// focus on its second row, for a screen-reader client to read. It prints
// "listo <hits %> <failures %>" once everything is on screen, and runs until
// it is ended.
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "CampoRespuesta.h"
#include "JLSelPanel.h"
#include "LCDControl.h"
#include "PrTelvio.h"
#include "UnitTelvio.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s FICHERO_DE_PALABRAS\n", argv[0]);
    return 2;
  }
  const QString fichero = QString::fromLocal8Bit(argv[1]);
  telvio::Arranque arranque;
  arranque.opciones.pideFichero = [fichero](const QString&, const QString&) -> std::optional<QString> {
    return fichero;
  };
  arranque.opciones.mensaje = [](const QString&, const QString&) {};
  arranque.opciones.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
  arranque.alMostrarse = [](TPagesDlg& v) {
    QTimer::singleShot(0, &v, [&v] {
      auto* panel = v.findChild<TSelPanel*>(QStringLiteral("SelPanel1"));
      if (!QTest::qWaitFor([&] { return panel->isVisible() && panel->RowCount() > 1; })) {
        std::fprintf(stderr, "the word panel never showed the words\n");
        QCoreApplication::exit(1);
        return;
      }
      panel->eligeFila(0);
      const char* respuestas[] = {"nin", "", "", "", "", "a", "s"};
      for (int k = 1; k <= 7; ++k)
        v.findChild<CampoRespuesta*>(QStringLiteral("RichEdit%1").arg(k))
            ->ponTexto(QString::fromLatin1(respuestas[k - 1]));
      for (int k = 1; k <= 7; ++k) v.motor().RichEditExit(k);
      v.CorregirClick();
      QTabBar* pestanas = v.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
      QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
      v.VerEstadisticaClick();
      panel->setFocus(Qt::TabFocusReason);
      QTest::keyClick(panel, Qt::Key_Down);
      std::printf("listo %d %d\n", v.findChild<TLCDControl*>(QStringLiteral("LCDControl1"))->Number(),
                  v.findChild<TLCDControl*>(QStringLiteral("LCDControl2"))->Number());
      std::fflush(stdout);
    });
  };
  return telvio::PrTelvio(argc, argv, std::move(arranque));
}

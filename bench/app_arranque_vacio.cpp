// The yardstick for Telvio's start: a bare Qt program that shows one empty
// 699 x 601 window, prints its resident memory ("rss_kb N") once the window is
// on screen and ends at once.

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "app_arranque_fin.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget ventana;
  ventana.setFixedSize(699, 601);
  ventana.winId();
  AlExponerse aviso;
  ventana.windowHandle()->installEventFilter(&aviso);
  ventana.show();
  return app.exec();
}

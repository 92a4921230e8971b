// The yardstick for Telvio's start: a bare Qt program that shows one empty
// 699 x 601 window, prints its resident memory ("rss_kb N") once the window is
// on screen and ends at once.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long rssKb() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}

class AlExponerse : public QObject {
 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Expose && static_cast<QWindow*>(objeto)->isExposed()) {
      std::printf("rss_kb %ld\n", rssKb());
      std::fflush(stdout);
      std::_Exit(0);
    }
    return false;
  }
};

}  // namespace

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

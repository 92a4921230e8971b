// The program as the pupil starts it (the word file named on the command
// line), telling on its standard output, one line each, what a test that
// drives it with real keys on an X server needs to follow it:
//   "listo"                 the window is on screen
//   "foco NAME"             a control took the focus
//   "pagina NAME"           a page came to the front
//   "corregida aciertos=A fallos=F resueltas=R"
//                           the correction ran; the totals as the window shows them
// Message boxes are answered by printing "mensaje TITLE", and closing the
// window asks nothing. It runs until it is ended.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "PrTelvio.h"
#include "UnitTelvio.h"

namespace {

void escribe(const QString& linea) {
  std::printf("%s\n", linea.toUtf8().constData());
  std::fflush(stdout);
}

QString nombre(const QObject* objeto) {
  if (!objeto) return QStringLiteral("-");
  return objeto->objectName().isEmpty() ? QString::fromLatin1(objeto->metaObject()->className())
                                        : objeto->objectName();
}

// "Corregir" is disabled at the end of every correction: once the handler has
// finished, the totals are told.
class Correcciones : public QObject {
 public:
  explicit Correcciones(TPagesDlg& v) : QObject(&v), v_(v) {}

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::EnabledChange && objeto->objectName() == QLatin1String("Corregir") &&
        !static_cast<QWidget*>(objeto)->isEnabled())
      QTimer::singleShot(0, this, [this] {
        escribe(QStringLiteral("corregida aciertos=%1 fallos=%2 resueltas=%3")
                    .arg(texto("Taciertos"), texto("TFallos"), texto("resueltas")));
      });
    return false;
  }

 private:
  QString texto(const char* etiqueta) const {
    const auto* l = v_.findChild<QLabel*>(QLatin1String(etiqueta));
    return l ? l->text() : QStringLiteral("?");
  }
  TPagesDlg& v_;
};

}  // namespace

int main(int argc, char** argv) {
  telvio::Arranque arranque;
  arranque.opciones.mensaje = [](const QString&, const QString& titulo) {
    escribe(QStringLiteral("mensaje ") + titulo);
  };
  arranque.opciones.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
  arranque.alMostrarse = [](TPagesDlg& v) {
    QObject::connect(qApp, &QApplication::focusChanged, &v,
                     [](QWidget*, QWidget* ahora) { escribe(QStringLiteral("foco ") + nombre(ahora)); });
    auto* paginas = v.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QObject::connect(paginas, &QTabWidget::currentChanged, &v,
                     [paginas] { escribe(QStringLiteral("pagina ") + nombre(paginas->currentWidget())); });
    qApp->installEventFilter(new Correcciones(v));
    escribe(QStringLiteral("listo"));
    if (QWidget* f = QApplication::focusWidget()) escribe(QStringLiteral("foco ") + nombre(f));
  };
  return telvio::PrTelvio(argc, argv, std::move(arranque));
}

#include "SegundoPlano.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace telvio::detalle {

void esperaEnDialogo(QFutureWatcherBase& vigia, DialogoEspera& dialogo,
                     const std::function<void()>& alMostrar) {
  // Not the dialog's exec(): its end hides the dialog at once, even from
  // inside the events a modal setValue() runs, and the progress still
  // queued would then go unseen. The dialog stays up until every one of them
  // has been shown.
  QEventLoop bucle;
  QObject::connect(&vigia, &QFutureWatcherBase::finished, &bucle, &QEventLoop::quit);
  dialogo.show();
  if (alMostrar) alMostrar();
  // Should something have delivered finished() already, the loop would never
  // end, and must not start.
  if (!vigia.isFinished()) bucle.exec();
  QCoreApplication::removePostedEvents(&dialogo, QEvent::MetaCall);
  dialogo.hide();
}

}  // namespace telvio::detalle

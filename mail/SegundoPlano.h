#pragma once
// Work that blocks on a server, run off the GUI thread behind a DialogoEspera:
// the windows keep painting and nobody can act on them until it ends. For the
// caller the call stays synchronous: it returns what the work returns, or
// rethrows what the work threw.

#include <QFutureWatcher>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "DialogoEspera.h"

namespace telvio {

namespace detalle {
// Shows the dialog, runs `alMostrar`, and runs the GUI's events until the
// future `vigia` watches has finished; then drops the progress still
// on its way and hides the dialog.
void esperaEnDialogo(QFutureWatcherBase& vigia, DialogoEspera& dialogo,
                     const std::function<void()>& alMostrar);
}  // namespace detalle

// `trabajo` runs on a thread of its own while `dialogo` stands modal; it may
// read dialogo.cancelado() and report through dialogo.avanza(). `alMostrar`
// runs on the GUI thread once the dialog is up.
template <typename Trabajo>
std::invoke_result_t<Trabajo&> haceEnSegundoPlano(Trabajo trabajo, DialogoEspera& dialogo,
                                                  const std::function<void()>& alMostrar = {}) {
  using Resultado = std::invoke_result_t<Trabajo&>;
  // A thread of its own, ended with the call: what the libraries of the work
  // keep per thread (OpenSSL's error state) goes with it, and a send that
  // waits a minute on a server holds up no other user of Qt's shared pool.
  QThreadPool hilo;
  hilo.setMaxThreadCount(1);
  QFutureWatcher<Resultado> vigia;
  QFuture<Resultado> futuro = QtConcurrent::run(&hilo, std::move(trabajo));
  vigia.setFuture(futuro);
  detalle::esperaEnDialogo(vigia, dialogo, alMostrar);
  // Qt carries an exception other than a QException across threads wrapped
  // in a QUnhandledException; the caller gets the work's own.
  try {
    if constexpr (std::is_void_v<Resultado>) {
      futuro.waitForFinished();
    } else {
      return futuro.takeResult();
    }
  } catch (const QUnhandledException& e) {
    if (e.exception()) std::rethrow_exception(e.exception());
    throw;
  }
}

}  // namespace telvio

#pragma once
// The modal progress dialog that stands over a window while a worker thread
// talks to a server. Escape and the frame's close box mean "Cancelar" too, and
// none of the three hides it: it stays up, and the window behind stays out of
// reach, until the caller has seen the worker really stop and closes it.

#include <QCloseEvent>
#include <QProgressDialog>

namespace telvio {

class DialogoEspera : public QProgressDialog {
 public:
  DialogoEspera(const QString& texto, QWidget* padre)
      : QProgressDialog(texto, QString::fromUtf8("Cancelar"), 0, 0, padre) {
    // QProgressDialog hides itself on "canceled" through a connection it makes
    // by name, so only the by-name form undoes it.
    QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
  }

  void reject() override { emit canceled(); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    emit canceled();
  }
};

}  // namespace telvio

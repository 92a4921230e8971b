#include "DialogoEspera.h"

#include <QCloseEvent>
#include <QPushButton>

namespace telvio {

DialogoEspera::DialogoEspera(const QString& texto, const QString& titulo, QWidget* padre)
    : QProgressDialog(texto, QString::fromUtf8("Cancelar"), 0, 0, padre) {
  setWindowTitle(titulo);
  // Every window of the program waits, dialogs opened from it too.
  setWindowModality(Qt::ApplicationModal);
  setMinimumDuration(0);
  setAutoClose(false);
  setAutoReset(false);
  // QProgressDialog hides itself on "canceled" through a connection it makes
  // by name, so only the by-name form undoes it.
  QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
  QObject::connect(this, &QProgressDialog::canceled, this, &DialogoEspera::cancela);
}

void DialogoEspera::closeEvent(QCloseEvent* e) {
  e->ignore();
  emit canceled();
}

void DialogoEspera::cancela() {
  if (cancelado_.exchange(true)) return;
  if (alCancelar_) setLabelText(alCancelar_());
  if (auto* boton = findChild<QPushButton*>()) boton->setEnabled(false);
}

void DialogoEspera::avanza(std::size_t n, std::size_t total, const QString& texto) {
  QMetaObject::invokeMethod(
      this,
      [this, n, total, texto] {
        if (cancelado_) return;
        setMaximum(static_cast<int>(total));
        setValue(static_cast<int>(n));
        setLabelText(texto);
      },
      Qt::QueuedConnection);
}

}  // namespace telvio

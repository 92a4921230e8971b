#pragma once
// The modal progress dialog that stands over the program's windows while a
// worker thread talks to a server (haceEnSegundoPlano). Escape and the frame's
// close box mean "Cancelar" too, and none of the three hides it: the first of
// them raises the cancel flag the work reads, puts the caller's "cancelling"
// text in the label and greys the button; the dialog stays up, and the windows
// behind stay out of reach, until the work has really stopped.

#include <QProgressDialog>
#include <atomic>
#include <cstddef>
#include <functional>

class QCloseEvent;

namespace telvio {

class DialogoEspera : public QProgressDialog {
 public:
  // Application-modal, shown as soon as the work starts, with a busy bar
  // until the first avanza.
  DialogoEspera(const QString& texto, const QString& titulo, QWidget* padre);

  // Runs on the GUI thread at the first cancel, after the flag is raised; its
  // text replaces the label.
  void alCancelar(std::function<QString()> textoAlCancelar) { alCancelar_ = std::move(textoAlCancelar); }

  // Read by the work from any thread; true from the first cancel on.
  const std::atomic<bool>& cancelado() const { return cancelado_; }

  // From the work's thread: `n` of `total` done, said as `texto`. Shown on the
  // GUI thread, in order, unless cancelled by then; what is still on its way
  // when the work ends is dropped.
  void avanza(std::size_t n, std::size_t total, const QString& texto);

  void reject() override { emit canceled(); }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void cancela();

  std::atomic<bool> cancelado_{false};
  std::function<QString()> alCancelar_;
};

}  // namespace telvio

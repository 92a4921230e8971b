/*
 * Shows the sign-in dialog and runs the sign-in behind it. The function that inicioEscritorio
 * returns has the GUI thread create the dialog, then runs iniciaSesionOAuth on its own calling
 * thread, posting the device code and the final close back to the GUI thread. The dialog deletes
 * itself when closed, so it is passed around as a QPointer and tested on the GUI thread before
 * use.
 */
#include "DialogoInicioSesion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvio {

namespace {

constexpr const char* kTitulo = "Iniciar sesión en el correo";
constexpr const char* kCancelar = "Cancelar";
constexpr int kAnchoMinimo = 420;
constexpr double kEscalaCodigo = 2.0;  // the code against the dialog's font

}  // namespace

DialogoInicioSesion::DialogoInicioSesion(const QString& aviso, QWidget* padre) : QDialog(padre) {
  setWindowTitle(QString::fromUtf8(kTitulo));
  setMinimumWidth(kAnchoMinimo);
  auto* capa = new QVBoxLayout(this);
  auto* texto = new QLabel(aviso, this);
  texto->setWordWrap(true);
  capa->addWidget(texto);

  codigo_ = new QLabel(this);
  QFont grande = codigo_->font();
  grande.setPointSizeF(grande.pointSizeF() * kEscalaCodigo);
  grande.setBold(true);
  codigo_->setFont(grande);
  codigo_->setAlignment(Qt::AlignCenter);
  codigo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Stays hidden until muestraCodigo(), so a sign-in without a device code shows only the notice.
  codigo_->hide();
  capa->addWidget(codigo_);

  direccionEtiqueta_ = new QLabel(this);
  direccionEtiqueta_->setAlignment(Qt::AlignCenter);
  direccionEtiqueta_->setOpenExternalLinks(true);
  direccionEtiqueta_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  direccionEtiqueta_->hide();
  capa->addWidget(direccionEtiqueta_);

  auto* botones = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  // The progress window's own word, whether or not the toolkit's Spanish texts are loaded.
  botones->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(kCancelar));
  capa->addWidget(botones);
  // Cancelling goes through the parent's reject(). The dialog is only hidden here; closing it, and
  // so deleting it, is left to the end of the sign-in.
  connect(botones, &QDialogButtonBox::rejected, this, [this, padre] {
    if (auto* espera = qobject_cast<QDialog*>(padre)) espera->reject();
    hide();
  });
}

void DialogoInicioSesion::muestraCodigo(const CodigoDispositivo& c) {
  codigo_->setText(QString::fromStdString(c.codigo));
  codigo_->show();
  // The link opens the address that carries the code when there is one, while the text shows the
  // plain address to type.
  direccion_ = QString::fromStdString(c.direccionCompleta.empty() ? c.direccion : c.direccionCompleta);
  const QString visible = QString::fromStdString(c.direccion).toHtmlEscaped();
  // Both values go in with a single arg() call, so a "%20" inside an address is not taken for a
  // place marker.
  direccionEtiqueta_->setText(QString("<a href=\"%1\">%2</a>").arg(direccion_.toHtmlEscaped(), visible));
  direccionEtiqueta_->show();
  adjustSize();
}

// Also empty while the dialog itself is hidden, since isVisible() depends on its window.
QString DialogoInicioSesion::codigo() const { return codigo_->isVisible() ? codigo_->text() : QString(); }

AccesoOAuth::Inicio inicioEscritorio(const std::string& usuario) {
  return [usuario](SesionOAuth& sesion, const std::string& motivo, const std::atomic<bool>& cancelado) {
    const QString aviso = QString::fromStdString(avisoInicio(sesion.cuenta(), motivo));
    QPointer<DialogoInicioSesion> dialogo;
    // Blocks until the dialog exists, which keeps the captured locals alive meanwhile. Called from
    // the GUI thread itself, it would deadlock.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          dialogo = new DialogoInicioSesion(aviso, QApplication::activeModalWidget());
          dialogo->setAttribute(Qt::WA_DeleteOnClose);
          dialogo->show();
        },
        Qt::BlockingQueuedConnection);
    // A destructor, so the dialog is closed also when the sign-in throws. It posts a copy of the
    // pointer, because the call may run after this frame is gone.
    struct Cierra {
      QPointer<DialogoInicioSesion>& d;
      ~Cierra() {
        QMetaObject::invokeMethod(qApp, [d = d] {
          if (d) d->close();
        });
      }
    } cierra{dialogo};
    OpcionesNavegador navegador;
    navegador.usuario = usuario;
    iniciaSesionOAuth(
        sesion, navegador,
        [&](const CodigoDispositivo& c) {
          // Posted without waiting, so the code is copied into the call.
          QMetaObject::invokeMethod(qApp, [d = dialogo, c] {
            if (d) d->muestraCodigo(c);
          });
        },
        cancelado);
  };
}

}  // namespace telvio

#include "CorreoQt.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

#include "SegundoPlano.h"
#include "Texto.h"

namespace telvio {

namespace {
constexpr const char* kEnviando = "Enviando los resultados…";
constexpr const char* kCancelando = "Cancelando el envío…";
constexpr const char* kDemasiadoTarde = "El mensaje ya ha salido: esperando la respuesta del servidor…";
constexpr const char* kYaEnviando = "Ya se están enviando los resultados.";
constexpr const char* kOcupado = "El servidor está ocupado; se vuelve a intentar en %1 s…";

[[noreturn]] void fallaUtf8(const char* texto) { throw ErrorCorreo(utf8ACp1252(texto)); }
}  // namespace

// Hands the client's status lines, from whatever thread, to the observer on
// the GUI thread, in order.
class CorreoQt::Puente : public ObservadorCorreo {
 public:
  explicit Puente(CorreoQt& correo) : correo_(correo) {}

  void IdSMTP1Status(const std::string& texto) override {
    entrega([texto](ObservadorCorreo& o) { o.IdSMTP1Status(texto); });
  }
  void IdSSLIOHandlerSocket1StatusInfo(const std::string& texto) override {
    entrega([texto](ObservadorCorreo& o) { o.IdSSLIOHandlerSocket1StatusInfo(texto); });
  }

 private:
  template <typename F>
  void entrega(F f) {
    CorreoQt* c = &correo_;
    auto llama = [c, f] {
      if (c->observador_) f(*c->observador_);
    };
    if (QThread::currentThread() == c->thread()) {
      llama();
    } else {
      QMetaObject::invokeMethod(c, llama, Qt::QueuedConnection);
    }
  }

  CorreoQt& correo_;
};

CorreoQt::CorreoQt(QWidget* padre) : CorreoQt(padre, leeAjustesCorreo) {}

CorreoQt::CorreoQt(QWidget* padre, ClienteSmtps::FuenteAjustes fuente)
    : padre_(padre),
      puente_(std::make_unique<Puente>(*this)),
      cliente_(std::make_unique<ClienteSmtps>(std::move(fuente))) {
  cliente_->ponObservador(puente_.get());
}

CorreoQt::~CorreoQt() {
  // The client goes first: its close may still report through the bridge.
  cliente_.reset();
}

void CorreoQt::ponObservador(ObservadorCorreo* observador) { observador_ = observador; }

// The dialog keeps the pupil away from the window while a send runs; should
// anything still call in meanwhile, the running send is left alone.
void CorreoQt::conecta() {
  if (enviando_) fallaUtf8(kYaEnviando);
  cliente_->conecta();
}

void CorreoQt::guarda(const MensajeCorreo& mensaje, const std::string& ruta) {
  cliente_->guarda(mensaje, ruta);
}

void CorreoQt::desconecta() {
  if (!enviando_) cliente_->desconecta();
}

void CorreoQt::envia(const MensajeCorreo& mensaje) {
  if (enviando_) fallaUtf8(kYaEnviando);
  DialogoEspera dialogo(QString::fromUtf8(kEnviando), "Telvio", padre_.data());
  dialogo.alCancelar([this] {
    cliente_->cancela();
    // Past that point the server's answer decides, and the pupil is told so.
    return QString::fromUtf8(cliente_->mensajeFuera() ? kDemasiadoTarde : kCancelando);
  });

  // A busy server's wait counts down in the dialog; "Cancelar" still ends it.
  cliente_->ponAvisoEspera([&dialogo](int segundos) {
    dialogo.avanza(0, 0,
                   segundos > 0 ? QString::fromUtf8(kOcupado).arg(segundos) : QString::fromUtf8(kEnviando));
  });

  enviando_ = true;
  dialogo_ = &dialogo;
  std::exception_ptr fallo;
  try {
    haceEnSegundoPlano([cliente = cliente_.get(), &mensaje] { cliente->envia(mensaje); }, dialogo,
                       [this] { emit envioEmpezado(); });
  } catch (...) {
    fallo = std::current_exception();
  }
  cliente_->ponAvisoEspera({});
  dialogo_ = nullptr;
  enviando_ = false;
  // Every status line of this attempt reaches the observer before we return.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

  if (fallo) std::rethrow_exception(fallo);
}

}  // namespace telvio

#pragma once
// The results-mail client, loaded the first time the pupil sends the results.
// The mail transport brings libcurl and OpenSSL with some twenty libraries of
// theirs, which would add about a third to the program's start; most runs send
// one mail at the very end, if any. The client lives in the module
// telvio_correo next to the program (or in the installed library folder) and
// is kept until the program ends.

#include <QString>
#include <QStringList>
#include <memory>

#include "ClienteCorreo.h"

class QWidget;

class CorreoDiferido : public telvio::ClienteCorreo {
 public:
  // `padre` is the window the client's progress dialog stands over.
  explicit CorreoDiferido(QWidget* padre);
  ~CorreoDiferido() override;

  void conecta() override;
  void envia(const telvio::MensajeCorreo& mensaje) override;
  void desconecta() override;
  void ponObservador(telvio::ObservadorCorreo* observador) override;
  void guarda(const telvio::MensajeCorreo& mensaje, const std::string& ruta) override;

  // The folders searched for the module, in order.
  static QStringList carpetasModulo();

 private:
  // The loaded client; an ErrorCorreo when the module cannot be loaded.
  telvio::ClienteCorreo& cliente();

  QWidget* padre_;
  telvio::ObservadorCorreo* observador_ = nullptr;
  std::unique_ptr<telvio::ClienteCorreo> cliente_;
};

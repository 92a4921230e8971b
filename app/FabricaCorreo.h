#pragma once
// What the mail module offers the program: a results-mail client that stands
// over a window. The module is a Qt plugin (ModuloCorreo.cpp); the program
// finds it with QPluginLoader the first time the results are sent
// (CorreoDiferido.h).

#include <QtPlugin>

#include "ClienteCorreo.h"

class QWidget;

class FabricaCorreo {
 public:
  virtual ~FabricaCorreo() = default;
  // A new client, owned by the caller; `padre` is the window its progress
  // dialog stands over.
  virtual telvio::ClienteCorreo* creaCorreo(QWidget* padre) = 0;
};

#define FabricaCorreo_iid "es.telvio.FabricaCorreo/1"
Q_DECLARE_INTERFACE(FabricaCorreo, FabricaCorreo_iid)

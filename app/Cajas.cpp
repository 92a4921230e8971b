#include "Cajas.h"

#include <QAbstractButton>
#include <QPushButton>

#include "Motor.h"
#include "TextoQt.h"

namespace telvio {

namespace {

// Found again by this name.
constexpr const char* kBotonGuardar = "GuardarResultados";

}  // namespace

std::unique_ptr<QMessageBox> caja(TipoCaja tipo, QWidget* padre, const QString& texto,
                                  const QString& titulo) {
  auto caja = std::make_unique<QMessageBox>(padre);
  const bool pregunta = tipo == TipoCaja::ConfirmaSalida;
  switch (tipo) {
    case TipoCaja::Mensaje:
      caja->setIcon(QMessageBox::NoIcon);
      caja->setWindowTitle(titulo);
      break;
    case TipoCaja::Error:
    case TipoCaja::ErrorEnvio:
      caja->setIcon(QMessageBox::Critical);
      caja->setWindowTitle(desdeCp1252(textos::kTituloMensaje));
      break;
    case TipoCaja::ConfirmaSalida:
      caja->setIcon(QMessageBox::Question);
      caja->setWindowTitle(desdeCp1252(textos::kTituloMensaje));
      break;
  }
  caja->setTextFormat(Qt::PlainText);
  caja->setText(pregunta
                    ? QStringLiteral("Los resultados no se han enviado. \u00bfQuieres salir de todos modos?")
                    : QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  if (pregunta) {
    caja->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    caja->button(QMessageBox::Yes)->setText(QStringLiteral("S\u00ed"));
    caja->button(QMessageBox::No)->setText(QStringLiteral("No"));
  } else {
    caja->setStandardButtons(QMessageBox::Ok);
  }
  if (pregunta || tipo == TipoCaja::ErrorEnvio) {
    QPushButton* guardar = caja->addButton(desdeCp1252(textos::kGuardarResultados), QMessageBox::ActionRole);
    guardar->setObjectName(QLatin1String(kBotonGuardar));
    const QMessageBox::StandardButton seguro = pregunta ? QMessageBox::No : QMessageBox::Ok;
    caja->setDefaultButton(seguro);
    caja->setEscapeButton(seguro);
  }
  return caja;
}

QAbstractButton* botonGuardar(const QMessageBox& caja) {
  return caja.findChild<QAbstractButton*>(QLatin1String(kBotonGuardar));
}

}  // namespace telvio

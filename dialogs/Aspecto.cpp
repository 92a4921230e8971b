#include "Aspecto.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace telvio::aspecto {

QFont fuente(const QString& familia, int alturaPx, bool negrita) {
  QFont letra(familia);
  letra.setStyleHint(familia == kComicSans ? QFont::Cursive : QFont::SansSerif);
  letra.setPixelSize(alturaPx);
  letra.setBold(negrita);
  return letra;
}

QLabel* etiqueta(QWidget* padre, const char* nombre, const QRect& lugar, const QString& texto,
                 const QFont& letra, const QColor& color) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QString::fromLatin1(nombre));
  l->setFont(letra);
  QPalette paleta = l->palette();
  paleta.setColor(QPalette::WindowText, color);
  l->setPalette(paleta);
  l->setGeometry(lugar);
  return l;
}

QFrame* lineaHundida(QWidget* padre, const char* nombre, int x, int y, int ancho) {
  auto* linea = new QFrame(padre);
  linea->setObjectName(QString::fromLatin1(nombre));
  linea->setFrameShape(QFrame::HLine);
  linea->setFrameShadow(QFrame::Sunken);
  linea->setGeometry(x, y, ancho, 2);
  return linea;
}

void fondoCaraBoton(QWidget* ventana) {
  QPalette paleta = ventana->palette();
  paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
  ventana->setPalette(paleta);
  ventana->setAutoFillBackground(true);
}

void centraEnPantalla(QWidget* ventana) {
  QScreen* pantalla = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return;
  QRect marco = ventana->frameGeometry();
  marco.moveCenter(pantalla->availableGeometry().center());
  ventana->move(marco.topLeft());
}

}  // namespace telvio::aspecto

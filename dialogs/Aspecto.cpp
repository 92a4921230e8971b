/*
 * Small helpers that dress widgets in the program's look through fonts, palettes and geometry.
 * Colours are set by altering a copy of the widget's palette and assigning it back, so the roles
 * not named keep their values. The widgets created here belong to the parent passed in, which
 * deletes them.
 */
#include "Aspecto.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace telvio::aspecto {

QFont fuente(const QString& familia, int alturaPx, bool negrita, bool cursiva) {
  QFont letra(familia);
  // The hint guides the choice of a substitute when the family is not installed.
  letra.setStyleHint(familia == kComicSans ? QFont::Cursive : QFont::SansSerif);
  // Pixels, not points, so the text keeps its proportion to layouts given in fixed coordinates.
  letra.setPixelSize(alturaPx);
  letra.setBold(negrita);
  letra.setItalic(cursiva);
  return letra;
}

void colorTexto(QWidget* control, const QColor& color) {
  QPalette p = control->palette();
  for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(grupo, papel, color);
  control->setPalette(p);
}

void colorFondo(QWidget* control, const QColor& color) {
  QPalette p = control->palette();
  p.setColor(QPalette::Window, color);
  // Edit fields and lists paint their background with Base, plain widgets with Window.
  p.setColor(QPalette::Base, color);
  control->setPalette(p);
  // Without this, a plain child widget would let its parent show through.
  control->setAutoFillBackground(true);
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
  // Two pixels hold the dark and the light line of a sunken rule.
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
  // The frame counts the title bar and borders only once the window system has added them, so a
  // call before the first show centres the bare window. move() places the frame's corner, which is
  // why its top left is passed.
  QRect marco = ventana->frameGeometry();
  marco.moveCenter(pantalla->availableGeometry().center());
  ventana->move(marco.topLeft());
}

}  // namespace telvio::aspecto

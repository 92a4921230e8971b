#pragma once
// A one-line rich-text answer field (the pupil types one category of the word
// into it). It never holds a line break: Enter goes to the window's key
// handlers, pasted line breaks are dropped. Ranges of its text can be coloured
// and emboldened; `largoMaximo` refuses typing beyond that many characters.

#include <QColor>
#include <QTextEdit>
#include <functional>

#include "Motor.h"

class CampoRespuesta : public QTextEdit {
  Q_OBJECT

 public:
  explicit CampoRespuesta(QWidget* padre = nullptr);

  // 0: no limit of its own.
  int largoMaximo() const { return largoMaximo_; }
  void setLargoMaximo(int largo) { largoMaximo_ = largo; }

  // The text, in black and not bold, and the typing attributes with it.
  void ponTexto(const QString& texto);
  QString texto() const { return toPlainText(); }

  // Colours and emboldens the characters [inicio, inicio + largo) (to the end
  // when largo < 0); typing then goes on with that colour and weight.
  void formatea(int inicio, int largo, const QColor& color, bool negrita);

  // The window's key handlers. `alBajarTecla` receives each key going down
  // before the field sees it, `alTeclear` each typed character
  // (Windows-1252) after that; either one answers true to discard it.
  std::function<bool(telvio::Tecla tecla)> alBajarTecla;
  std::function<bool(char caracter)> alTeclear;
  // The focus left for another control of the window.
  std::function<void()> alSalir;

  // The exercise's name for a Qt key.
  static telvio::Tecla tecla(int teclaQt);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void focusOutEvent(QFocusEvent* evento) override;
  void insertFromMimeData(const QMimeData* origen) override;

 private:
  // How many characters can still be typed over the current selection.
  int caben() const;

  int largoMaximo_ = 0;
};

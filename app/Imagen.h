#pragma once
// A picture of the window, named after its control (Image1..Image6, the
// faces). It is drawn when it is first shown: the lesson and the faces, hidden
// at start, then cost nothing while the program starts.

#include <QLabel>

class Imagen : public QLabel {
 public:
  explicit Imagen(QWidget* padre = nullptr) : QLabel(padre) {}

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  bool dibujada_ = false;
};

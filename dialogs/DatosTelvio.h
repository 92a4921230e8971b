#pragma once
// DatosBox, the pupil-data dialog: name and surnames and course and group,
// stored into the exercise by its "Salir" button. Created once at program
// start, shown without being modal and only ever hidden again.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvio {
class Motor;
}

class TDatosBox : public QDialog {
  Q_OBJECT

 public:
  // Size of the client area: the frame's 526 x 401 less a 4-pixel border on
  // each side and a 19-pixel caption bar.
  static constexpr int kAnchoCliente = 518;
  static constexpr int kAltoCliente = 374;

  TDatosBox(telvio::Motor& motor, QWidget* parent = nullptr);

  QLineEdit* Alumno = nullptr;
  QLineEdit* curso = nullptr;
  QPushButton* BitBtn1 = nullptr;

 public slots:
  // "Salir": the two texts go to the exercise, which keeps the first 80
  // characters of each one that is not empty; then the dialog hides.
  void BitBtn1Click();

 protected:
  void showEvent(QShowEvent* evento) override;
  // Escape does not close the dialog: only "Salir" and the close box do.
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  telvio::Motor& motor_;
};

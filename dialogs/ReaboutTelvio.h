#pragma once
// AboutBox, the information dialog: the program's name, its product line, the
// author with a web link and two memory figures of the computer, taken once
// when the dialog is created. Created once at program start, shown without
// being modal and only ever hidden again.

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "Centro.h"
#include "MemoriaSistema.h"

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAnchoCliente = 439;
  static constexpr int kAltoCliente = 287;

  using LectorMemoria = std::function<std::optional<telvio::EstadoMemoria>()>;

  // The three ways the link tries to open its address, in order, and the
  // message when none works. Each attempt answers whether it succeeded.
  struct Enlace {
    std::function<bool(const QUrl& direccion)> abreConEscritorio;
    std::function<bool(const QString& programa, const QString& direccion)> iniciaNavegador;
    std::function<void(const QString& texto)> avisa;
  };

  // The link's address is `direccion` (direccionWeb() unless it is a valid web
  // address); the memory
  // figures come from `lector` (this computer's when not given).
  explicit TAboutBox(QWidget* parent = nullptr, const QString& direccion = {}, LectorMemoria lector = {});

  // What the link does; tests replace the attempts.
  Enlace enlace;

  QString direccion() const { return direccion_; }
  // Points the link at `direccion`; empty (no web address set and no guide
  // installed): the link names the author alone, and pressing it says that
  // the guide is missing.
  void ponDireccion(const QString& direccion);

  // The main window's "Información": shows the dialog, then calls the title
  // just "Telvio" from then on.
  void muestraDesdeAyuda();

  QLabel* Label1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* PhysMem = nullptr;
  QLabel* FreeRes = nullptr;
  QPushButton* OKButton = nullptr;

  // The shell's open operation: the desktop's handler for the address.
  static bool abreConEscritorio(const QUrl& direccion);
  // A browser program found on the program path by name, started detached
  // with the address as its single argument, without a shell.
  static bool iniciaNavegador(const QString& programa, const QString& direccion);
  // A message box with an OK button and no icon.
  void avisa(const QString& texto);

 public slots:
  void Label6Click();
  void OKButtonClick();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  void FormCreate(const LectorMemoria& lector);

  telvio::Centro centro_;  // the school's names, read with the dialog
  QString direccion_;
  QLabel* Label5 = nullptr;
};

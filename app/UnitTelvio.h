#pragma once
// PagesDlg, the main window: a toolbar of four glyph buttons over a frame of
// three pages, "Ayuda", "Palabras" and "Análisis", laid out in the forms
// UnitTelvio.ui, PaginaAyuda.ui and PaginaAnalisis.ui. The window carries out
// the engine's user-interface operations on its controls (telvio::Ventana) and
// forwards every event to the engine (telvio::Motor), which decides everything
// about the exercise.
//
// Creating the window runs FormCreate: the counters are reset and the word
// file is asked for before the window is shown.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "Centro.h"
#include "ClienteCorreo.h"
#include "Motor.h"
#include "Ventana.h"

class CampoRespuesta;
class QTabWidget;
class TAboutBox;
class TDatosBox;

namespace Ui {
class PagesDlg;
class PaginaAyuda;
class PaginaAnalisis;
}  // namespace Ui

namespace telvio {
class PaginasDiferidas;
}

class TPagesDlg : public QWidget, public telvio::Ventana {
  Q_OBJECT

 public:
  // The pupil's answer to the close question.
  enum class Salida { Salir, Quedarse, Guardar };

  // The modal questions the window asks and how the program ends. Each one left
  // empty is the real thing (dialog, message box, end of the process); tests
  // answer them instead.
  struct Opciones {
    // The mail client; null: the program's own (none when the program is built without mail).
    telvio::ClienteCorreo* correo = nullptr;
    // Where the file dialog opens; empty: the current working directory.
    QString carpetaInicial;
    // A word file that answers the first file dialog as if the pupil had chosen
    // it there (`telvio FICHERO`); later dialogs are asked as usual.
    QString ficheroInicial;
    // The file dialog: gets the folder and the filter's description, answers a path or nothing.
    std::function<std::optional<QString>(const QString& carpeta, const QString& filtro)> pideFichero;
    std::function<void(const QString& texto, const QString& titulo)> mensaje;
    std::function<void(const QString& texto)> error;
    // "Los resultados no se han enviado...": close anyway, stay, or save the
    // results in a file first.
    std::function<Salida()> confirmaSalida;
    // The error box of a failed send: true when the pupil asks to save the results.
    std::function<bool(const QString& texto)> errorEnvio;
    // Where to save the results: gets the proposed name, answers a path or nothing.
    std::function<std::optional<QString>(const QString& nombre)> pideFicheroResultados;
    std::function<void(int codigo)> termina;
  };

  static constexpr int kAnchoCliente = 699;
  static constexpr int kAltoCliente = 601;

  TPagesDlg();
  explicit TPagesDlg(Opciones opciones, QWidget* padre = nullptr);
  ~TPagesDlg() override;

  telvio::Motor& motor() { return *motor_; }

  // A control the engine names: the page that holds it is built first if it
  // is not yet.
  QWidget* control(telvio::Control c) const;
  // Builds the pages not built yet, as showing each of them would.
  void construyePaginas();
  // The frame of pages, PageControl1.
  QTabWidget* paginas() const;

  // The two dialogs that the toolbar shows; created after the window.
  void ponDialogos(TAboutBox* acerca, TDatosBox* datos);
  // The same, each built by its function the first time the toolbar shows it,
  // so that the window opens without building them.
  void ponDialogos(std::function<TAboutBox*()> acerca, std::function<TDatosBox*()> datos);

  // --- telvio::Ventana ---
  void ponTexto(telvio::Control control, const std::string& texto) override;
  std::string leeTexto(telvio::Control control) override;
  void borraLineas(telvio::Control memo) override;
  void anadeLinea(telvio::Control memo, const std::string& linea) override;
  void marca(telvio::Control casilla, bool marcada) override;
  void muestra(telvio::Control control, bool visible) override;
  void habilita(telvio::Control control, bool habilitado) override;
  void formatea(telvio::Control campo, int inicio, int largo, telvio::Color color, bool negrita) override;
  void enfoca(telvio::Control control) override;
  void enfocaSiguiente(telvio::Control desde, bool adelante) override;
  std::optional<telvio::Control> controlConFoco() override;
  void ponPosicion(telvio::Control barra, int posicion) override;
  void ponNumero(telvio::Control indicador, int numero) override;
  void activaPagina(telvio::Control pagina) override;
  telvio::Control paginaActiva() override;
  void vaciaPanel() override;
  void anadeFila(const std::string& texto) override;
  std::string respPanel() override;
  int respIndexPanel() override;
  std::optional<std::string> pideFichero(const std::string& carpetaInicial,
                                         const std::string& filtro) override;
  void mensaje(const std::string& texto, const std::string& titulo) override;
  void error(const std::string& texto) override;
  bool errorEnvio(const std::string& texto) override;
  std::optional<std::string> pideFicheroResultados(const std::string& nombre) override;
  void muestraVentana() override;
  void termina(int codigo) override;

 public slots:
  // The event table: each handler hands the event to the engine.
  void FormCreate();
  void LeeFichClick();
  void EdicionClick();
  void AyudaClick();
  void CorreoClick();
  void PageControl1Change();
  void SelPanel1Change();
  void SelPanel1MouseDown();
  void CorregirClick();
  void VerEstadisticaClick();

 signals:
  // The window has been closed: the program ends.
  void cerrada();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  // Runs an event's work; an error it does not handle goes to the standard error box.
  void protege(const std::function<void()>& trabajo);

  template <class T>
  T* control(telvio::Control c) const;
  void registra(std::initializer_list<std::pair<telvio::Control, QWidget*>> controles);

  void construyePaginaAyuda(QWidget* hoja);
  void construyePaginaAnalisis(QWidget* hoja);
  void conecta();
  void conectaCampos();
  void ordenaTabulacion();
  // The window's parent for the boxes and dialogs it shows: itself once on screen.
  QWidget* padreDeCajas();

  Opciones opciones_;
  telvio::Centro centro_;  // the school's names, read with the window
  std::unique_ptr<Ui::PagesDlg> ui_;
  std::unique_ptr<Ui::PaginaAyuda> uiAyuda_;        // null until the page is built
  std::unique_ptr<Ui::PaginaAnalisis> uiAnalisis_;  // null until the page is built
  telvio::PaginasDiferidas* diferidas_ = nullptr;
  std::array<QWidget*, telvio::kNumControles> controles_{};
  std::unique_ptr<telvio::ClienteCorreo> correoPropio_;
  std::unique_ptr<telvio::Motor> motor_;
  std::function<TAboutBox*()> acerca_;
  std::function<TDatosBox*()> datos_;
  bool cambioPropio_ = false;  // the program itself is changing the page
  bool centrada_ = false;
  bool eleccionConTeclado_ = false;  // the word being chosen was chosen with the keyboard
};

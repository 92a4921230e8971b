#pragma once
// PagesDlg, the main window: a toolbar of four glyph buttons over a frame of
// three pages, "Ayuda", "Palabras" and "Análisis". The window builds its
// controls, carries out the engine's user-interface operations on them by
// name (telvio::Ventana) and forwards every event to the engine (telvio::Motor),
// which decides everything about the exercise.
//
// Creating the window runs FormCreate: the counters are reset and the word
// file is asked for before the window is shown.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ClienteCorreo.h"
#include "Motor.h"
#include "Ventana.h"

class QAbstractButton;
class QMessageBox;
class QTabWidget;
class CampoRespuesta;
class TAboutBox;
class TDatosBox;

// A text list that is never shown (Memo1, Memo2, Memo3).
class TMemo : public QWidget {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* padre = nullptr) : QWidget(padre) { setVisible(false); }
  QStringList Lines;
};

class TPagesDlg : public QWidget, public telvio::Ventana {
  Q_OBJECT

 public:
  // The modal questions the window asks and how the program ends. Each one left
  // empty is the real thing (dialog, message box, end of the process); tests
  // answer them instead.
  // The pupil's answer to the close question.
  enum class Salida { Salir, Quedarse, Guardar };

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

  // A control of the window by its name, as the engine asks for it: the page
  // that holds it is built first if it is not yet. Throws when there is none.
  QWidget* control(const std::string& nombre) const;

  // The two dialogs that the toolbar shows; created after the window.
  void ponDialogos(TAboutBox* acerca, TDatosBox* datos);
  // The same, each built by its function the first time the toolbar shows it,
  // so that the window opens without building them.
  void ponDialogos(std::function<TAboutBox*()> acerca, std::function<TDatosBox*()> datos);

  // Builds a message box as `mensaje` shows it: the engine's CR line breaks,
  // an OK button, no icon.
  static std::unique_ptr<QMessageBox> cajaMensaje(const QString& texto, const QString& titulo,
                                                  QWidget* padre);
  // The question shown when closing with results that have not been sent:
  // "Sí", "No" and a button that saves the results in a file.
  static std::unique_ptr<QMessageBox> cajaConfirmaSalida(QWidget* padre);
  // The error box of a failed send, with the button that saves the results.
  static std::unique_ptr<QMessageBox> cajaErrorEnvio(const QString& texto, QWidget* padre);
  // The button of either box that saves the results.
  static QAbstractButton* botonGuardar(const QMessageBox& caja);
  // The dialog that saves the results: opens in the pupil's documents folder
  // with `nombre` proposed; nothing when cancelled.
  static std::optional<QString> dialogoGuardarResultados(QWidget* padre, const QString& nombre);
  // The word-file dialog: opens in `carpeta`, shows the filter `descripcion` and
  // lists the files matching `patrones` whatever their letter case. Nothing
  // when cancelled.
  static std::optional<QString> dialogoFichero(QWidget* padre, const QString& carpeta,
                                               const QString& descripcion, const QStringList& patrones);
  // The standard error box.
  static std::unique_ptr<QMessageBox> cajaError(const QString& texto, QWidget* padre);

  // --- telvio::Ventana ---
  void ponTexto(const std::string& control, const std::string& texto) override;
  std::string leeTexto(const std::string& control) override;
  void borraLineas(const std::string& memo) override;
  void anadeLinea(const std::string& memo, const std::string& linea) override;
  void marca(const std::string& casilla, bool marcada) override;
  void muestra(const std::string& control, bool visible) override;
  void habilita(const std::string& control, bool habilitado) override;
  void formatea(const std::string& campo, int inicio, int largo, telvio::Color color, bool negrita) override;
  void enfoca(const std::string& control) override;
  void enfocaSiguiente(const std::string& desde, bool adelante) override;
  std::string controlConFoco() override;
  void ponPosicion(const std::string& barra, int posicion) override;
  void ponNumero(const std::string& indicador, int numero) override;
  void activaPagina(const std::string& pagina) override;
  std::string paginaActiva() override;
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
  void RichEditExit(int k);
  void CorregirClick();
  void VerEstadisticaClick();

 signals:
  // The window has been closed: the program ends.
  void cerrada();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  // Runs an event's work; an error it does not handle goes to the standard error box.
  void protege(const std::function<void()>& trabajo);

  template <class T>
  T* busca(const std::string& nombre) const;
  CampoRespuesta* campo(const std::string& nombre) const;

  void construye();
  void construyeMarco();
  void construyeBarra();
  void construyePaginaAyuda(QWidget* pagina);
  void construyePaginaPalabras(QWidget* pagina);
  void construyePaginaAnalisis(QWidget* pagina);
  void conecta();
  void conectaAnalisis();
  void construyePendiente(QWidget* hoja);
  void construyePendientes();
  void ordenaTabulacion();
  void centra();

  Opciones opciones_;
  std::unique_ptr<telvio::ClienteCorreo> correoPropio_;
  std::unique_ptr<telvio::Motor> motor_;
  QTabWidget* paginas_ = nullptr;
  // The pages not built yet, each with what builds it.
  struct PaginaPendiente {
    QWidget* hoja;
    std::function<void(QWidget*)> construye;
  };
  std::vector<PaginaPendiente> pendientes_;
  std::function<TAboutBox*()> acerca_;
  std::function<TDatosBox*()> datos_;
  bool cambioPropio_ = false;  // the program itself is changing the page
  bool centrada_ = false;
  bool eleccionConTeclado_ = false;  // the word being chosen was chosen with the keyboard
};

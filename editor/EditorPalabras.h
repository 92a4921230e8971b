#pragma once
// The teacher's "Telvio: editor de lecciones": the words of a lesson in a table, checked
// as they are typed with the same rules and texts as telvio-check, saved in
// the exact form the pupils' program reads, and tried in that program.

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "ModeloPalabras.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTableView;
class QUrl;

class EditorPalabras : public QMainWindow {
  Q_OBJECT

 public:
  // The questions the editor asks; each one left empty is the real dialog.
  struct Preguntas {
    // A report for the teacher (opening a file, an error): title, text, details.
    std::function<void(const QString& titulo, const QString& texto, const QString& detalles)> informa;
    // Unsaved changes: QMessageBox::Save, Discard or Cancel.
    std::function<int(const QString& texto)> guardarCambios;
    // A yes/no question.
    std::function<bool(const QString& texto)> confirma;
    // Saving a file with warnings: the question and the list of warnings;
    // true for "Guardar de todos modos", false for "Volver".
    std::function<bool(const QString& texto, const QStringList& avisos)> guardarConAvisos;
    // A file to open (`guardar` false) or to save to; empty when cancelled.
    std::function<QString(bool guardar, const QString& sugerido)> pideRuta;
    // Starts a program; false when it cannot be started.
    std::function<bool(const QString& programa, const QStringList& argumentos)> lanza;
    // Opens a page (the guide) in the desktop's browser; false when it cannot.
    std::function<bool(const QUrl& direccion)> abreDireccion;
  };

  explicit EditorPalabras(Preguntas preguntas = {}, QWidget* padre = nullptr);

  ModeloPalabras& modelo() { return modelo_; }
  QTableView* tabla() const { return tabla_; }
  QListWidget* listaProblemas() const { return problemas_; }
  QPlainTextEdit* notas() const { return notas_; }
  // Why the notes box refused what was typed last (hidden when nothing was).
  QLabel* motivoNotas() const { return motivoNotas_; }
  // How many words there are, in the status bar.
  QLabel* cuentaPalabras() const { return cuenta_; }
  const QString& ruta() const { return ruta_; }

  // Opens a word file; false (after telling the teacher) when it cannot be read.
  bool abre(const QString& ruta);
  // Saves to `ruta` through a temporary file renamed over it.
  bool guardaEn(const QString& ruta);
  // Whether a file can be saved at `ruta`: the file (when it exists) and its
  // folder, where the temporary file is written, must be writable.
  static bool sePuedeEscribir(const QString& ruta);
  // The page that opens the guide at the teacher's part (a page of its own,
  // since a desktop's opener may drop the fragment of an address); empty when
  // the guide is not installed.
  static QString guiaProfesorado();
  // The pupils' program, `telvio` beside this program (as installed, and in the
  // build tree).
  static QString programaAlumnos();

 public slots:
  void nuevo();
  void abreFichero();
  bool guarda();
  bool guardaComo();
  void anadePalabra();
  void quitaPalabra();
  void subePalabra();
  void bajaPalabra();
  void prueba();
  // F1: the teacher's part of the guide.
  void ayuda();

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  struct Acciones;

  void construyeCentro();
  QWidget* construyeAviso(QWidget* padre);
  QWidget* construyeTabla(QWidget* padre);
  QWidget* construyeNotas(QWidget* padre);
  QWidget* construyeProblemas(QWidget* padre);
  void construyeAcciones();
  Acciones creaAcciones();
  void enlazaDeshacer(const Acciones& acciones);
  void construyeMenus(const Acciones& acciones);
  void construyeBarra(const Acciones& acciones);
  void enlazaModelo();
  // The bytes of a word file; nothing (after telling the teacher) when it
  // cannot be read.
  std::optional<std::string> leeFichero(const QString& ruta);
  // What the teacher is told of a file just opened, above the table.
  void cuentaApertura(const telvio::Apertura& apertura, const QString& nombre);
  void cuentaLecturaIncompleta(const telvio::Apertura& apertura, const QString& nombre,
                               const QStringList& hallazgos);
  void actualizaEstado();
  void actualizaProblemas();
  void muestraNotas();
  void guardaNotas();
  void filtraNotas();
  void muestraRechazo(const QString& motivo);
  void quitaRechazo();
  // No error, and the teacher has seen the warnings and wants to save.
  bool listoParaGuardar();
  // The question before saving with warnings, as a message box.
  bool preguntaGuardarConAvisos(const QString& texto, const QStringList& avisos);
  // Asks where to save, proposing `sugerido`, and saves there.
  bool pideYGuarda(const QString& sugerido);
  void irAProblema(QListWidgetItem* item);
  bool puedeDescartar();
  int filaActual() const;
  void informa(const QString& titulo, const QString& texto, const QString& detalles = {});

  Preguntas preguntas_;
  ModeloPalabras modelo_;
  QString ruta_;
  // Opening stopped before the end: saving over this file would lose the rest.
  bool lecturaIncompleta_ = false;
  QTableView* tabla_ = nullptr;
  QListWidget* problemas_ = nullptr;
  QPlainTextEdit* notas_ = nullptr;
  QLabel* aviso_ = nullptr;
  QLabel* cuenta_ = nullptr;
  QString rechazo_;
  QLabel* motivoNotas_ = nullptr;
  QAction* anadir_ = nullptr;
  QAction* quitar_ = nullptr;
  QAction* subir_ = nullptr;
  QAction* bajar_ = nullptr;
  int filaNotas_ = -1;
  bool poniendoNotas_ = false;
};

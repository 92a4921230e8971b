#pragma once
// The table of the word editor: one row per word, the word, its division and
// the seven answers. Every change goes through the undo stack, so Ctrl+Z and
// Ctrl+Y reach all of them; the problems of every cell are checked again after
// each one.

#include <QAbstractTableModel>
#include <QUndoStack>
#include <vector>

#include "DocumentoPalabras.h"

class ModeloPalabras : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Columns of the table.
  static constexpr int kColPalabra = 0;
  static constexpr int kColDivision = 1;
  static constexpr int kColPrimeraCategoria = 2;  // category k at kColPrimeraCategoria + k - 1
  static constexpr int kColumnas = kColPrimeraCategoria + telvio::kNumCategorias;

  explicit ModeloPalabras(QObject* padre = nullptr);

  QUndoStack& pila() { return pila_; }
  const telvio::Documento& documento() const { return documento_; }
  const std::vector<telvio::ProblemaCelda>& problemas() const { return problemas_; }

  // Replaces the whole document and the marks of its opening; the undo
  // history starts again.
  void ponDocumento(telvio::Documento documento, std::vector<telvio::Marca> marcas = {});
  // Where the table differs from the program's reading of the opened file. A
  // cell's marks go when the teacher changes that cell; all go once saved.
  const std::vector<telvio::Marca>& marcas() const { return marcas_; }
  void quitaMarcas();

  // The column of the table for a column of the rules (word, category, notes: -1).
  static int columnaDeTabla(int columnaRegla);
  static int columnaDeRegla(int columnaTabla);

  // Edits, each one an undoable step.
  // Empties the given cells (word and answers) in one step.
  void vaciaCeldas(const QModelIndexList& celdas);
  bool puedeAnadir() const;
  void anadeFila(int posicion);
  void quitaFila(int fila);
  void mueveFila(int fila, int destino);
  // The notes of a row; successive notes of one session undo as one step.
  void ponNotas(int fila, const std::vector<std::string>& notas);

  // Typing in a cell: the edits of one session of a cell editor undo as one step.
  void nuevaSesion() { ++sesion_; }

  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& indice, int rol) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int rol) override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

  // Carried out by the undo commands only.
  void cambiaTexto(int fila, int columnaRegla, const std::string& texto);
  void insertaFila(int posicion, telvio::FilaPalabra fila);
  void borraFila(int fila);
  void trasladaFila(int fila, int destino);
  void cambiaNotas(int fila, std::vector<std::string> notas);
  std::string texto(int fila, int columnaRegla) const;

 signals:
  void problemasCambiados();
  // A typed or pasted text had something the file cannot carry: `motivo` says what.
  void textoRechazado(const QString& motivo);
  void notasCambiadas(int fila);

 private:
  void recalcula();
  // What the computed division shows in `rol`.
  QVariant datoDivision(int fila, int rol) const;
  // A cell's colour (BackgroundRole) or tooltip: its problems, then what the
  // opening read otherwise.
  QVariant datoProblemas(int fila, int columnaRegla, int rol) const;

  telvio::Documento documento_;
  std::vector<telvio::ProblemaCelda> problemas_;
  std::vector<telvio::Marca> marcas_;
  QUndoStack pila_;
  int sesion_ = 0;
};

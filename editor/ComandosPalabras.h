#pragma once
// The undoable steps of the word table: each one carries out its change
// through the model, which checks every cell again after it.

#include <QUndoCommand>
#include <string>
#include <vector>

#include "DocumentoPalabras.h"

class ModeloPalabras;

// The typing of one cell: successive edits of one session merge into one step.
class CambiaTexto : public QUndoCommand {
 public:
  CambiaTexto(ModeloPalabras& m, int fila, int columnaRegla, std::string antes, std::string despues,
              int sesion);
  void redo() override;
  void undo() override;
  int id() const override { return 1; }
  bool mergeWith(const QUndoCommand* otro) override;

 private:
  ModeloPalabras& m_;
  int fila_, columna_;
  std::string antes_, despues_;
  int sesion_;
};

class InsertaFila : public QUndoCommand {
 public:
  InsertaFila(ModeloPalabras& m, int posicion, telvio::FilaPalabra fila, const QString& texto);
  void redo() override;
  void undo() override;

 private:
  ModeloPalabras& m_;
  int posicion_;
  telvio::FilaPalabra fila_;
};

class BorraFila : public QUndoCommand {
 public:
  BorraFila(ModeloPalabras& m, int posicion, telvio::FilaPalabra fila);
  void redo() override;
  void undo() override;

 private:
  ModeloPalabras& m_;
  int posicion_;
  telvio::FilaPalabra fila_;
};

class TrasladaFila : public QUndoCommand {
 public:
  TrasladaFila(ModeloPalabras& m, int fila, int destino);
  void redo() override;
  void undo() override;

 private:
  ModeloPalabras& m_;
  int fila_, destino_;
};

// The notes are stored as they are typed: the typing of one visit to a
// word's notes undoes as one step.
class CambiaNotas : public QUndoCommand {
 public:
  CambiaNotas(ModeloPalabras& m, int fila, std::vector<std::string> antes, std::vector<std::string> despues,
              int sesion);
  void redo() override;
  void undo() override;
  int id() const override { return 2; }
  bool mergeWith(const QUndoCommand* otro) override;

 private:
  ModeloPalabras& m_;
  int fila_;
  std::vector<std::string> antes_, despues_;
  int sesion_;
};

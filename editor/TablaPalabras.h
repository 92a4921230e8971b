#pragma once
// The table with the keys of a spreadsheet: Enter goes down, Delete empties
// the selected cells, Tab past the last cell adds a word; typing into the
// division or into an empty table is never lost without a word.

#include <QTableView>
#include <functional>

class ModeloPalabras;

class TablaPalabras : public QTableView {
 public:
  struct Acciones {
    std::function<void()> anadeAlFinal;           // a new last row
    std::function<void(const QString&)> explica;  // why a key did nothing
  };

  TablaPalabras(ModeloPalabras& modelo, Acciones acciones, QWidget* padre);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint pista) override;
  void paintEvent(QPaintEvent* evento) override;

 private:
  // Enter and Delete outside a cell editor; false for any other key.
  bool teclaDeHoja(QKeyEvent* evento);
  // A printable key outside a cell editor where no cell would take it; false
  // when the table's own handling applies.
  bool escrituraSinCelda(QKeyEvent* evento);
  void bajaUna();

  ModeloPalabras& modelo_;
  Acciones acciones_;
};

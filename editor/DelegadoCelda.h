#pragma once
// Cells are edited in a line edit whose every keystroke reaches the model, so
// the checks follow the typing; one session of the editor undoes as one step.

#include <QStyledItemDelegate>
#include <functional>

class ModeloPalabras;

class DelegadoCelda : public QStyledItemDelegate {
 public:
  // `rechazo` gets the reason for what a cell refused (see ValidadorCelda).
  DelegadoCelda(ModeloPalabras& modelo, std::function<void(const QString&)> rechazo, QObject* padre);

  QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                        const QModelIndex& indice) const override;
  void setEditorData(QWidget* editor, const QModelIndex& indice) const override;

 private:
  ModeloPalabras& modelo_;
  std::function<void(const QString&)> rechazo_;
};

/*
 * Opens a line edit over a table cell and sends the model its text after each user edit.
 */
#include "DelegadoCelda.h"

#include <QLineEdit>

#include "ModeloPalabras.h"
#include "ValidadorCelda.h"

DelegadoCelda::DelegadoCelda(ModeloPalabras& modelo, std::function<void(const QString&)> rechazo,
                             QObject* padre)
    : QStyledItemDelegate(padre), modelo_(modelo), rechazo_(std::move(rechazo)) {}

QWidget* DelegadoCelda::createEditor(QWidget* padre, const QStyleOptionViewItem&,
                                     const QModelIndex& indice) const {
  // Called before the field exists so that its first keystroke starts a new undo step.
  modelo_.nuevaSesion();
  auto* campo = new QLineEdit(padre);
  campo->setFrame(false);
  campo->setValidator(new ValidadorCelda(ModeloPalabras::columnaDeRegla(indice.column()), rechazo_, campo));
  // textEdited fires for the user's edits but not for setText, so the refresh in setEditorData
  // does not commit the text again.
  connect(campo, &QLineEdit::textEdited, this,
          [this, campo] { emit const_cast<DelegadoCelda*>(this)->commitData(campo); });
  return campo;
}

void DelegadoCelda::setEditorData(QWidget* editor, const QModelIndex& indice) const {
  auto* campo = static_cast<QLineEdit*>(editor);
  const QString texto = indice.data(Qt::EditRole).toString();
  // The model answering a keystroke must not move the cursor.
  if (campo->text() != texto) campo->setText(texto);
}

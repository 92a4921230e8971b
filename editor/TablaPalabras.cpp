/*
 * Gives the word table its spreadsheet keys and the hint shown while it is empty. Keys pressed
 * outside a cell editor are first offered to teclaDeHoja and escrituraSinCelda, and what both
 * decline goes on to QTableView. Tab passes through moveCursor, and Enter inside an editor through
 * closeEditor. Cells are emptied directly in the model, while adding a row and explaining a
 * refusal are left to the callbacks in acciones_.
 */
#include "TablaPalabras.h"

#include <QKeyEvent>
#include <QPainter>

#include "ModeloPalabras.h"

TablaPalabras::TablaPalabras(ModeloPalabras& modelo, Acciones acciones, QWidget* padre)
    : QTableView(padre), modelo_(modelo), acciones_(std::move(acciones)) {}

void TablaPalabras::keyPressEvent(QKeyEvent* evento) {
  // While a cell is being edited, Enter and Delete belong to its text, so neither helper may act.
  if (state() != EditingState && (teclaDeHoja(evento) || escrituraSinCelda(evento))) return;
  QTableView::keyPressEvent(evento);
}

bool TablaPalabras::teclaDeHoja(QKeyEvent* evento) {
  // Combinations such as Shift+Enter or Ctrl+Delete keep QTableView's own handling.
  if (evento->modifiers() != Qt::NoModifier) return false;
  switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      bajaUna();
      return true;
    case Qt::Key_Delete:
      modelo_.vaciaCeldas(selectionModel()->selectedIndexes());
      return true;
    default:
      return false;
  }
}

bool TablaPalabras::escrituraSinCelda(QKeyEvent* evento) {
  // Shift is let through, as capitals need it; Ctrl and Alt mark shortcuts, not typing.
  const bool escribe = !evento->text().isEmpty() && evento->text().at(0).isPrint() &&
                       !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (!escribe) return false;
  if (modelo_.rowCount() == 0) {
    // The first key typed into an empty table starts the first word.
    acciones_.anadeAlFinal();
    const QModelIndex primera = modelo_.index(0, ModeloPalabras::kColPalabra);
    setCurrentIndex(primera);
    // The key event is handed on to the new editor, so the first letter typed becomes the first
    // letter of the word.
    edit(primera, AnyKeyPressed, evento);
    return true;
  }
  const QModelIndex actual = currentIndex();
  if (actual.isValid() && actual.column() == ModeloPalabras::kColDivision) {
    acciones_.explica(
        QStringLiteral("La división no se escribe: se calcula con las respuestas. Escriba "
                       "cada parte en la columna de su categoría."));
    return true;
  }
  return false;
}

QModelIndex TablaPalabras::moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) {
  const QModelIndex actual = currentIndex();
  // Only Tab on the last column of the last row adds a word. Once puedeAnadir says no, the key
  // falls through to QTableView's move.
  if (accion == MoveNext && actual.isValid() && actual.row() == modelo_.rowCount() - 1 &&
      actual.column() == ModeloPalabras::kColumnas - 1 && modelo_.puedeAnadir()) {
    acciones_.anadeAlFinal();
    return modelo_.index(modelo_.rowCount() - 1, ModeloPalabras::kColPalabra);
  }
  QModelIndex destino = QTableView::moveCursor(accion, modificadores);
  // Tab passes over the computed division.
  if ((accion == MoveNext || accion == MovePrevious) && destino.column() == ModeloPalabras::kColDivision)
    destino = modelo_.index(destino.row(), accion == MoveNext ? ModeloPalabras::kColPrimeraCategoria
                                                              : ModeloPalabras::kColPalabra);
  return destino;
}

void TablaPalabras::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint pista) {
  // The base class closes the editor first; moving the current cell comes after editing has ended.
  QTableView::closeEditor(editor, pista);
  // Enter in a cell being typed: the cell below, as in a spreadsheet.
  if (pista == QAbstractItemDelegate::SubmitModelCache) bajaUna();
}

void TablaPalabras::paintEvent(QPaintEvent* evento) {
  QTableView::paintEvent(evento);
  if (modelo_.rowCount() > 0) return;
  // Painted on the viewport, which is where a scrolling view draws its content, and after the base
  // class so that the hint lies on top.
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::PlaceholderText));
  p.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Para empezar, escriba la primera palabra (o pulse «Añadir palabra»); después, "
                            "cada parte en la columna de su categoría. Tab pasa a la celda siguiente."));
}

void TablaPalabras::bajaUna() {
  const QModelIndex actual = currentIndex();
  // On the last row the cursor stays where it is: Enter adds no word, unlike Tab.
  if (actual.isValid() && actual.row() + 1 < modelo_.rowCount())
    setCurrentIndex(modelo_.index(actual.row() + 1, actual.column()));
}

/*
 * Each command keeps what it needs to go both ways and changes the table only through the model.
 * QUndoStack::push calls redo at once, so the caller must not make the change beforehand. Rows are
 * remembered by index, which holds only while commands are undone and redone in the stack's order.
 */
#include "ComandosPalabras.h"

#include "ModeloPalabras.h"
#include "TextoQt.h"

using telvio::desdeUtf8;
using telvio::FilaPalabra;

CambiaTexto::CambiaTexto(ModeloPalabras& m, int fila, int columnaRegla, std::string antes,
                         std::string despues, int sesion)
    : m_(m),
      fila_(fila),
      columna_(columnaRegla),
      antes_(std::move(antes)),
      despues_(std::move(despues)),
      sesion_(sesion) {
  setText(
      columnaRegla == telvio::kColumnaPalabra
          ? QStringLiteral("escribir la palabra")
          : QStringLiteral("escribir %1").arg(desdeUtf8(telvio::nombreCategoria(columnaRegla))));
}

void CambiaTexto::redo() { m_.cambiaTexto(fila_, columna_, despues_); }
void CambiaTexto::undo() { m_.cambiaTexto(fila_, columna_, antes_); }

bool CambiaTexto::mergeWith(const QUndoCommand* otro) {
  // The cast relies on QUndoStack offering only commands with the same id(), so each merging class
  // needs its own.
  const auto* o = static_cast<const CambiaTexto*>(otro);
  if (o->fila_ != fila_ || o->columna_ != columna_ || o->sesion_ != sesion_) return false;
  // Only the newer text is taken and antes_ stays: "a" to "ab" and then "ab" to "abc" become one
  // step that undoes to "a".
  despues_ = o->despues_;
  // Back to where it started: the step vanishes.
  if (despues_ == antes_) setObsolete(true);
  return true;
}

InsertaFila::InsertaFila(ModeloPalabras& m, int posicion, FilaPalabra fila, const QString& texto)
    : QUndoCommand(texto), m_(m), posicion_(posicion), fila_(std::move(fila)) {}

void InsertaFila::redo() { m_.insertaFila(posicion_, fila_); }
void InsertaFila::undo() { m_.borraFila(posicion_); }

// The caller passes the row's contents, because undo rebuilds the row from this copy.
BorraFila::BorraFila(ModeloPalabras& m, int posicion, FilaPalabra fila)
    : QUndoCommand(QStringLiteral("quitar la palabra")), m_(m), posicion_(posicion), fila_(std::move(fila)) {}

void BorraFila::redo() { m_.borraFila(posicion_); }
void BorraFila::undo() { m_.insertaFila(posicion_, fila_); }

TrasladaFila::TrasladaFila(ModeloPalabras& m, int fila, int destino)
    : QUndoCommand(QStringLiteral("mover la palabra")), m_(m), fila_(fila), destino_(destino) {}

void TrasladaFila::redo() { m_.trasladaFila(fila_, destino_); }
// destino_ is the index the row has after the move: a move from 2 to 5 is undone as one from 5 to
// 2.
void TrasladaFila::undo() { m_.trasladaFila(destino_, fila_); }

CambiaNotas::CambiaNotas(ModeloPalabras& m, int fila, std::vector<std::string> antes,
                         std::vector<std::string> despues, int sesion)
    : QUndoCommand(QStringLiteral("cambiar las notas")),
      m_(m),
      fila_(fila),
      antes_(std::move(antes)),
      despues_(std::move(despues)),
      sesion_(sesion) {}

void CambiaNotas::redo() { m_.cambiaNotas(fila_, despues_); }
void CambiaNotas::undo() { m_.cambiaNotas(fila_, antes_); }

bool CambiaNotas::mergeWith(const QUndoCommand* otro) {
  const auto* o = static_cast<const CambiaNotas*>(otro);
  if (o->fila_ != fila_ || o->sesion_ != sesion_) return false;
  despues_ = o->despues_;
  // The stack deletes an obsolete command, so notes typed and then restored leave no step.
  if (despues_ == antes_) setObsolete(true);
  return true;
}

#include "CampoRespuesta.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

#include "TextoQt.h"

namespace {

QTextCharFormat formato(const QColor& color, bool negrita) {
  QTextCharFormat f;
  f.setForeground(color);
  f.setFontWeight(negrita ? QFont::Bold : QFont::Normal);
  return f;
}

// Every kind of line break a paste or a drop can bring.
QString sinSaltos(QString texto) {
  texto.remove(QLatin1Char('\r'));
  texto.remove(QLatin1Char('\n'));
  texto.remove(QChar(QChar::LineSeparator));
  texto.remove(QChar(QChar::ParagraphSeparator));
  return texto;
}

}  // namespace

CampoRespuesta::CampoRespuesta(QWidget* padre) : QTextEdit(padre) {
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  setCurrentCharFormat(formato(Qt::black, false));
}

void CampoRespuesta::ponTexto(const QString& texto) {
  setPlainText(sinSaltos(texto));
  formatea(0, -1, Qt::black, false);
  moveCursor(QTextCursor::End);
}

void CampoRespuesta::formatea(int inicio, int largo, const QColor& color, bool negrita) {
  const int fin = document()->characterCount() - 1;
  const int desde = std::clamp(inicio, 0, fin);
  const int hasta = largo < 0 ? fin : std::clamp(desde + largo, desde, fin);
  const QTextCharFormat f = formato(color, negrita);

  QTextCursor c(document());
  c.setPosition(desde);
  c.setPosition(hasta, QTextCursor::KeepAnchor);
  c.mergeCharFormat(f);

  // Typing goes on after the range with its attributes; the range itself is
  // not left selected, so its colours show.
  QTextCursor cursor(document());
  cursor.setPosition(hasta);
  setTextCursor(cursor);
  mergeCurrentCharFormat(f);
}

telvio::Tecla CampoRespuesta::tecla(int teclaQt) {
  switch (teclaQt) {
    case Qt::Key_Up:
      return telvio::Tecla::Arriba;
    case Qt::Key_Down:
      return telvio::Tecla::Abajo;
    default:
      return telvio::Tecla::Otra;
  }
}

int CampoRespuesta::caben() const {
  if (largoMaximo_ <= 0) return std::numeric_limits<int>::max();
  const int ocupados = toPlainText().size() - textCursor().selectedText().size();
  return std::max(0, largoMaximo_ - ocupados);
}

void CampoRespuesta::keyPressEvent(QKeyEvent* evento) {
  if (alBajarTecla && alBajarTecla(tecla(evento->key()))) {
    evento->accept();
    return;
  }

  const QString texto = evento->text();
  if (texto.size() == 1 && alTeclear) {
    const std::string cp = telvio::aCp1252(texto);
    if (cp.size() == 1 && alTeclear(cp[0])) {
      evento->accept();
      return;
    }
  }

  // No line break is ever typed into a field.
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    evento->accept();
    return;
  }

  const bool escribe = !texto.isEmpty() && texto.front().isPrint() &&
                       !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (escribe && texto.size() > caben()) {
    evento->accept();
    return;
  }
  QTextEdit::keyPressEvent(evento);
}

void CampoRespuesta::focusOutEvent(QFocusEvent* evento) {
  QTextEdit::focusOutEvent(evento);
  // Another window or a context menu taking the focus is not leaving the field:
  // the focus comes back to it.
  const Qt::FocusReason motivo = evento->reason();
  if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
  if (alSalir) alSalir();
}

void CampoRespuesta::insertFromMimeData(const QMimeData* origen) {
  if (!origen || !origen->hasText()) return;
  QString texto = sinSaltos(origen->text());
  texto.truncate(std::min<qsizetype>(texto.size(), caben()));
  textCursor().insertText(texto);
  ensureCursorVisible();
}

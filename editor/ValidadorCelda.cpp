/*
 * Cleans the text in place through admiteEnCelda and reports each refusal, always answering
 * Acceptable so that the editor can be left at any time.
 */
#include "ValidadorCelda.h"

#include <algorithm>

#include "DocumentoPalabras.h"
#include "TextoQt.h"

using telvio::desdeUtf8;

ValidadorCelda::ValidadorCelda(int columnaRegla, std::function<void(const QString&)> rechazo, QObject* padre)
    : QValidator(padre), columna_(columnaRegla), rechazo_(std::move(rechazo)) {}

QValidator::State ValidadorCelda::validate(QString& texto, int& pos) const {
  const telvio::Admitido a = telvio::admiteEnCelda(columna_, texto.toStdString());
  if (a.motivo.empty()) {
    // Typed on and taken whole: an earlier refusal no longer applies.
    if (texto != trasRechazo_) {
      trasRechazo_.clear();
      rechazo_(QString());
    }
    return Acceptable;
  }
  const QString limpio = desdeUtf8(a.texto);
  // The cursor moves back by the number of characters removed: after 10 characters of which 2
  // went, position 10 becomes 8.
  pos = std::clamp(pos - static_cast<int>(texto.size() - limpio.size()), 0, static_cast<int>(limpio.size()));
  texto = limpio;
  trasRechazo_ = limpio;
  rechazo_(desdeUtf8(a.motivo));
  return Acceptable;
}

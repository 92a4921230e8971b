#pragma once
// What a cell can hold, applied as it is typed or pasted: the text keeps only
// what the word file can carry, and the reason goes to the window.

#include <QString>
#include <QValidator>
#include <functional>

class ValidadorCelda : public QValidator {
 public:
  // `columnaRegla` as the rules count columns; `rechazo` gets the reason for
  // what was taken out, and an empty text once a refusal no longer applies.
  ValidadorCelda(int columnaRegla, std::function<void(const QString&)> rechazo, QObject* padre);

  State validate(QString& texto, int& pos) const override;

 private:
  int columna_;
  // The text as left by the last refusal, validated again as it stands.
  mutable QString trasRechazo_;
  std::function<void(const QString&)> rechazo_;
};

#pragma once
// A text list that is never shown (Memo1, Memo2, Memo3): the engine writes
// the results line and the mail's trace into it.

#include <QStringList>
#include <QWidget>

class TMemo : public QWidget {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* padre = nullptr) : QWidget(padre) { setVisible(false); }
  QStringList Lines;
};

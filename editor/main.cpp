// telvio-editor: the teacher's word-file editor.
//   telvio-editor [FICHERO]

#include <QApplication>

#include "EditorPalabras.h"
#include "TextosEspanoles.h"

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Telvio: editor de lecciones"));
  QApplication::setDesktopFileName(QStringLiteral("telvio-editor"));
  telvio::instalaTextosEspanoles(aplicacion);

  EditorPalabras editor;
  const QStringList argumentos = QApplication::arguments();
  if (argumentos.size() > 1) editor.abre(argumentos.at(1));
  editor.show();
  return aplicacion.exec();
}

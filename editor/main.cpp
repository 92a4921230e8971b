// telvio-editor: the teacher's word-file editor.
//   telvio-editor [FICHERO]

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "EditorPalabras.h"

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Telvio: editor de lecciones"));
  QApplication::setDesktopFileName(QStringLiteral("telvio-editor"));
  // The toolkit's own texts (file dialogs, context menus) in Spanish.
  QTranslator traduccion;
  if (traduccion.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&traduccion);

  EditorPalabras editor;
  const QStringList argumentos = QApplication::arguments();
  if (argumentos.size() > 1) editor.abre(argumentos.at(1));
  editor.show();
  return aplicacion.exec();
}

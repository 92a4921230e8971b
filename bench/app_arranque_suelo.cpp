// The floor for Telvio's start: a bare Qt program, none of Telvio's code, that
// shows in one 699 x 601 window the texts Telvio's word page shows once a word
// file is loaded, in the same fonts, sizes and colours: the toolbar's captions,
// "Drelmont", the tabs, the words of the file, the headings, the category
// names, the counters, "Estadística", "Ver estadística", "Resueltas" and
// "Total:". Each text is a plain label, laid out before the window is shown, as
// any window that shows them must. Like app_arranque_vacio it prints its
// resident memory ("rss_kb N") once the window is on screen and ends at once:
// no window showing these texts on this font stack can start sooner.
//
//   app_arranque_suelo FICHERO-DE-PALABRAS

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app_arranque_fin.h"

namespace {

// The words of a word file: its first line and the line after each "*", up to
// "FLN". Single-byte text, shown as Latin-1.
QStringList palabras(const QString& ruta) {
  QFile f(ruta);
  QStringList leidas;
  if (!f.open(QIODevice::ReadOnly)) return leidas;
  bool siguiente = true;
  while (!f.atEnd()) {
    const QString linea = QString::fromLatin1(f.readLine()).trimmed();
    if (linea == QLatin1String("FLN")) break;
    if (siguiente && !linea.isEmpty() && linea != QLatin1String("*")) leidas << linea;
    siguiente = linea == QLatin1String("*");
  }
  return leidas;
}

QFont comic(int alturaPx, bool negrita = false, bool cursiva = false) {
  QFont f(QStringLiteral("Comic Sans MS"));
  f.setPixelSize(alturaPx);
  f.setBold(negrita);
  f.setItalic(cursiva);
  return f;
}

void texto(QWidget* ventana, int x, int y, const QString& t, const QFont& letra, const QColor& color) {
  auto* l = new QLabel(t, ventana);
  l->setTextFormat(Qt::PlainText);
  l->setFont(letra);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  l->move(x, y);
  l->adjustSize();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: app_arranque_suelo FICHERO-DE-PALABRAS\n");
    return 2;
  }
  QApplication app(argc, argv);
  QWidget ventana;
  ventana.setWindowTitle(QStringLiteral("Lexemas y morfemas"));
  ventana.setFixedSize(699, 601);

  const QColor negro(0, 0, 0), rojo(255, 0, 0), teal(0, 128, 128), lima(0, 255, 0), marino(0, 0, 128),
      plata(192, 192, 192), paginas(0, 64, 128);

  int x = 50;
  for (const char* boton : {"Palabras", "Datos Alumno", "Informaci\u00f3n", "Enviar correo"}) {
    texto(&ventana, x, 8, QString::fromUtf8(boton), comic(13), negro);
    x += 120;
  }
  texto(&ventana, 506, 38, QStringLiteral("Drelmont"), comic(12, true, true), teal);
  texto(&ventana, 504, 36, QStringLiteral("Drelmont"), comic(12, true, true), rojo);
  x = 56;
  for (const char* pestana : {"Ayuda", "Palabras", "An\u00e1lisis"}) {
    texto(&ventana, x, 70, QString::fromUtf8(pestana), comic(13), paginas);
    x += 80;
  }

  // The word page, 50 x 96 into the window.
  const int izquierda = 50, arriba = 96;
  const auto enPagina = [&](int px, int py, const QString& t, const QFont& letra, const QColor& color) {
    texto(&ventana, izquierda + px, arriba + py, t, letra, color);
  };
  int fila = 0;
  for (const QString& palabra : palabras(QString::fromLocal8Bit(argv[1])))
    enPagina(60, 21 + 32 * fila++, palabra, comic(16), negro);
  enPagina(432, 32, QStringLiteral("% FALLOS"), comic(16), rojo);
  enPagina(524, 32, QStringLiteral("Fallos  "), comic(13), rojo);
  enPagina(568, 32, QStringLiteral("Aciertos"), comic(13), teal);
  enPagina(314, 58,
           QString::fromUtf8("LEXEMA:\nPREFIJO:\nINFIJO:\nSUFIJO:\nDESINENCIA:\nG\u00c9NERO:\nN\u00daMERO:"),
           comic(13), paginas);
  for (int k = 0; k < 7; ++k) {
    const int y = 56 + (k < 2 ? 20 * k : 20 * k + 4);
    enPagina(552, y, QStringLiteral("0"), comic(13, true), rojo);
    enPagina(577, y, QStringLiteral("0"), comic(13, true), teal);
  }
  enPagina(456, 232, QString::fromUtf8("Estad\u00edstica"), comic(24), plata);
  enPagina(460, 231, QString::fromUtf8("Estad\u00edstica"), comic(24), marino);
  enPagina(466, 416, QStringLiteral("%Aciertos"), comic(13), lima);
  enPagina(530, 416, QStringLiteral("%Fallos"), comic(13), rojo);
  enPagina(476, 444, QString::fromUtf8("Ver estad\u00edstica"), comic(13), paginas);
  enPagina(342, 288, QStringLiteral("Resueltas"), comic(13), paginas);
  enPagina(357, 320, QStringLiteral("Total:"), comic(13), paginas);
  enPagina(413, 280, QStringLiteral("0"), comic(21, true), paginas);
  enPagina(413, 312, QString::number(fila), comic(21, true), paginas);

  ventana.winId();
  AlExponerse aviso;
  ventana.windowHandle()->installEventFilter(&aviso);
  ventana.show();
  return app.exec();
}

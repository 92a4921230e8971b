#pragma once
// The programs' command lines, read with Qt's parser. The parser needs no
// QCoreApplication, so a program answers --help before it starts the toolkit,
// which needs a display. An option is written "--json" or "-h" (a word after
// one dash is one option, not a row of one-letter ones), "--" ends the
// options, so that a file may begin with '-', and a lone "-" is a file name.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace telvio {

// The command line as given, the program's name first, decoded from the
// locale's encoding as the toolkit decodes it.
QStringList argumentos(int argc, char** argv);

// -h, --help: every program's.
QCommandLineOption opcionAyuda();

// What a command line holds that the parser cannot read.
struct FalloOrden {
  enum class Tipo {
    Ninguno,
    OpcionDesconocida,  // an option the program does not have, or a value given to one that takes none
    FaltaValor,         // an option that takes a value, last on the line
  };
  Tipo tipo = Tipo::Ninguno;
  QString opcion;  // as written

  explicit operator bool() const { return tipo != Tipo::Ninguno; }
};

// Reads `argumentos` (the program's name first) with `analizador`, given the
// program's `opciones`; single-dash words are read as one option.
FalloOrden lee(QCommandLineParser& analizador, const QList<QCommandLineOption>& opciones,
               const QStringList& argumentos);

// The positional arguments that `analizador` has read from `argv`, as the
// bytes given: a file name need not be text in the locale's encoding.
std::vector<std::string> posicionalesEnBytes(const QCommandLineParser& analizador, int argc, char** argv);

// "opción desconocida «OPCIÓN»", as the programs tell it after their name.
QString textoOpcionDesconocida(const QString& opcion);

// Whether the command line asks only for the usage (-h or --help before
// "--", whatever else it holds), which is answered without a display.
bool pideUso(int argc, char** argv);

// The command line of a program that opens one word file, `PROGRAMA [FICHERO]`.
struct LineaOrdenes {
  enum class Accion { Ejecutar, Ayuda, Error };
  Accion accion = Accion::Ejecutar;
  QString fichero;  // the word file named; empty when none
  QString error;    // why the line is refused (Accion::Error)
};
// Reads the arguments after the program's name, the toolkit's own options
// already taken out. --help wins over anything else on the line.
LineaOrdenes leeLineaOrdenes(const QStringList& argumentos);

}  // namespace telvio

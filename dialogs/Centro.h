#pragma once
// What the window and both dialogs show of the school. A school writes its
// own names in the [centro] section of telvio.ini (the pupil's own file, then
// the computer's, as the mail settings); each one it leaves out is the
// program's own.

#include <QString>

namespace telvio {

struct Centro {
  QString nombre;         // the analysis page's "Kestova"
  QString departamento;   // the window's "Drelmont", above the pages
  QString curso;          // the analysis page's "Curso 2008/2009"
  QString autor;          // the information dialog's link
  QString lineaProducto;  // the red line of both dialogs: "Orvani", or the school's name
  // Both dialogs' credit line: the department, and the school unless its own
  // name is the red line.
  QString creditos;
};

// Read from the settings files now.
Centro leeCentroAjustes();

}  // namespace telvio

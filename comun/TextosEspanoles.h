#pragma once
// The toolkit's own texts in Spanish, for every program of Telvio: the pupils'
// window, the teacher's word editor and class report.

class QCoreApplication;

namespace telvio {

// The toolkit's own texts (file dialog, message-box buttons, context menus) in
// Spanish, whatever the desktop's language; number and date formats keep the
// user's locale. False when the translation is not installed.
bool instalaTextosEspanoles(QCoreApplication& aplicacion);

}  // namespace telvio

/*
 * Builds the form that asks for the pupil's name and group, laid out in fixed pixel coordinates,
 * with the school's texts read from the settings at construction. The Salir button hands both
 * fields to the engine and hides the dialog. Each showing centres it again, and Escape is
 * swallowed.
 */
#include "DatosTelvio.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Aspecto.h"
#include "Centro.h"
#include "EtiquetasCrecientes.h"
#include "Motor.h"
#include "Icono.h"
#include "TextoQt.h"
#include "Titulos.h"

using namespace telvio::aspecto;

namespace {

QLineEdit* campoDatos(QWidget* padre, const char* nombre, const QRect& lugar) {
  auto* campo = new QLineEdit(padre);
  campo->setObjectName(QString::fromLatin1(nombre));
  campo->setFont(fuente(kComicSans, 15, true));
  QPalette paleta = campo->palette();
  paleta.setColor(QPalette::Text, kNegro);
  campo->setPalette(paleta);
  campo->setGeometry(lugar);
  return campo;
}

}  // namespace

TDatosBox::TDatosBox(telvio::Motor& motor, QWidget* parent) : QDialog(parent), motor_(motor) {
  setObjectName(QStringLiteral("DatosBox"));
  setWindowTitle(QStringLiteral("Datos del alumno"));
  // The full list replaces the default flags. It is set before showing because changing the flags
  // of a visible window hides it.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  // Children without a font of their own, such as the Salir button, inherit this one.
  setFont(fuente(kMsSansSerif, 11));
  fondoCaraBoton(this);
  resize(kAnchoCliente, kAltoCliente);

  auto* titulo = etiqueta(this, "Label7", {114, 12, 368, 48}, telvio::titulos::tituloLargo(),
                          fuente(kMsSansSerif, 19, true), kTeal);
  titulo->setWordWrap(true);
  titulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* icono = new QLabel(this);
  icono->setObjectName(QStringLiteral("ProgramIcon"));
  icono->setGeometry(32, 20, 64, 64);
  icono->setPixmap(telvio::iconoTelvio({64, 64}));

  const telvio::Centro centro = telvio::leeCentroAjustes();
  auto* creditos =
      etiqueta(this, "Label3", {129, 69, 245, 13}, centro.creditos, fuente(kMsSansSerif, 11), kNegro);

  auto* linea = etiqueta(this, "Label5", {128, 96, 243, 49}, centro.lineaProducto,
                         fuente(kMsSansSerif, 13, true), kRojo);
  linea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  linea->setWordWrap(true);
  // A school's long names fit as they grow.
  for (QLabel* l : {creditos, linea}) l->setProperty("telvio_crece", true);
  telvio::preparaEtiquetas(*this);
  for (QLabel* l : {creditos, linea}) telvio::ajustaEtiqueta(l);

  lineaHundida(this, "Bevel1", 32, 144, 449);

  const QFont rotulo = fuente(kComicSans, 15, true);
  etiqueta(this, "Label1", {32, 160, 457, 21},
           QStringLiteral("Introduce tus datos personales antes de enviar los resultados:"), rotulo, kTeal);
  etiqueta(this, "Label4", {56, 192, 145, 21}, QStringLiteral("Nombre y apellidos:"), rotulo, kTeal);
  Alumno = campoDatos(this, "Alumno", {56, 216, 409, 29});
  etiqueta(this, "Label6", {56, 256, 107, 21}, QStringLiteral("Curso y grupo:"), rotulo, kTeal);
  curso = campoDatos(this, "curso", {56, 280, 409, 29});

  lineaHundida(this, "Bevel2", 32, 320, 449);

  BitBtn1 = new QPushButton(QStringLiteral("Salir"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(208, 328, 105, 33);
  // Push buttons in a QDialog are auto-default; left so, Enter in either field would press Salir
  // and send half-typed data.
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TDatosBox::BitBtn1Click);

  setTabOrder(Alumno, curso);
  setTabOrder(curso, BitBtn1);
  // The dialog is not visible yet; Qt remembers the request and gives the field the focus when the
  // window is activated.
  Alumno->setFocus();
}

void TDatosBox::BitBtn1Click() {
  // Both texts go to the engine in code page 1252 and just as typed: nothing is trimmed here, and
  // empty fields are passed on too.
  motor_.BitBtn1Click(telvio::aCp1252(Alumno->text()), telvio::aCp1252(curso->text()));
  // Hiding keeps the widgets and their text, so the next showing starts from what was typed.
  hide();
}

void TDatosBox::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Runs at each show event, so a dialog the user had dragged away comes back to the centre.
  centraEnPantalla(this);
}

void TDatosBox::keyPressEvent(QKeyEvent* evento) {
  // QDialog would reject and close on Escape. Accepting the event here keeps the dialog open and
  // stops the key from reaching the parent.
  if (evento->key() == Qt::Key_Escape) {
    evento->accept();
    return;
  }
  QDialog::keyPressEvent(evento);
}

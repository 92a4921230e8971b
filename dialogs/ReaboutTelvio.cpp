/*
 * Builds the information dialog and runs its link. The constructor settles the address, fills in
 * the enlace callbacks, creates the widgets, and ends in FormCreate, which writes the memory
 * figures and the product line. A click on Label6 arrives through eventFilter and goes to
 * Label6Click, which acts only through enlace. The address is kept in direccion_, written by
 * ponDireccion and read at each click. OK merely hides the dialog, so its state lasts until the
 * next show.
 */
#include "ReaboutTelvio.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>

#include "Aspecto.h"
#include "Centro.h"
#include "EtiquetasCrecientes.h"
#include "DireccionWeb.h"
#include "Icono.h"
#include "Titulos.h"

using namespace telvio::aspecto;

namespace {

const QString kSinNavegador = QStringLiteral("Lo siento, no se encontró tu navegador");
const QString kGuia = QStringLiteral("guía de Telvio");
const QString kSinGuia = QStringLiteral(
    "No se encuentra la guía de Telvio. Pide a tu profesor o profesora que vuelva a instalar el programa.");
// The browsers the link falls back on, by program name.
const char* const kNavegadores[] = {"netscape", "iexplore"};

constexpr int kMargenDerecho = 8;

}  // namespace

// An invalid address, the empty default included, is replaced by direccionWeb(), so direccion_
// starts as a web address, the guide's file URL or empty. centro_ is declared before direccion_
// and is ready when the labels below use it.
TAboutBox::TAboutBox(QWidget* parent, const QString& direccion, LectorMemoria lector)
    : QDialog(parent),
      centro_(telvio::leeCentroAjustes()),
      direccion_(telvio::esDireccionWebValida(direccion) ? direccion : telvio::direccionWeb()) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Información"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFont(fuente(kMsSansSerif, 11));
  fondoCaraBoton(this);
  setFixedSize(kAnchoCliente, kAltoCliente);

  // Label6Click calls these without testing them, so a replacement must be callable: an empty
  // std::function throws when called.
  enlace.abreConEscritorio = &TAboutBox::abreConEscritorio;
  enlace.iniciaNavegador = &TAboutBox::iniciaNavegador;
  enlace.avisa = [this](const QString& texto) { avisa(texto); };

  auto* icono = new QLabel(this);
  icono->setObjectName(QStringLiteral("ProgramIcon"));
  icono->setGeometry(16, 12, 64, 64);
  icono->setPixmap(telvio::iconoTelvio({64, 64}));

  Label1 = etiqueta(this, "Label1", {88, 14, 318, 40}, telvio::titulos::tituloLargo(),
                    fuente(kMsSansSerif, 16, true), kTeal);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  lineaHundida(this, "Bevel2", 88, 62, 313);

  // The author and the address, laid out by ponDireccion.
  QFont letraEnlace = fuente(kArial, 12);
  letraEnlace.setUnderline(true);
  Label6 = etiqueta(this, "Label6", {121, 69, 205, 15}, QString(), letraEnlace, kAzul);
  Label6->setCursor(Qt::WhatsThisCursor);
  // QLabel has no clicked signal, so the presses on the link are picked up in eventFilter.
  Label6->installEventFilter(this);
  // Needs Label6 with its final font, since the text is measured with it.
  ponDireccion(direccion_);

  auto* creditos =
      etiqueta(this, "Label2", {121, 93, 245, 13}, centro_.creditos, fuente(kMsSansSerif, 11), kNegro);

  Label5 = etiqueta(this, "Label5", {112, 120, 243, 41}, QString(), fuente(kMsSansSerif, 13, true), kRojo);
  Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label5->setWordWrap(true);
  // A school's long names fit as they grow.
  for (QLabel* l : {creditos, Label5}) l->setProperty("telvio_crece", true);
  // The telvio_crece marks must be set by now, because this call records place and font of the
  // marked labels. The credits already have their text and are fitted at once; Label5 is still
  // empty and is fitted in FormCreate.
  telvio::preparaEtiquetas(*this);
  telvio::ajustaEtiqueta(creditos);

  lineaHundida(this, "Bevel1", 64, 158, 313);

  etiqueta(this, "Label3", {123, 177, 150, 13}, QStringLiteral("Memoria física disponible:"), font(), kNegro);
  PhysMem = etiqueta(this, "PhysMem", {275, 177, 150, 13}, QStringLiteral("0"), font(), kNegro);
  etiqueta(this, "Label4", {123, 199, 150, 13}, QStringLiteral("Memoria usada:"), font(), kNegro);
  FreeRes = etiqueta(this, "FreeRes", {276, 199, 150, 13}, QStringLiteral("0"), font(), kNegro);

  lineaHundida(this, "Bevel3", 64, 238, 313);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(173, 248, 108, 33);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
  // Escape rejects a QDialog, which hides it: the OK button is the cancel button too.

  FormCreate(lector ? lector : LectorMemoria(&telvio::leeEstadoMemoria));
}

void TAboutBox::ponDireccion(const QString& direccion) {
  direccion_ = direccion;
  // The author and the address; the label grows with a long address as far
  // as the dialog's edge allows. The program's own guide is named, not shown
  // as a file path; with no address at all the author stands alone.
  const QUrl url(direccion_);
  // QUrl is asked about the whole address, so the guide's file URL is recognised by its scheme and
  // shown under its name.
  const QString textoEnlace =
      direccion_.isEmpty()
          ? centro_.autor
          : QStringLiteral("%1 (%2)").arg(centro_.autor, url.isLocalFile() ? kGuia : direccion_);
  const QFontMetrics medidas(Label6->font());
  // 439 - 121 - 8 = 310, so the label is between 205 and 310 pixels wide. 121 repeats the x given
  // to Label6 in the constructor and must change with it.
  const int anchoMaximo = kAnchoCliente - 121 - kMargenDerecho;
  const int ancho = std::clamp(medidas.horizontalAdvance(textoEnlace) + 2, 205, anchoMaximo);
  Label6->resize(ancho, Label6->height());
  // Cutting in the middle keeps the author at the start and the end of the address visible; the
  // tooltip has the whole address.
  Label6->setText(medidas.elidedText(textoEnlace, Qt::ElideMiddle, ancho));
  Label6->setToolTip(url.isLocalFile() ? url.toLocalFile() : direccion_);
}

void TAboutBox::FormCreate(const LectorMemoria& lector) {
  // Without a reading both labels keep the "0" they were created with.
  if (const auto memoria = lector()) {
    PhysMem->setText(telvio::formatoMemoriaFisica(memoria->totalKB));
    FreeRes->setText(telvio::formatoCargaMemoria(memoria->cargaPorciento));
  }
  Label5->setText(centro_.lineaProducto);
  telvio::ajustaEtiqueta(Label5);
}

void TAboutBox::muestraDesdeAyuda() {
  show();
  Label1->setText(telvio::titulos::tituloCorto());
}

void TAboutBox::OKButtonClick() { hide(); }

void TAboutBox::Label6Click() {
  if (direccion_.isEmpty()) {
    enlace.avisa(kSinGuia);
    return;
  }
  const QUrl url(direccion_);
  // The first attempt that answers true ends the search, so the browsers are tried only after the
  // desktop has refused, in the order of kNavegadores.
  if (enlace.abreConEscritorio(url)) return;
  for (const char* navegador : kNavegadores)
    if (enlace.iniciaNavegador(QString::fromLatin1(navegador), direccion_)) return;
  enlace.avisa(kSinNavegador);
}

bool TAboutBox::abreConEscritorio(const QUrl& direccion) { return QDesktopServices::openUrl(direccion); }

bool TAboutBox::iniciaNavegador(const QString& programa, const QString& direccion) {
  const QString ruta = QStandardPaths::findExecutable(programa);
  if (ruta.isEmpty()) return false;
  // True means that the process started, not that the page was shown.
  return QProcess::startDetached(ruta, {direccion});
}

void TAboutBox::avisa(const QString& texto) {
  // Being a child of this dialog, the box is modal over it, and exec does not return until it is
  // closed.
  QMessageBox caja(QMessageBox::NoIcon, telvio::titulos::tituloCorto(), texto, QMessageBox::Ok, this);
  caja.exec();
}

// The click counts on release and only inside the label, so dragging off it before letting go
// cancels. Returning true ends the handling of that release; other events go on to QDialog.
bool TAboutBox::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == Label6 && evento->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
      Label6->rect().contains(static_cast<QMouseEvent*>(evento)->position().toPoint())) {
    Label6Click();
    return true;
  }
  return QDialog::eventFilter(objeto, evento);
}

// The placing is done at each show, not in the constructor, because the same dialog is hidden and
// shown again.
void TAboutBox::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  centraEnPantalla(this);
}

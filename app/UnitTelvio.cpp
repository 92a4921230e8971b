/*
 * Joins the exercise engine to the Qt window. Widget signals and answer-field callbacks are passed
 * to the engine, which acts on the window through calls that name a Control instead of a widget. A
 * table indexed by Control leads from that name to the widget, and asking for a name whose slot is
 * empty first builds the pages still waiting. Text crosses this border as CP1252, file paths in
 * Qt's file-name encoding. The engine's handlers run inside a guard that turns an exception into
 * the error box. The table must be filled before the engine starts, because its start may already
 * load a file and write to the controls.
 */
#include "UnitTelvio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "Aspecto.h"
#include "AspectoVentana.h"
#include "Cajas.h"
#include "CampoRespuesta.h"
#include "CorreoDiferido.h"
#include "DialogoFichero.h"
#include "EtiquetasCrecientes.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "LCDControl.h"
#include "Memo.h"
#include "PaginasDiferidas.h"
#include "ReaboutTelvio.h"
#include "DatosTelvio.h"
#include "Recursos.h"
#include "TextoQt.h"
#include "ui_PaginaAnalisis.h"
#include "ui_PaginaAyuda.h"
#include "ui_UnitTelvio.h"

using telvio::aCp1252;
using telvio::Control;
using telvio::desdeCp1252;

namespace {

// The answer fields' exit handlers, one per field.
constexpr void (telvio::Motor::*kSalidas[telvio::kNumCategorias])() = {
    &telvio::Motor::RichEdit1Exit, &telvio::Motor::RichEdit2Exit, &telvio::Motor::RichEdit3Exit,
    &telvio::Motor::RichEdit4Exit, &telvio::Motor::RichEdit5Exit, &telvio::Motor::RichEdit6Exit,
    &telvio::Motor::RichEdit7Exit};

}  // namespace

TPagesDlg::TPagesDlg() : TPagesDlg(Opciones{}) {}

// The order of the steps matters: setupUi creates the widgets, registra enters them in the table,
// the waiting pages are queued, and only then is the engine made and started. FormCreate comes
// last because it can ask for a file and show the window before the constructor has returned.
TPagesDlg::TPagesDlg(Opciones opciones, QWidget* padre)
    : QWidget(padre, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      opciones_(std::move(opciones)),
      centro_(telvio::leeCentroAjustes()),
      ui_(std::make_unique<Ui::PagesDlg>()) {
  telvio::iniciaRecursosVentana();
  ui_->setupUi(this);
  setFixedSize(kAnchoCliente, kAltoCliente);
  telvio::aspecto::aspectoVentana(*this, *ui_);
  telvio::aspecto::rotulosCentro(*ui_, centro_);
  // Only the controls that exist from the start go in here. Those of the analysis page are entered
  // when it is built, and until then their empty slots are what tells control() to build it.
  registra({{Control::LeeFich, ui_->LeeFich},
            {Control::SelPanel1, ui_->SelPanel1},
            {Control::TabSheet1, ui_->TabSheet1},
            {Control::TabSheet2, ui_->TabSheet2},
            {Control::TabSheet3, ui_->TabSheet3},
            {Control::total, ui_->total},
            {Control::resueltas, ui_->resueltas},
            {Control::Memo1, ui_->Memo1},
            {Control::Memo2, ui_->Memo2},
            {Control::Memo3, ui_->Memo3},
            {Control::LCDControl1, ui_->LCDControl1},
            {Control::LCDControl2, ui_->LCDControl2}});
  QWidget* const casillas[] = {ui_->JCheck1,  ui_->JCheck2,  ui_->JCheck3,  ui_->JCheck4, ui_->JCheck5,
                               ui_->JCheck6,  ui_->JCheck7,  ui_->JCheck8,  ui_->JCheck9, ui_->JCheck10,
                               ui_->JCheck11, ui_->JCheck12, ui_->JCheck13, ui_->JCheck14};
  // Words count from 1 and the array from 0, so word 1 takes casillas[0], JCheck1. kMaxPalabras
  // may not exceed the 14 entries listed.
  for (int n = 1; n <= telvio::kMaxPalabras; ++n) registra({{telvio::casilla(n), casillas[n - 1]}});
  // Each category's bar and its failure and hit counters.
  QWidget* const porCategoria[][3] = {
      {ui_->ProgressBar1, ui_->Label1, ui_->Label8},  {ui_->ProgressBar2, ui_->Label2, ui_->Label9},
      {ui_->ProgressBar3, ui_->Label3, ui_->Label10}, {ui_->ProgressBar4, ui_->Label4, ui_->Label11},
      {ui_->ProgressBar5, ui_->Label5, ui_->Label12}, {ui_->ProgressBar6, ui_->Label6, ui_->Label13},
      {ui_->ProgressBar7, ui_->Label7, ui_->Label14}};
  // Category 3, for example, reads row 2: ProgressBar3 is its bar, Label3 counts its failures and
  // Label10 its hits.
  for (int k = 1; k <= telvio::kNumCategorias; ++k)
    registra({{telvio::barraFallos(k), porCategoria[k - 1][0]},
              {telvio::contadorFallos(k), porCategoria[k - 1][1]},
              {telvio::contadorAciertos(k), porCategoria[k - 1][2]}});

  // The word page is the one a word file opens on and is built with the
  // window; the help and analysis pages wait until they are first needed. The
  // analysis page is the one the window shows while no word file is loaded.
  diferidas_ = new telvio::PaginasDiferidas(*this, [this] { ordenaTabulacion(); });
  // Both builders are only queued here. They run when their sheet is shown or when control() finds
  // an empty slot, and ordenaTabulacion runs after each.
  diferidas_->anade(ui_->TabSheet1, [this](QWidget* hoja) { construyePaginaAyuda(hoja); });
  diferidas_->anade(ui_->TabSheet3, [this](QWidget* hoja) { construyePaginaAnalisis(hoja); });
  conecta();
  ordenaTabulacion();
  ui_->PageControl1->tabBar()->setFocus(Qt::OtherFocusReason);

  // A client given in the options is borrowed, so its owner must keep it alive as long as the
  // window uses it. The one made below belongs to correoPropio_.
  telvio::ClienteCorreo* correo = opciones_.correo;
  if (!correo) {
    correoPropio_ = std::make_unique<CorreoDiferido>(this);
    correo = correoPropio_.get();
  }
  const QString carpeta = opciones_.carpetaInicial.isEmpty() ? QDir::currentPath() : opciones_.carpetaInicial;
  // The folder goes to the engine in the file-name encoding and not in CP1252, so that pideFichero
  // can decode it back to the same path.
  motor_ = std::make_unique<telvio::Motor>(*this, correo, QFile::encodeName(carpeta).toStdString());

  // The window is centred when it is first shown (showEvent), which the
  // chosen file's load may already do here.
  FormCreate();
}

// The base class deletes the child widgets after this class's members, the engine among them, have
// been destroyed. The field callbacks capture this and call motor_, so they are emptied while both
// still exist.
TPagesDlg::~TPagesDlg() {
  // The children outlive the engine by a moment: no focus change while they go
  // may reach it.
  for (CampoRespuesta* c : findChildren<CampoRespuesta*>()) {
    c->alSalir = nullptr;
    c->alBajarTecla = nullptr;
    c->alTeclear = nullptr;
  }
  // Taking a page away can make the tab widget emit currentChanged. Dropping the connections that
  // have this window as receiver keeps such late signals from the engine.
  ui_->PageControl1->disconnect(this);
  ui_->SelPanel1->disconnect(this);
}

// Wraps dialogs that already exist as getters, so the click handlers know a single form. The
// pointers are not owned here, and a null one makes its button do nothing.
void TPagesDlg::ponDialogos(TAboutBox* acerca, TDatosBox* datos) {
  ponDialogos([acerca] { return acerca; }, [datos] { return datos; });
}

// The getters are kept and called again at each click, so whatever they capture must outlive the
// clicks.
void TPagesDlg::ponDialogos(std::function<TAboutBox*()> acerca, std::function<TDatosBox*()> datos) {
  acerca_ = std::move(acerca);
  datos_ = std::move(datos);
}

// ---- Pages and controls --------------------------------------------------------

void TPagesDlg::registra(std::initializer_list<std::pair<Control, QWidget*>> controles) {
  // The enumerator's value is the index, and controlConFoco casts the index back, so the table and
  // the enumeration must stay in step. Registering a control again replaces its widget.
  for (const auto& [c, w] : controles) controles_[static_cast<std::size_t>(c)] = w;
}

// None of this page's widgets is entered in the control table, so the engine cannot reach them by
// name.
void TPagesDlg::construyePaginaAyuda(QWidget* hoja) {
  uiAyuda_ = std::make_unique<Ui::PaginaAyuda>();
  uiAyuda_->setupUi(hoja);
  telvio::aspecto::aspectoPaginaAyuda(*uiAyuda_);
}

void TPagesDlg::construyePaginaAnalisis(QWidget* hoja) {
  uiAnalisis_ = std::make_unique<Ui::PaginaAnalisis>();
  Ui::PaginaAnalisis& ui = *uiAnalisis_;
  ui.setupUi(hoja);
  telvio::aspecto::aspectoPaginaAnalisis(ui);
  telvio::aspecto::rotulosCentro(ui, centro_);
  // This must come before conectaCampos, which finds the answer fields through control(). A field
  // not yet registered would make that lookup throw.
  registra({{Control::Corregir, ui.Corregir},
            {Control::Frase, ui.Frase},
            {Control::Label17, ui.Label17},
            {Control::Taciertos, ui.Taciertos},
            {Control::TFallos, ui.TFallos},
            {Control::mal, ui.mal},
            {Control::bien, ui.bien},
            {Control::regular, ui.regular},
            {Control::muybien, ui.muybien},
            {Control::RichEdit1, ui.RichEdit1},
            {Control::RichEdit2, ui.RichEdit2},
            {Control::RichEdit3, ui.RichEdit3},
            {Control::RichEdit4, ui.RichEdit4},
            {Control::RichEdit5, ui.RichEdit5},
            {Control::RichEdit6, ui.RichEdit6},
            {Control::RichEdit7, ui.RichEdit7}});
  connect(ui.Corregir, &QAbstractButton::clicked, this, &TPagesDlg::CorregirClick);
  conectaCampos();
}

void TPagesDlg::construyePaginas() { diferidas_->construyeTodas(); }

QTabWidget* TPagesDlg::paginas() const { return ui_->PageControl1; }

// Finds the widget of a Control as type T. It throws when the window has no such control or it is
// of another type, so callers never get a null pointer. Asking for RichEdit1 before the analysis
// page was ever shown, for example, finds an empty slot, builds the waiting pages, which fills it,
// and returns the field.
template <class T>
T* TPagesDlg::control(Control c) const {
  QWidget* w = controles_[static_cast<std::size_t>(c)];
  // PaginasDiferidas takes a page off its queue before building it, so a lookup made while a page
  // is being built does not build that page a second time.
  if (!w && diferidas_->quedan()) {
    diferidas_->construyeTodas();
    w = controles_[static_cast<std::size_t>(c)];
  }
  T* t = qobject_cast<T*>(w);
  if (!t)
    throw std::runtime_error("La ventana no tiene el control " + std::string(telvio::nombreControl(c)) + ".");
  return t;
}

QWidget* TPagesDlg::control(Control c) const { return control<QWidget>(c); }

// Tab order: the page frame (its tabs, then the controls of its pages), then
// the toolbar; the window starts with the focus on the first of them. Controls
// of a page not built yet join the order when it is.
void TPagesDlg::ordenaTabulacion() {
  std::vector<QWidget*> orden{ui_->PageControl1->tabBar()};
  if (uiAnalisis_) {
    const Ui::PaginaAnalisis& a = *uiAnalisis_;
    orden.insert(orden.end(), {a.RichEdit1, a.RichEdit2, a.RichEdit3, a.RichEdit4, a.RichEdit5, a.RichEdit6,
                               a.RichEdit7, a.Corregir});
  }
  orden.insert(orden.end(),
               {ui_->SelPanel1, ui_->VerEstadistica, ui_->LeeFich, ui_->Edicion, ui_->Ayuda, ui_->Correo});
  // Each call links one pair, and the pairs must be set from front to back for the chain to hold.
  // Without the analysis page there are 7 widgets and 6 links; with it, 15 and 14.
  for (std::size_t i = 0; i + 1 < orden.size(); ++i) setTabOrder(orden[i], orden[i + 1]);
}

void TPagesDlg::conecta() {
  connect(ui_->LeeFich, &QAbstractButton::clicked, this, &TPagesDlg::LeeFichClick);
  connect(ui_->Edicion, &QAbstractButton::clicked, this, &TPagesDlg::EdicionClick);
  connect(ui_->Ayuda, &QAbstractButton::clicked, this, &TPagesDlg::AyudaClick);
  connect(ui_->Correo, &QAbstractButton::clicked, this, &TPagesDlg::CorreoClick);
  connect(ui_->VerEstadistica, &QAbstractButton::clicked, this, &TPagesDlg::VerEstadisticaClick);

  // Only a page picked by the pupil is a change; the program's own turns are not.
  connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
    // activaPagina raises cambioPropio_ around its own page turn, which is how the two cases are
    // told apart.
    if (!cambioPropio_) PageControl1Change();
  });

  connect(ui_->SelPanel1, &TSelPanel::OnChange, this, &TPagesDlg::SelPanel1Change);
  connect(ui_->SelPanel1, &TSelPanel::OnMouseDown, this, &TPagesDlg::SelPanel1MouseDown);
}

void TPagesDlg::conectaCampos() {
  // The engine has a separate exit handler for each field, taken from kSalidas: category 3 uses
  // entry 2, RichEdit3Exit. Key presses go to two handlers shared by the fields, which is why
  // those callbacks also capture the field's name.
  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    const Control campo = telvio::campoRespuesta(k);
    auto* c = control<CampoRespuesta>(campo);
    c->alSalir = [this, salida = kSalidas[k - 1]] { protege([&] { (motor_.get()->*salida)(); }); };
    c->alBajarTecla = [this, campo](telvio::Tecla tecla) {
      // If the engine throws, protege shows the error and the callback still returns false.
      bool descarta = false;
      protege([&] { descarta = motor_->RichEdit2KeyDown(campo, tecla); });
      return descarta;
    };
    c->alTeclear = [this, campo](char caracter) {
      bool descarta = false;
      protege([&] { descarta = motor_->RichEdit1KeyPress(campo, caracter); });
      return descarta;
    };
  }
}

void TPagesDlg::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // The frame is known once the window exists on screen; before that the
  // client area alone is centred.
  if (!std::exchange(centrada_, true)) telvio::aspecto::centraEnPantalla(this);
}

// ---- telvio::Ventana ----------------------------------------------------------------

void TPagesDlg::ponTexto(Control nombre, const std::string& texto) {
  // The first type that matches decides, so an answer field is written through its own ponTexto
  // whatever Qt class it derives from.
  QWidget* w = control(nombre);
  const QString t = desdeCp1252(texto);
  if (auto* c = qobject_cast<CampoRespuesta*>(w)) {
    c->ponTexto(t);
  } else if (auto* m = qobject_cast<TMemo*>(w)) {
    // "A\r\nB\r\n" splits into "A", "B" and an empty piece, and dropping that piece leaves two
    // lines. An empty text likewise leaves no lines, instead of one blank line.
    m->Lines = t.split(QStringLiteral("\r\n"));
    if (!m->Lines.isEmpty() && m->Lines.back().isEmpty()) m->Lines.removeLast();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
    // Marked labels are measured again for the new text; a label without marks is left as it is.
    telvio::ajustaEtiqueta(l);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
    e->setPlainText(t);
  } else {
    throw std::runtime_error("El control " + std::string(telvio::nombreControl(nombre)) + " no tiene texto.");
  }
}

// The counterpart of ponTexto. A memo gives back its lines each ended by CRLF, the last one too,
// so a text stored without a final line break comes back with one.
std::string TPagesDlg::leeTexto(Control nombre) {
  QWidget* w = control(nombre);
  if (auto* m = qobject_cast<TMemo*>(w)) {
    std::string todo;
    for (const QString& l : m->Lines) todo += aCp1252(l) + "\r\n";
    return todo;
  }
  if (auto* e = qobject_cast<QTextEdit*>(w)) return aCp1252(e->toPlainText());
  if (auto* l = qobject_cast<QLabel*>(w)) return aCp1252(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return aCp1252(b->text());
  throw std::runtime_error("El control " + std::string(telvio::nombreControl(nombre)) + " no tiene texto.");
}

void TPagesDlg::borraLineas(Control memo) { control<TMemo>(memo)->Lines.clear(); }

void TPagesDlg::anadeLinea(Control memo, const std::string& linea) {
  control<TMemo>(memo)->Lines.append(desdeCp1252(linea));
}

void TPagesDlg::marca(Control casilla, bool marcada) { control<TJCheck>(casilla)->setChecked(marcada); }

// If the control is on a waiting page, the lookup builds that page first, so a visibility set
// early is not lost.
void TPagesDlg::muestra(Control nombre, bool visible) { control(nombre)->setVisible(visible); }

void TPagesDlg::habilita(Control nombre, bool habilitado) { control(nombre)->setEnabled(habilitado); }

// The accessible description follows the exact colour. A colour other than the two result colours
// clears it, so a field put back to normal is no longer announced as a hit or a failure.
void TPagesDlg::formatea(Control nombre, int inicio, int largo, telvio::Color color, bool negrita) {
  auto* c = control<CampoRespuesta>(nombre);
  c->formatea(inicio, largo, QColor(color.r, color.g, color.b), negrita);
  // What the colour says, for those who cannot see it.
  if (color == telvio::kVerdeAcierto)
    c->setAccessibleDescription(QStringLiteral("Acierto"));
  else if (color == telvio::kRojoFallo)
    c->setAccessibleDescription(QStringLiteral("Fallo"));
  else
    c->setAccessibleDescription(QString());
}

void TPagesDlg::enfoca(Control nombre) { control(nombre)->setFocus(Qt::OtherFocusReason); }

// The focus chain is a ring, so the walk ends when it comes back to the starting control. If
// nothing on the way can take the focus, it stays where it was.
void TPagesDlg::enfocaSiguiente(Control desde, bool adelante) {
  QWidget* inicio = control(desde);
  // The window's tab chain, taking only what can take the focus from the keyboard now.
  for (QWidget* w = adelante ? inicio->nextInFocusChain() : inicio->previousInFocusChain(); w && w != inicio;
       w = adelante ? w->nextInFocusChain() : w->previousInFocusChain()) {
    // The chain also passes through the window itself. isAncestorOf is false for widgets of
    // another window, even one that has this window as parent.
    if (w == this || !isAncestorOf(w)) continue;
    // isVisibleTo asks whether the widget would be seen if this window were shown, so the walk
    // also works while the window is hidden. Controls on the tab sheets not in front fail the
    // test.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(this)) continue;
    // A widget with a proxy would hand the focus on, perhaps to a control already passed, so only
    // widgets that take it themselves count.
    if (w->focusProxy()) continue;
    w->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return;
  }
}

// Climbs from the focused widget to the nearest registered one, so the focus in an inner part of a
// control counts as that control. The tab sheets are registered too: an unregistered widget on a
// sheet gives the sheet. There is no value when the focus is in another window or nowhere.
std::optional<Control> TPagesDlg::controlConFoco() {
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
    if (!isAncestorOf(w)) return std::nullopt;
    for (std::size_t i = 0; i < controles_.size(); ++i)
      if (controles_[i] == w) return static_cast<Control>(i);
  }
  return std::nullopt;
}

void TPagesDlg::ponPosicion(Control barra, int posicion) { control<QProgressBar>(barra)->setValue(posicion); }

void TPagesDlg::ponNumero(Control indicador, int numero) {
  control<TLCDControl>(indicador)->setNumber(numero);
}

void TPagesDlg::activaPagina(Control pagina) {
  QWidget* hoja = control(pagina);
  // currentChanged is emitted before setCurrentWidget returns, so the flag needs to be up only
  // during the call.
  cambioPropio_ = true;
  ui_->PageControl1->setCurrentWidget(hoja);
  cambioPropio_ = false;
}

// A current page other than the first two is reported as the analysis page.
Control TPagesDlg::paginaActiva() {
  QWidget* hoja = ui_->PageControl1->currentWidget();
  if (hoja == ui_->TabSheet1) return Control::TabSheet1;
  if (hoja == ui_->TabSheet2) return Control::TabSheet2;
  return Control::TabSheet3;
}

// Each check box beside the panel is named after the word beside it, for screen readers.
void TPagesDlg::vaciaPanel() {
  ui_->SelPanel1->borraFilas();
  for (int n = 1; n <= telvio::kMaxPalabras; ++n) control(telvio::casilla(n))->setAccessibleName({});
}

void TPagesDlg::anadeFila(const std::string& texto) {
  ui_->SelPanel1->anadeFila(desdeCp1252(texto));
  // The count is taken after adding, so it is the new row's number: the first row gives 1 and
  // names the first check box. Rows beyond kMaxPalabras are still listed but have no check box to
  // name.
  if (const int n = int(ui_->SelPanel1->StringListValues().size()); n <= telvio::kMaxPalabras)
    control(telvio::casilla(n))->setAccessibleName(desdeCp1252(texto));
}

std::string TPagesDlg::respPanel() { return aCp1252(ui_->SelPanel1->Resp()); }
int TPagesDlg::respIndexPanel() { return ui_->SelPanel1->RespIndex(); }

// A hidden window is not used as parent, so a box shown before the main window appears stands on
// its own.
QWidget* TPagesDlg::padreDeCajas() { return isVisible() ? this : nullptr; }

// The answer comes from the first source available: the file given at the start, the callback of
// the options, or the real dialog. No value means that the choice was cancelled.
std::optional<std::string> TPagesDlg::pideFichero(const std::string& carpetaInicial,
                                                  const std::string& filtro) {
  const QString carpeta = QFile::decodeName(QByteArray::fromStdString(carpetaInicial));
  const telvio::Filtro f = telvio::leeFiltro(desdeCp1252(filtro));
  std::optional<QString> elegido;
  if (!opciones_.ficheroInicial.isEmpty()) {
    // The exchange empties the option as it is used, so it answers only the first request and the
    // next one asks the pupil.
    elegido = std::exchange(opciones_.ficheroInicial, QString());
  } else if (opciones_.pideFichero) {
    elegido = opciones_.pideFichero(carpeta, f.descripcion);
  } else {
    elegido = telvio::dialogoFichero(padreDeCajas(), carpeta, f.descripcion, f.patrones);
  }
  if (!elegido) return std::nullopt;
  return QFile::encodeName(*elegido).toStdString();
}

void TPagesDlg::mensaje(const std::string& texto, const std::string& titulo) {
  if (opciones_.mensaje) return opciones_.mensaje(desdeCp1252(texto), desdeCp1252(titulo));
  telvio::caja(telvio::TipoCaja::Mensaje, padreDeCajas(), desdeCp1252(texto), desdeCp1252(titulo))->exec();
}

// A callback in the options takes the place of the box. Otherwise exec holds the caller until the
// box is closed.
void TPagesDlg::error(const std::string& texto) {
  if (opciones_.error) return opciones_.error(desdeCp1252(texto));
  telvio::caja(telvio::TipoCaja::Error, padreDeCajas(), desdeCp1252(texto))->exec();
}

// True only when the save button was pressed; closing the box in another way gives false.
bool TPagesDlg::errorEnvio(const std::string& texto) {
  if (opciones_.errorEnvio) return opciones_.errorEnvio(desdeCp1252(texto));
  auto caja = telvio::caja(telvio::TipoCaja::ErrorEnvio, padreDeCajas(), desdeCp1252(texto));
  caja->exec();
  return caja->clickedButton() == telvio::botonGuardar(*caja);
}

// The proposed name arrives as CP1252, but the chosen path goes back in the file-name encoding, as
// in pideFichero.
std::optional<std::string> TPagesDlg::pideFicheroResultados(const std::string& nombre) {
  const QString propuesto = desdeCp1252(nombre);
  const std::optional<QString> elegido = opciones_.pideFicheroResultados
                                             ? opciones_.pideFicheroResultados(propuesto)
                                             : telvio::dialogoGuardarResultados(padreDeCajas(), propuesto);
  if (!elegido) return std::nullopt;
  return QFile::encodeName(*elegido).toStdString();
}

void TPagesDlg::muestraVentana() {
  show();
  raise();
  activateWindow();
}

void TPagesDlg::termina(int codigo) {
  if (opciones_.termina) return opciones_.termina(codigo);
  // _Exit ends the process without destructors or exit handlers and need not write out buffered
  // output, so the C streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(codigo);
}

// ---- Event table ---------------------------------------------------------------

void TPagesDlg::protege(const std::function<void()>& trabajo) {
  // An exception stops here instead of unwinding through Qt's event code. The application's notify
  // would catch it as well, but its box has no parent window and does not consult the callback of
  // the options. What the work had changed before throwing is not undone.
  try {
    trabajo();
  } catch (const std::exception& e) {
    error(e.what());
  } catch (...) {
    error("Error desconocido.");
  }
}

void TPagesDlg::FormCreate() {
  protege([this] { motor_->FormCreate(); });
}
void TPagesDlg::LeeFichClick() {
  protege([this] { motor_->LeeFichClick(); });
}

namespace {

// A dialog shown again while it is open, perhaps behind the main window, comes
// to the front with the focus.
void alFrente(QWidget* dialogo) {
  dialogo->raise();
  dialogo->activateWindow();
}

}  // namespace

void TPagesDlg::EdicionClick() {
  // The getter may build the dialog on this first click. With no getter, or a null result, the
  // click does nothing.
  TDatosBox* datos = datos_ ? datos_() : nullptr;
  if (!datos) return;
  datos->show();
  alFrente(datos);
}

void TPagesDlg::AyudaClick() {
  TAboutBox* acerca = acerca_ ? acerca_() : nullptr;
  if (!acerca) return;
  // The dialog is raised after this call, since raising and activating have an effect on screen
  // only for a window already shown.
  acerca->muestraDesdeAyuda();
  alFrente(acerca);
}

void TPagesDlg::CorreoClick() {
  protege([this] { motor_->CorreoClick(); });
}
void TPagesDlg::PageControl1Change() {
  protege([this] { motor_->PageControl1Change(); });
}
void TPagesDlg::SelPanel1Change() {
  // The panel holds the focus only when the word was chosen with the keyboard.
  eleccionConTeclado_ = ui_->SelPanel1->hasFocus();
  protege([this] { motor_->SelPanel1Change(); });
}

void TPagesDlg::SelPanel1MouseDown() {
  // The engine goes first because the test below looks at the page that is current once it has
  // finished. The flag left by SelPanel1Change is read and cleared together, so one choice made at
  // the keyboard moves the focus at most once. If another page is in front, the focus is left
  // alone.
  protege([this] { motor_->SelPanel1MouseDown(); });
  // A pupil at the keyboard goes on typing in the first answer field.
  if (std::exchange(eleccionConTeclado_, false) && ui_->PageControl1->currentWidget() == ui_->TabSheet3)
    control(Control::RichEdit1)->setFocus(Qt::TabFocusReason);
}
void TPagesDlg::CorregirClick() {
  protege([this] { motor_->CorregirClick(); });
}
void TPagesDlg::VerEstadisticaClick() {
  protege([this] { motor_->VerEstadisticaClick(); });
}

void TPagesDlg::closeEvent(QCloseEvent* evento) {
  telvio::Ejercicio& e = motor_->estado();
  // With 3 words solved and the results not sent, the pupil is asked; with none solved, or with
  // the results sent, the window closes at once.
  const bool pendientes = e.TotResueltas() > 0 && !e.ResultadosEnviados;
  if (pendientes) {
    // Staying is the default, so dismissing the box without choosing to leave or to save keeps the
    // window open.
    Salida respuesta = Salida::Quedarse;
    if (opciones_.confirmaSalida) {
      respuesta = opciones_.confirmaSalida();
    } else {
      auto caja = telvio::caja(telvio::TipoCaja::ConfirmaSalida, this);
      caja->exec();
      if (caja->clickedButton() == caja->button(QMessageBox::Yes)) respuesta = Salida::Salir;
      if (caja->clickedButton() == telvio::botonGuardar(*caja)) respuesta = Salida::Guardar;
    }
    bool sale = respuesta == Salida::Salir;
    // Saved, the results are in the pupil's hands: the program may end.
    if (respuesta == Salida::Guardar) protege([&] { sale = motor_->guardaResultados(); });
    // Saving leaves sale false when guardaResultados returns false or throws, so the window then
    // stays open with the results still in it.
    if (!sale) {
      evento->ignore();
      return;
    }
  }
  // Closing the window does not end the program by itself, because PrTelvio turns off quitting on
  // the last window closed. It connects cerrada to quit, so the signal must be sent on each
  // accepted close.
  evento->accept();
  emit cerrada();
}

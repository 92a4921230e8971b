#include "JLSelPanel.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "Dibujo.h"

// Resources of a static library have to be registered by hand, from the global namespace.
static void registraRecursosSelPanel() {
  static const bool hecho = [] {
    Q_INIT_RESOURCE(controls);
    return true;
  }();
  (void)hecho;
}

namespace {

const QColor kBlanco(255, 255, 255);
const QColor kGris(128, 128, 128);

constexpr int kAnchoInicial = 160;
constexpr int kXTexto = 29;             // left of every row text
constexpr int kBajadaTexto = 3;         // row text below the row top
constexpr int kBajadaTextoResalte = 2;  // hovered text: one pixel higher
constexpr int kMargenResalte = 2;       // the inverted band is inset by this on every side
constexpr int kXIconoFondo = 2;         // icons drawn into the background
constexpr int kXIconoResalte = 1;       // icon of the hovered row, drawn on the panel
// The icon strip holds one bullet per possible row: row i shows bullet i in a
// cell of a fourteenth of the strip, however many rows there are (a strip
// split by the row count would put several bullets over a short list's words).
constexpr int kCeldasTira = 14;
}  // namespace

TSelPanel::TSelPanel(QWidget* parent) : QWidget(parent), font_(QWidget::font()), lienzo_(imagen_) {
  setMouseTracking(true);        // hover follows the pointer with no button held
  setFocusPolicy(Qt::TabFocus);  // a click chooses a word; only the keyboard needs the focus
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kAnchoInicial, 0);
  hide();
}

TSelPanel::~TSelPanel() = default;

// ---- Properties ----------------------------------------------------------------

void TSelPanel::setStringListValues(const QStringList& filas) {
  filas_ = filas;
  rowCount_ = int(filas_.size());
  cambiaAspecto();
  avisaFilasCambiadas();
}

void TSelPanel::borraFilas() {
  filas_.clear();
  cambiaAspecto();
  avisaFilasCambiadas();
  pideRepintado();
}

void TSelPanel::anadeFila(const QString& texto) {
  filas_.append(texto);
  cambiaAspecto();
  avisaFilasCambiadas();
  pideRepintado();
}

// A screen reader reads the rows again, and follows the highlight as the
// current item, as it does a list view's.
void TSelPanel::avisaFilasCambiadas() {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent cambio(this, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&cambio);
}

void TSelPanel::avisaResalteMovido() {
  const int fila = filaResaltada();
  if (!QAccessible::isActive() || fila < 0) return;
  QAccessibleEvent seleccion(this, QAccessible::Selection);
  seleccion.setChild(fila);
  QAccessible::updateAccessibility(&seleccion);
  if (hasFocus()) {
    QAccessibleEvent foco(this, QAccessible::Focus);
    foco.setChild(fila);
    QAccessible::updateAccessibility(&foco);
  }
}

void TSelPanel::setFont(const QFont& fuente) {
  font_ = fuente;
  cambiaAspecto();
  StyleChanged();
}

void TSelPanel::setFontColor(const QColor& color) {
  colorFuente_ = color;
  cambiaAspecto();
  StyleChanged();
}

void TSelPanel::setBitmap(const QImage& imagen) {
  origenBitmap_ = nullptr;
  bitmap_ = enRgb32(imagen);
  cambiaAspecto();
}

void TSelPanel::setIcoBMP(const QImage& imagen) {
  origenIcoBMP_ = nullptr;
  icoBMP_ = enRgb32(imagen);
  cambiaAspecto();
}

void TSelPanel::setOrigenes(OrigenImagen fondo, OrigenImagen iconos) {
  origenBitmap_ = std::move(fondo);
  origenIcoBMP_ = std::move(iconos);
  bitmap_ = icoBMP_ = QImage();
  imagenesParaEscala(devicePixelRatio());
  cambiaAspecto();
}

// The pictures for the screen's pixel ratio, from their sources. The icons are
// drawn into the new background by the paint that follows.
void TSelPanel::imagenesParaEscala(qreal escala) {
  if (origenBitmap_ && (bitmap_.isNull() || bitmap_.devicePixelRatio() != escala)) {
    bitmap_ = enRgb32(origenBitmap_(escala));
    cambiaAspecto();
  }
  if (origenIcoBMP_ && (icoBMP_.isNull() || icoBMP_.devicePixelRatio() != escala)) {
    icoBMP_ = enRgb32(origenIcoBMP_(escala));
    cambiaAspecto();
  }
}

void TSelPanel::setActiva(bool activa) {
  activa_ = activa;
  cambiaAspecto();
}

void TSelPanel::setXP(bool xp) {
  xp_ = xp;
  cambiaAspecto();
}

void TSelPanel::Change() { emit OnChange(this, resp_, respIndex_); }

void TSelPanel::StyleChanged() {
  if (isVisible()) Invalidate();
}

// ---- Geometry ------------------------------------------------------------------

int TSelPanel::altoFila() const { return rowCount_ == 0 ? height() : height() / rowCount_; }

int TSelPanel::arribaFila(int i, int altoFila) { return i == 0 ? 1 : i * altoFila; }

int TSelPanel::filaEn(int y) const {
  if (rowCount_ == 0 || height() / rowCount_ == 0) return -1;
  const int fila = y / (height() / rowCount_);
  return fila >= 0 && fila < filas_.size() ? fila : -1;
}

int TSelPanel::filaResaltada() const {
  const int fila = altoFila() == 0 ? 0 : hoverTop_ / altoFila();
  return fila >= 0 && fila < filas_.size() ? fila : -1;
}

QRect TSelPanel::rectFila(int fila) const {
  return rectExcl(0, arribaFila(fila, altoFila()), width(), (fila + 1) * altoFila());
}

QRect TSelPanel::bandaResalte(int arriba, int altoFila) const {
  return rectExcl(kMargenResalte, arriba + kMargenResalte, width() - kMargenResalte,
                  arriba + altoFila - kMargenResalte);
}

int TSelPanel::alturaCaracter() const {
  return font_.pixelSize() > 0 ? font_.pixelSize() : QFontInfo(font_).pixelSize();
}

QColor TSelPanel::colorFondoPadre() const {
  const QWidget* padre = parentWidget();
  return padre ? padre->palette().color(padre->backgroundRole()) : palette().color(QPalette::Window);
}

// ---- Painting ------------------------------------------------------------------

void TSelPanel::Paint() {
  if (pintando_) return;
  pintando_ = true;
  if (soloCambiaElResalte())
    repintaResalte();
  else
    pintaTodo();
  pintando_ = false;
}

void TSelPanel::Invalidate() {
  if (!imagen_.isNull()) imagen_.fill(colorFondoPadre());
  baseValida_ = false;
  const bool entera = !pintando_;
  Paint();
  if (entera) {
    cambioSinPintar_ = false;
    ++pinturasEnteras_;
  }
}

void TSelPanel::pintaTodo() {
  ajustaAltura();
  rowCount_ = int(filas_.size());
  const int fila = altoFila();
  pintaIconosEnFondo(fila);
  pintaFondo();
  pintaFilas(fila);
  // Over a background that covers the panel, everything but the highlight is
  // the same from one paint to the next until something it is drawn from changes.
  // (On a scaled screen every paint is a whole one.)
  const QSize fondo = Lienzo::tamanoLogico(bitmap_);
  baseValida_ =
      !imagen_.isNull() && lienzo_.escala() == 1 && fondo.width() >= width() && fondo.height() >= height();
  zonas_.assign(baseValida_ ? filas_.size() : 0, ZonaResaltada{});
  versionBase_ = version_;
  guardaBajoResalte(zonaResalte(hoverTop_, fila));
  pintaResalte(fila);
  arribaPintado_ = hoverTop_;
  update();
}

bool TSelPanel::soloCambiaElResalte() const {
  return baseValida_ && versionBase_ == version_ && imagen_.size() == size() &&
         imagen_.devicePixelRatio() == devicePixelRatio();
}

// What the highlight about to be drawn over `zona` covers, as the last whole
// paint left it, kept to be put back when the highlight moves.
void TSelPanel::guardaBajoResalte(const QRect& zona) {
  zonaBajoResalte_ = baseValida_ ? zona : QRect();
  bajoResalte_ = zonaBajoResalte_.isEmpty() ? QImage() : imagen_.copy(zonaBajoResalte_);
}

// The last whole paint's picture, with the highlight moved: the rows it left
// are put back as they were under it, then the new highlight goes on top,
// drawn the first time and copied from then on.
void TSelPanel::repintaResalte() {
  const int fila = altoFila();
  const QRect antes = zonaResalte(arribaPintado_, fila);
  const QRect ahora = zonaResalte(hoverTop_, fila);
  lienzo_.modoCopia = ModoCopia::normal;
  if (!bajoResalte_.isNull()) lienzo_.copia(zonaBajoResalte_, bajoResalte_, bajoResalte_.rect());
  guardaBajoResalte(ahora);
  const int filaResaltada = fila == 0 ? 0 : hoverTop_ / fila;
  if (filaResaltada >= 0 && filaResaltada < int(zonas_.size())) {
    ZonaResaltada& zona = zonas_[size_t(filaResaltada)];
    if (!zona.imagen.isNull() && zona.arriba == hoverTop_) {
      lienzo_.copia(ahora, zona.imagen, zona.imagen.rect());
    } else {
      pintaResalte(fila);
      zona = ZonaResaltada{hoverTop_, imagen_.copy(ahora)};
    }
  }
  arribaPintado_ = hoverTop_;
  update(antes | ahora);
}

QRect TSelPanel::zonaResalte(int arriba, int altoFila) const {
  return rectExcl(0, arriba, width(), arriba + std::max(altoFila, Lienzo::tamanoLogico(icoBMP_).height()))
      .intersected(rect());
}

// The height is always a whole number of rows, each twice the character height.
void TSelPanel::ajustaAltura() {
  const int alto = int(filas_.size()) * alturaCaracter() * 2;
  if (height() != alto) resize(width(), alto);
  const qreal escala = devicePixelRatio();
  imagenesParaEscala(escala);
  if (Lienzo::ajustaImagen(imagen_, size(), escala)) {
    if (!imagen_.isNull()) imagen_.fill(colorFondoPadre());
    lienzo_.enlaza(imagen_);
  }
}

// Cell i of the icon strip, from column `izquierdaOrigen` and row 1 to the strip's
// bottom, stretched onto a picture of the cell's full size. Columns beyond the
// strip stay white, that is transparent.
QImage& TSelPanel::celdaIcono(int i, int izquierdaOrigen) {
  const QSize tira = Lienzo::tamanoLogico(icoBMP_);
  const int anchoCelda = tira.width() / kCeldasTira;
  const int altoIcono = tira.height();
  Lienzo::ajustaImagen(celda_, QSize(anchoCelda, altoIcono), icoBMP_.devicePixelRatio());
  celda_.fill(kBlanco);
  Lienzo celda(celda_);
  celda.copia(
      rectExcl(0, 0, anchoCelda, altoIcono), icoBMP_,
      rectExcl(izquierdaOrigen + i * anchoCelda, 1, izquierdaOrigen + (i + 1) * anchoCelda, altoIcono));
  return celda_;
}

// The icons stay in the background picture: painting again with the same rows
// and strip draws the same pixels over themselves.
void TSelPanel::pintaIconosEnFondo(int altoFila) {
  if (icoBMP_.isNull() || rowCount_ == 0 || Lienzo::tamanoLogico(icoBMP_).width() / kCeldasTira == 0) return;
  // An icon already in the background, as the program's own background has
  // them, is not drawn again: the picture stays shared, with no copy made.
  Lienzo fondo(bitmap_);
  for (int i = 0; i < rowCount_; ++i) {
    const int arriba = arribaFila(i, altoFila);
    const QImage& celda = celdaIcono(i, 1);
    if (fondo.dibujoTransparenteCambia(kXIconoFondo, arriba, celda, kBlanco))
      DrawTransparent(fondo, qint16(kXIconoFondo), qint16(arriba), celda, kBlanco);
  }
}

// The background onto the panel. Without a picture the panel keeps the
// parent's background it was erased to.
void TSelPanel::pintaFondo() {
  if (imagen_.isNull() || bitmap_.isNull()) return;
  const QRect todo = rectExcl(0, 0, width(), height());
  lienzo_.modoCopia = ModoCopia::normal;
  lienzo_.copia(todo, bitmap_, todo);
}

void TSelPanel::pintaBisel(int arriba, int abajo) {
  const int w = width();
  const QColor claro = activa_ ? kGris : kBlanco;
  const QColor oscuro = activa_ ? kBlanco : kGris;
  lienzo_.pluma.color = claro;
  DrawLine(1, arriba, w, arriba);
  DrawLine(3, arriba, w - 2, arriba);
  DrawLine(1, arriba, 1, abajo);
  DrawLine(2, arriba + 1, 2, abajo - 1);
  lienzo_.pluma.color = oscuro;
  DrawLine(w - 1, arriba, w - 1, abajo);
  DrawLine(w - 2, arriba + 1, w - 2, abajo - 1);
  DrawLine(1, abajo - 1, w, abajo - 1);
  DrawLine(2, abajo - 1, w - 1, abajo - 1);
}

// The XP frame is drawn again before each row's text, so a text that reaches
// the frame is covered by it in every row but the last.
void TSelPanel::pintaFilas(int altoFila) {
  const int w = width(), h = height();
  lienzo_.fuente = font_;
  lienzo_.colorFuente = colorFuente_;
  lienzo_.pincel.estilo = EstiloPincel::claro;
  lienzo_.pluma.ancho = 1;
  for (int i = 0; i < rowCount_; ++i) {
    const int arriba = arribaFila(i, altoFila);
    lienzo_.pluma.color = kGris;
    if (xp_)
      lienzo_.rectangulo(rectExcl(0, 0, w, h));
    else
      pintaBisel(arriba, (i + 1) * altoFila);
    lienzo_.escribeRecortado(rectExcl(2, 2, w, h), kXTexto, arriba + kBajadaTexto, filas_[i]);
  }
}

// The hovered row: its text goes onto the off-screen picture (the background
// with its icons) one pixel higher than normal, and the band inside the row is
// copied back inverted, so the row shows the negative of background, icon and
// text; the frame is untouched. Then the row's icon goes on top in its own
// colours. Only the band of the off-screen picture is ever used, so only the
// band is made.
void TSelPanel::pintaResalte(int altoFila) {
  const int w = width(), h = height();
  const int filaResaltada = altoFila == 0 ? 0 : hoverTop_ / altoFila;
  if (filaResaltada < 0 || filaResaltada >= filas_.size() || imagen_.isNull()) return;
  const QRect banda = bandaResalte(hoverTop_, altoFila);
  if (!banda.isEmpty()) {
    Lienzo::ajustaImagen(banda_, banda.size(), lienzo_.escala());
    const QRect todaLaBanda(QPoint(0, 0), banda.size());
    if (!QRect(QPoint(0, 0), Lienzo::tamanoLogico(bitmap_)).contains(banda)) banda_.fill(colorFondoPadre());
    Lienzo fuera(banda_);
    fuera.copia(todaLaBanda, bitmap_, banda);
    fuera.fuente = font_;
    fuera.colorFuente = colorFuente_;
    fuera.pincel.estilo = EstiloPincel::claro;
    const QPoint origen = banda.topLeft();
    fuera.escribeRecortado(rectExcl(0, 0, w, h).translated(-origen), kXTexto - origen.x(),
                           hoverTop_ + kBajadaTextoResalte - origen.y(), filas_[filaResaltada]);
    lienzo_.modoCopia = ModoCopia::invertida;
    lienzo_.copia(banda, banda_, todaLaBanda);
    lienzo_.modoCopia = ModoCopia::normal;
  }
  pintaIconoResaltado(filaResaltada);
}

void TSelPanel::pintaIconoResaltado(int filaResaltada) {
  if (icoBMP_.isNull() || rowCount_ == 0 || Lienzo::tamanoLogico(icoBMP_).width() / kCeldasTira == 0) return;
  DrawTransparent(lienzo_, qint16(kXIconoResalte), qint16(hoverTop_), celdaIcono(filaResaltada, 0), kBlanco);
}

void TSelPanel::DrawTransparent(Lienzo& Canvas, qint16 X, qint16 Y, const QImage& Picture,
                                const QColor& TransparentColor) {
  Canvas.dibujaTransparente(X, Y, Picture, TransparentColor);
}

void TSelPanel::DrawLine(int X1, int Y1, int X2, int Y2) {
  if (X1 != 0 && Y1 != 0 && X2 != 0 && Y2 != 0) lienzo_.linea(QPoint(X1, Y1), QPoint(X2, Y2));
}

// A change of the list in place shows at the next paint, which comes at the
// next turn of the event loop (a hidden panel paints when it is shown). A whole
// paint before then, such as the one of being shown, has drawn the change already.
void TSelPanel::pideRepintado() {
  cambioSinPintar_ = true;
  if (repintadoPedido_) return;
  repintadoPedido_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        repintadoPedido_ = false;
        if (isVisible() && cambioSinPintar_) Invalidate();
      },
      Qt::QueuedConnection);
}

// ---- Qt events -----------------------------------------------------------------

QImage TSelPanel::imagenMostrada() const {
  const int fila = filaResaltada();
  if (!hasFocus() || fila < 0 || imagen_.isNull()) return imagen_;
  // The focus mark goes round the inverted band, on the band's own border, so
  // the frame and the neighbouring rows keep their pixels.
  QImage mostrada = imagen_.copy();
  Lienzo lienzo(mostrada);
  lienzo.rectanguloFoco(bandaResalte(hoverTop_, altoFila()));
  return mostrada;
}

void TSelPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!imagen_.isNull()) p.drawImage(0, 0, imagenMostrada());
}

void TSelPanel::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  Invalidate();
}

void TSelPanel::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  cambiaAspecto();
  if (!pintando_ && isVisible() && size() != Lienzo::tamanoLogico(imagen_)) Invalidate();
}

void TSelPanel::mouseMoveEvent(QMouseEvent* evento) {
  QWidget::mouseMoveEvent(evento);
  const int h = height();
  if (rowCount_ > 0 && h / rowCount_ != 0) resaltaFila(evento->position().toPoint().y() / (h / rowCount_));
  emit OnMouseMove(this);
}

void TSelPanel::mousePressEvent(QMouseEvent* evento) {
  QWidget::mousePressEvent(evento);
  evento->accept();
  const int fila = filaEn(evento->position().toPoint().y());
  if (fila >= 0) eligeFila(fila);
}

void TSelPanel::eligeFila(int fila) {
  if (fila < 0 || fila >= filas_.size()) return;
  // Of two rows with the same text the first one pressed keeps its number.
  if (filas_[fila] != resp_) {
    resp_ = filas_[fila];
    respIndex_ = fila + 1;
  }
  // A choice made while the panel holds the focus is the one the keys go on from.
  entradaConTeclado_ = false;
  Change();
  emit OnMouseDown(this);
}

void TSelPanel::resaltaFila(int fila) {
  // The band's top as the pointer puts it: the panel's height shared out
  // among the rows, so that the last band reaches the bottom.
  const int nuevoArriba = int(qint64(height()) * fila / rowCount_);
  if (nuevoArriba == hoverTop_) return;
  hoverTop_ = nuevoArriba;
  // Over a background picture everything is painted anyway: no erase, no flicker.
  if (!bitmap_.isNull())
    Paint();
  else
    Invalidate();
  avisaResalteMovido();
}

void TSelPanel::keyPressEvent(QKeyEvent* evento) {
  const int filas = int(filas_.size());
  if (filas == 0 || rowCount_ == 0 || altoFila() == 0 || evento->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(evento);
    return;
  }
  // A highlight left outside the rows (the pointer dragged off the panel)
  // starts again from the nearest row.
  const int actual = std::clamp(hoverTop_ / altoFila(), 0, filas - 1);
  int destino = actual;
  bool elige = false;
  switch (evento->key()) {
    case Qt::Key_Up:
      destino = std::max(actual - 1, 0);
      break;
    case Qt::Key_Down:
      destino = std::min(actual + 1, filas - 1);
      break;
    case Qt::Key_Home:
      destino = 0;
      break;
    case Qt::Key_End:
      destino = filas - 1;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      elige = true;
      break;
    default:
      QWidget::keyPressEvent(evento);
      return;
  }
  entraConTeclado();
  resaltaFila(destino);
  if (elige) eligeFila(destino);
  evento->accept();
}

// Reached with the keyboard, the panel keeps the word chosen last: taking the
// focus chooses nothing. The first key that moves the highlight or chooses
// starts a new choice, as the pointer's entry does. The focus given back with
// the window is no new visit.
void TSelPanel::focusInEvent(QFocusEvent* evento) {
  QWidget::focusInEvent(evento);
  const Qt::FocusReason motivo = evento->reason();
  if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::OtherFocusReason)
    entradaConTeclado_ = true;
  update();
}

void TSelPanel::entraConTeclado() {
  if (!std::exchange(entradaConTeclado_, false)) return;
  resp_.clear();
  respIndex_ = 0;
}

void TSelPanel::focusOutEvent(QFocusEvent* evento) {
  QWidget::focusOutEvent(evento);
  update();
}

void TSelPanel::mouseReleaseEvent(QMouseEvent* evento) {
  setCursor(Qt::ArrowCursor);
  QWidget::mouseReleaseEvent(evento);
  evento->accept();
  emit OnMouseUp(this);
}

void TSelPanel::enterEvent(QEnterEvent* evento) {
  if (!isEnabled()) return;
  QWidget::enterEvent(evento);
  resp_.clear();
  respIndex_ = 0;
  entradaConTeclado_ = false;
  emit OnEnter(this);
}

void TSelPanel::leaveEvent(QEvent* evento) {
  setCursor(Qt::ArrowCursor);
  if (!isEnabled()) return;
  QWidget::leaveEvent(evento);
  Invalidate();
  Change();
  emit OnExit(this);
}

// ---- Pictures ------------------------------------------------------------------

namespace {

// A picture of the program's resources; at a pixel ratio other than 1 its SVG
// source is rendered at the device size, for a sharp picture of the same
// logical size.
QImage imagenRecurso(const QString& recurso, qreal escala) {
  registraRecursosSelPanel();
  const QImage propio = cargaDibujoRgb32(recurso, {});
  if (escala == 1 || propio.isNull()) return propio;
  return svgEnEscala(recurso, propio.size(), escala, Qt::white);
}

}  // namespace

QImage fondoPanelPalabras(qreal escala) {
  return imagenRecurso(QStringLiteral(":/controles/selpanel_fondo.svg"), escala);
}

QImage iconosPanelPalabras(qreal escala) {
  return imagenRecurso(QStringLiteral(":/controles/selpanel_iconos.svg"), escala);
}

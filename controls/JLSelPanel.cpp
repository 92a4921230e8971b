#include "JLSelPanel.h"

#include "Accesibilidad.h"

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
static void registraRecursosSelPanel()
{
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
constexpr int kXTexto = 29;           // left of every row text
constexpr int kBajadaTexto = 3;       // row text below the row top
constexpr int kBajadaTextoResalte = 2;  // hovered text: one pixel higher
constexpr int kMargenResalte = 2;     // the inverted band is inset by this on every side
constexpr int kXIconoFondo = 2;       // icons drawn into the background
constexpr int kXIconoResalte = 1;     // icon of the hovered row, drawn on the panel
// The icon strip holds one bullet per possible row: row i shows bullet i in a
// cell of a fourteenth of the strip, however many rows there are (a strip
// split by the row count would put several bullets over a short list's words).
constexpr int kCeldasTira = 14;
} // namespace

TSelPanel::TSelPanel(QWidget* parent)
    : QWidget(parent), m_font(QWidget::font()), m_lienzo(m_imagen)
{
    setMouseTracking(true);  // hover follows the pointer with no button held
    setFocusPolicy(Qt::TabFocus);
    instalaAccesibilidad();  // a click chooses a word; only the keyboard needs the focus
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kAnchoInicial, 0);
    hide();
}

TSelPanel::~TSelPanel() = default;

// ---- Properties ----------------------------------------------------------------

void TSelPanel::setStringListValues(const QStringList& filas)
{
    m_filas = filas;
    m_rowCount = int(m_filas.size());
    cambiaAspecto();
    avisaFilasCambiadas(this);
}

void TSelPanel::borraFilas()
{
    m_filas.clear();
    cambiaAspecto();
    avisaFilasCambiadas(this);
    pideRepintado();
}

void TSelPanel::anadeFila(const QString& texto)
{
    m_filas.append(texto);
    cambiaAspecto();
    avisaFilasCambiadas(this);
    pideRepintado();
}

void TSelPanel::setFont(const QFont& fuente)
{
    m_font = fuente;
    cambiaAspecto();
    StyleChanged();
}

void TSelPanel::setFontColor(const QColor& color)
{
    m_colorFuente = color;
    cambiaAspecto();
    StyleChanged();
}

void TSelPanel::setBitmap(const QImage& imagen)
{
    m_origenBitmap = nullptr;
    m_bitmap = enRgb32(imagen);
    cambiaAspecto();
}

void TSelPanel::setIcoBMP(const QImage& imagen)
{
    m_origenIcoBMP = nullptr;
    m_icoBMP = enRgb32(imagen);
    cambiaAspecto();
}

void TSelPanel::setOrigenes(OrigenImagen fondo, OrigenImagen iconos)
{
    m_origenBitmap = std::move(fondo);
    m_origenIcoBMP = std::move(iconos);
    m_bitmap = m_icoBMP = QImage();
    imagenesParaEscala(devicePixelRatio());
    cambiaAspecto();
}

// The pictures for the screen's pixel ratio, from their sources. The icons are
// drawn into the new background by the paint that follows.
void TSelPanel::imagenesParaEscala(qreal escala)
{
    if (m_origenBitmap && (m_bitmap.isNull() || m_bitmap.devicePixelRatio() != escala)) {
        m_bitmap = enRgb32(m_origenBitmap(escala));
        cambiaAspecto();
    }
    if (m_origenIcoBMP && (m_icoBMP.isNull() || m_icoBMP.devicePixelRatio() != escala)) {
        m_icoBMP = enRgb32(m_origenIcoBMP(escala));
        cambiaAspecto();
    }
}

void TSelPanel::setActiva(bool activa)
{
    m_activa = activa;
    cambiaAspecto();
}

void TSelPanel::setXP(bool xp)
{
    m_xp = xp;
    cambiaAspecto();
}

void TSelPanel::Change() { emit OnChange(this, m_resp, m_respIndex); }

void TSelPanel::StyleChanged()
{
    if (isVisible())
        Invalidate();
}

// ---- Geometry ------------------------------------------------------------------

int TSelPanel::altoFila() const { return m_rowCount == 0 ? height() : height() / m_rowCount; }

int TSelPanel::arribaFila(int i, int altoFila) { return i == 0 ? 1 : i * altoFila; }

int TSelPanel::filaEn(int y) const
{
    if (m_rowCount == 0 || height() / m_rowCount == 0)
        return -1;
    const int fila = y / (height() / m_rowCount);
    return fila >= 0 && fila < m_filas.size() ? fila : -1;
}

int TSelPanel::filaResaltada() const
{
    const int fila = altoFila() == 0 ? 0 : m_hoverTop / altoFila();
    return fila >= 0 && fila < m_filas.size() ? fila : -1;
}

QRect TSelPanel::rectFila(int fila) const
{
    return rectExcl(0, arribaFila(fila, altoFila()), width(), (fila + 1) * altoFila());
}

QRect TSelPanel::bandaResalte(int arriba, int altoFila) const
{
    return rectExcl(kMargenResalte, arriba + kMargenResalte, width() - kMargenResalte,
                    arriba + altoFila - kMargenResalte);
}

int TSelPanel::alturaCaracter() const
{
    return m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
}

QColor TSelPanel::colorFondoPadre() const
{
    const QWidget* padre = parentWidget();
    return padre ? padre->palette().color(padre->backgroundRole())
                 : palette().color(QPalette::Window);
}

// ---- Painting ------------------------------------------------------------------

void TSelPanel::Paint()
{
    if (m_pintando)
        return;
    m_pintando = true;
    if (soloCambiaElResalte())
        repintaResalte();
    else
        pintaTodo();
    m_pintando = false;
}

void TSelPanel::Invalidate()
{
    if (!m_imagen.isNull())
        m_imagen.fill(colorFondoPadre());
    m_baseValida = false;
    const bool entera = !m_pintando;
    Paint();
    if (entera) {
        m_cambioSinPintar = false;
        ++m_pinturasEnteras;
    }
}

void TSelPanel::pintaTodo()
{
    ajustaAltura();
    m_rowCount = int(m_filas.size());
    const int fila = altoFila();
    pintaIconosEnFondo(fila);
    pintaFondo();
    pintaFilas(fila);
    // Over a background that covers the panel, everything but the highlight is
    // the same from one paint to the next until something it is drawn from changes.
    // (On a scaled screen every paint is a whole one.)
    const QSize fondo = Lienzo::tamanoLogico(m_bitmap);
    m_baseValida = !m_imagen.isNull() && m_lienzo.escala() == 1 && fondo.width() >= width()
                   && fondo.height() >= height();
    m_zonas.assign(m_baseValida ? m_filas.size() : 0, ZonaResaltada{});
    m_versionBase = m_version;
    guardaBajoResalte(zonaResalte(m_hoverTop, fila));
    pintaResalte(fila);
    m_arribaPintado = m_hoverTop;
    update();
}

bool TSelPanel::soloCambiaElResalte() const
{
    return m_baseValida && m_versionBase == m_version && m_imagen.size() == size()
           && m_imagen.devicePixelRatio() == devicePixelRatio();
}

// What the highlight about to be drawn over `zona` covers, as the last whole
// paint left it, kept to be put back when the highlight moves.
void TSelPanel::guardaBajoResalte(const QRect& zona)
{
    m_zonaBajoResalte = m_baseValida ? zona : QRect();
    m_bajoResalte = m_zonaBajoResalte.isEmpty() ? QImage() : m_imagen.copy(m_zonaBajoResalte);
}

// The last whole paint's picture, with the highlight moved: the rows it left
// are put back as they were under it, then the new highlight goes on top,
// drawn the first time and copied from then on.
void TSelPanel::repintaResalte()
{
    const int fila = altoFila();
    const QRect antes = zonaResalte(m_arribaPintado, fila);
    const QRect ahora = zonaResalte(m_hoverTop, fila);
    m_lienzo.modoCopia = ModoCopia::normal;
    if (!m_bajoResalte.isNull())
        m_lienzo.copia(m_zonaBajoResalte, m_bajoResalte, m_bajoResalte.rect());
    guardaBajoResalte(ahora);
    const int filaResaltada = fila == 0 ? 0 : m_hoverTop / fila;
    if (filaResaltada >= 0 && filaResaltada < int(m_zonas.size())) {
        ZonaResaltada& zona = m_zonas[size_t(filaResaltada)];
        if (!zona.imagen.isNull() && zona.arriba == m_hoverTop) {
            m_lienzo.copia(ahora, zona.imagen, zona.imagen.rect());
        } else {
            pintaResalte(fila);
            zona = ZonaResaltada{m_hoverTop, m_imagen.copy(ahora)};
        }
    }
    m_arribaPintado = m_hoverTop;
    update(antes | ahora);
}

QRect TSelPanel::zonaResalte(int arriba, int altoFila) const
{
    return rectExcl(0, arriba, width(), arriba + std::max(altoFila, Lienzo::tamanoLogico(m_icoBMP).height()))
        .intersected(rect());
}

// The height is always a whole number of rows, each twice the character height.
void TSelPanel::ajustaAltura()
{
    const int alto = int(m_filas.size()) * alturaCaracter() * 2;
    if (height() != alto)
        resize(width(), alto);
    const qreal escala = devicePixelRatio();
    imagenesParaEscala(escala);
    if (Lienzo::ajustaImagen(m_imagen, size(), escala)) {
        if (!m_imagen.isNull())
            m_imagen.fill(colorFondoPadre());
        m_lienzo.enlaza(m_imagen);
    }
}

// Cell i of the icon strip, from column `izquierdaOrigen` and row 1 to the strip's
// bottom, stretched onto a picture of the cell's full size. Columns beyond the
// strip stay white, that is transparent.
QImage& TSelPanel::celdaIcono(int i, int izquierdaOrigen)
{
    const QSize tira = Lienzo::tamanoLogico(m_icoBMP);
    const int anchoCelda = tira.width() / kCeldasTira;
    const int altoIcono = tira.height();
    Lienzo::ajustaImagen(m_celda, QSize(anchoCelda, altoIcono), m_icoBMP.devicePixelRatio());
    m_celda.fill(kBlanco);
    Lienzo celda(m_celda);
    celda.copia(rectExcl(0, 0, anchoCelda, altoIcono), m_icoBMP,
                rectExcl(izquierdaOrigen + i * anchoCelda, 1,
                         izquierdaOrigen + (i + 1) * anchoCelda, altoIcono));
    return m_celda;
}

// The icons stay in the background picture: painting again with the same rows
// and strip draws the same pixels over themselves.
void TSelPanel::pintaIconosEnFondo(int altoFila)
{
    if (m_icoBMP.isNull() || m_rowCount == 0 || Lienzo::tamanoLogico(m_icoBMP).width() / kCeldasTira == 0)
        return;
    // An icon already in the background, as the program's own background has
    // them, is not drawn again: the picture stays shared, with no copy made.
    Lienzo fondo(m_bitmap);
    for (int i = 0; i < m_rowCount; ++i) {
        const int arriba = arribaFila(i, altoFila);
        const QImage& celda = celdaIcono(i, 1);
        if (fondo.dibujoTransparenteCambia(kXIconoFondo, arriba, celda, kBlanco))
            DrawTransparent(fondo, qint16(kXIconoFondo), qint16(arriba), celda, kBlanco);
    }
}

// The background onto the panel. Without a picture the panel keeps the
// parent's background it was erased to.
void TSelPanel::pintaFondo()
{
    if (m_imagen.isNull() || m_bitmap.isNull())
        return;
    const QRect todo = rectExcl(0, 0, width(), height());
    m_lienzo.modoCopia = ModoCopia::normal;
    m_lienzo.copia(todo, m_bitmap, todo);
}

void TSelPanel::pintaBisel(int arriba, int abajo)
{
    const int w = width();
    const QColor claro = m_activa ? kGris : kBlanco;
    const QColor oscuro = m_activa ? kBlanco : kGris;
    m_lienzo.pluma.color = claro;
    DrawLine(1, arriba, w, arriba);
    DrawLine(3, arriba, w - 2, arriba);
    DrawLine(1, arriba, 1, abajo);
    DrawLine(2, arriba + 1, 2, abajo - 1);
    m_lienzo.pluma.color = oscuro;
    DrawLine(w - 1, arriba, w - 1, abajo);
    DrawLine(w - 2, arriba + 1, w - 2, abajo - 1);
    DrawLine(1, abajo - 1, w, abajo - 1);
    DrawLine(2, abajo - 1, w - 1, abajo - 1);
}

// The XP frame is drawn again before each row's text, so a text that reaches
// the frame is covered by it in every row but the last.
void TSelPanel::pintaFilas(int altoFila)
{
    const int w = width(), h = height();
    m_lienzo.fuente = m_font;
    m_lienzo.colorFuente = m_colorFuente;
    m_lienzo.pincel.estilo = EstiloPincel::claro;
    m_lienzo.pluma.ancho = 1;
    for (int i = 0; i < m_rowCount; ++i) {
        const int arriba = arribaFila(i, altoFila);
        m_lienzo.pluma.color = kGris;
        if (m_xp)
            m_lienzo.rectangulo(rectExcl(0, 0, w, h));
        else
            pintaBisel(arriba, (i + 1) * altoFila);
        m_lienzo.escribeRecortado(rectExcl(2, 2, w, h), kXTexto, arriba + kBajadaTexto, m_filas[i]);
    }
}

// The hovered row: its text goes onto the off-screen picture (the background
// with its icons) one pixel higher than normal, and the band inside the row is
// copied back inverted, so the row shows the negative of background, icon and
// text; the frame is untouched. Then the row's icon goes on top in its own
// colours. Only the band of the off-screen picture is ever used, so only the
// band is made.
void TSelPanel::pintaResalte(int altoFila)
{
    const int w = width(), h = height();
    const int filaResaltada = altoFila == 0 ? 0 : m_hoverTop / altoFila;
    if (filaResaltada < 0 || filaResaltada >= m_filas.size() || m_imagen.isNull())
        return;
    const QRect banda = bandaResalte(m_hoverTop, altoFila);
    if (!banda.isEmpty()) {
        Lienzo::ajustaImagen(m_banda, banda.size(), m_lienzo.escala());
        const QRect todaLaBanda(QPoint(0, 0), banda.size());
        if (!QRect(QPoint(0, 0), Lienzo::tamanoLogico(m_bitmap)).contains(banda))
            m_banda.fill(colorFondoPadre());
        Lienzo fuera(m_banda);
        fuera.copia(todaLaBanda, m_bitmap, banda);
        fuera.fuente = m_font;
        fuera.colorFuente = m_colorFuente;
        fuera.pincel.estilo = EstiloPincel::claro;
        const QPoint origen = banda.topLeft();
        fuera.escribeRecortado(rectExcl(0, 0, w, h).translated(-origen), kXTexto - origen.x(),
                               m_hoverTop + kBajadaTextoResalte - origen.y(), m_filas[filaResaltada]);
        m_lienzo.modoCopia = ModoCopia::invertida;
        m_lienzo.copia(banda, m_banda, todaLaBanda);
        m_lienzo.modoCopia = ModoCopia::normal;
    }
    pintaIconoResaltado(filaResaltada);
}

void TSelPanel::pintaIconoResaltado(int filaResaltada)
{
    if (m_icoBMP.isNull() || m_rowCount == 0 || Lienzo::tamanoLogico(m_icoBMP).width() / kCeldasTira == 0)
        return;
    DrawTransparent(m_lienzo, qint16(kXIconoResalte), qint16(m_hoverTop),
                    celdaIcono(filaResaltada, 0), kBlanco);
}

void TSelPanel::DrawTransparent(Lienzo& Canvas, qint16 X, qint16 Y, const QImage& Picture,
                                const QColor& TransparentColor)
{
    Canvas.dibujaTransparente(X, Y, Picture, TransparentColor);
}

void TSelPanel::DrawLine(int X1, int Y1, int X2, int Y2)
{
    if (X1 != 0 && Y1 != 0 && X2 != 0 && Y2 != 0)
        m_lienzo.linea(QPoint(X1, Y1), QPoint(X2, Y2));
}

// A change of the list in place shows at the next paint, which comes at the
// next turn of the event loop (a hidden panel paints when it is shown). A whole
// paint before then, such as the one of being shown, has drawn the change already.
void TSelPanel::pideRepintado()
{
    m_cambioSinPintar = true;
    if (m_repintadoPedido)
        return;
    m_repintadoPedido = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_repintadoPedido = false;
            if (isVisible() && m_cambioSinPintar)
                Invalidate();
        },
        Qt::QueuedConnection);
}

// ---- Qt events -----------------------------------------------------------------

QImage TSelPanel::imagenMostrada() const
{
    const int fila = filaResaltada();
    if (!hasFocus() || fila < 0 || m_imagen.isNull())
        return m_imagen;
    // The focus mark goes round the inverted band, on the band's own border, so
    // the frame and the neighbouring rows keep their pixels.
    QImage mostrada = m_imagen.copy();
    Lienzo lienzo(mostrada);
    lienzo.rectanguloFoco(bandaResalte(m_hoverTop, altoFila()));
    return mostrada;
}

void TSelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_imagen.isNull())
        p.drawImage(0, 0, imagenMostrada());
}

void TSelPanel::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    Invalidate();
}

void TSelPanel::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    cambiaAspecto();
    if (!m_pintando && isVisible() && size() != Lienzo::tamanoLogico(m_imagen))
        Invalidate();
}

void TSelPanel::mouseMoveEvent(QMouseEvent* evento)
{
    QWidget::mouseMoveEvent(evento);
    const int h = height();
    if (m_rowCount > 0 && h / m_rowCount != 0)
        resaltaFila(evento->position().toPoint().y() / (h / m_rowCount));
    emit OnMouseMove(this);
}

void TSelPanel::mousePressEvent(QMouseEvent* evento)
{
    QWidget::mousePressEvent(evento);
    evento->accept();
    const int fila = filaEn(evento->position().toPoint().y());
    if (fila >= 0)
        eligeFila(fila);
}

void TSelPanel::eligeFila(int fila)
{
    if (fila < 0 || fila >= m_filas.size())
        return;
    // Of two rows with the same text the first one pressed keeps its number.
    if (m_filas[fila] != m_resp) {
        m_resp = m_filas[fila];
        m_respIndex = fila + 1;
    }
    // A choice made while the panel holds the focus is the one the keys go on from.
    m_entradaConTeclado = false;
    Change();
    emit OnMouseDown(this);
}

void TSelPanel::resaltaFila(int fila)
{
    // The band's top as the pointer puts it: the panel's height shared out
    // among the rows, so that the last band reaches the bottom.
    const int nuevoArriba = int(qint64(height()) * fila / m_rowCount);
    if (nuevoArriba == m_hoverTop)
        return;
    m_hoverTop = nuevoArriba;
    // Over a background picture everything is painted anyway: no erase, no flicker.
    if (!m_bitmap.isNull())
        Paint();
    else
        Invalidate();
    avisaResalteMovido(this, filaResaltada());
}

void TSelPanel::keyPressEvent(QKeyEvent* evento)
{
    const int filas = int(m_filas.size());
    if (filas == 0 || m_rowCount == 0 || altoFila() == 0 || evento->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(evento);
        return;
    }
    // A highlight left outside the rows (the pointer dragged off the panel)
    // starts again from the nearest row.
    const int actual = std::clamp(m_hoverTop / altoFila(), 0, filas - 1);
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
    if (elige)
        eligeFila(destino);
    evento->accept();
}

// Reached with the keyboard, the panel keeps the word chosen last: taking the
// focus chooses nothing. The first key that moves the highlight or chooses
// starts a new choice, as the pointer's entry does. The focus given back with
// the window is no new visit.
void TSelPanel::focusInEvent(QFocusEvent* evento)
{
    QWidget::focusInEvent(evento);
    const Qt::FocusReason motivo = evento->reason();
    if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::OtherFocusReason)
        m_entradaConTeclado = true;
    update();
}

void TSelPanel::entraConTeclado()
{
    if (!std::exchange(m_entradaConTeclado, false))
        return;
    m_resp.clear();
    m_respIndex = 0;
}

void TSelPanel::focusOutEvent(QFocusEvent* evento)
{
    QWidget::focusOutEvent(evento);
    update();
}

void TSelPanel::mouseReleaseEvent(QMouseEvent* evento)
{
    setCursor(Qt::ArrowCursor);
    QWidget::mouseReleaseEvent(evento);
    evento->accept();
    emit OnMouseUp(this);
}

void TSelPanel::enterEvent(QEnterEvent* evento)
{
    if (!isEnabled())
        return;
    QWidget::enterEvent(evento);
    m_resp.clear();
    m_respIndex = 0;
    m_entradaConTeclado = false;
    emit OnEnter(this);
}

void TSelPanel::leaveEvent(QEvent* evento)
{
    setCursor(Qt::ArrowCursor);
    if (!isEnabled())
        return;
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
QImage imagenRecurso(const QString& recurso, qreal escala)
{
    registraRecursosSelPanel();
    const QImage propio = cargaDibujoRgb32(recurso, {});
    if (escala == 1 || propio.isNull())
        return propio;
    return svgEnEscala(recurso, propio.size(), escala, Qt::white);
}

} // namespace

QImage fondoPanelPalabras(qreal escala)
{
    return imagenRecurso(QStringLiteral(":/controles/selpanel_fondo.svg"), escala);
}

QImage iconosPanelPalabras(qreal escala)
{
    return imagenRecurso(QStringLiteral(":/controles/selpanel_iconos.svg"), escala);
}

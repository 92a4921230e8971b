#include "JCheck.h"

#include "Accesibilidad.h"
#include "Dibujo.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Resources of a static library have to be registered by hand, from the global namespace.
static void registraRecursosJCheck()
{
    static const bool hecho = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    (void)hecho;
}

namespace {

constexpr QSize kTamanoInicial(98, 20);
constexpr int kLargoMaximoTitulo = 255;

// numerador / denominador rounded to the nearest whole number, halves to the
// even neighbour (denominador > 0). Integer arithmetic, so 36 / 10 is exactly 3.6.
int redondeaPar(int numerador, int denominador)
{
    int cociente = numerador / denominador;
    int resto = numerador % denominador;
    if (resto < 0) {  // floor division, so that the rest is never negative
        resto += denominador;
        --cociente;
    }
    if (2 * resto > denominador || (2 * resto == denominador && (cociente & 1) != 0))
        ++cociente;
    return cociente;
}
} // namespace

QColor ColorControl::actual() const
{
    if (const auto* sistema = std::get_if<ColorSistema>(&m_valor))
        return colorSistema(*sistema);
    return std::get<QColor>(m_valor);
}

TJCheck::TJCheck(QWidget* parent) : QWidget(parent), m_lienzo(m_imagen)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    instalaAccesibilidad();
    resize(kTamanoInicial);
}

TJCheck::~TJCheck() = default;

// ---- Properties ----------------------------------------------------------------

void TJCheck::setStretchBitMaps(bool valor)
{
    if (valor == m_stretchBitMaps)
        return;
    m_stretchBitMaps = valor;
    repinta();
}

void TJCheck::setSizeToBitMap(bool valor)
{
    if (valor == m_sizeToBitMap)
        return;
    m_sizeToBitMap = valor;
    if (m_sizeToBitMap)
        setCheckBoxWidth(quint16(m_checkedBitMap.height() + 2 * m_checkBevelWidth));
}

void TJCheck::setCheckType(TCheckType valor)
{
    if (valor == m_checkType || valor < ctBitMap || valor > ctUserDraw)
        return;
    m_checkType = valor;
    repinta();
}

void TJCheck::setCheckWidth(quint16 valor)
{
    if (valor == m_checkWidth)
        return;
    m_checkWidth = valor;
    repinta();
}

void TJCheck::setGrayedColor(const ColorControl& valor)
{
    if (valor == m_grayedColor)
        return;
    m_grayedColor = valor;
    repinta();
}

void TJCheck::setColor(const ColorControl& valor)
{
    if (valor == m_color)
        return;
    m_color = valor;
    repinta();
}

void TJCheck::setCheckBevelStyle(TBevelCut valor)
{
    if (valor == m_checkBevelStyle || valor < bvNone || valor > bvSpace)
        return;
    m_checkBevelStyle = valor;
    repinta();
}

void TJCheck::setCheckBoxWidth(quint16 valor)
{
    if (valor == m_checkBoxWidth)
        return;
    m_checkBoxWidth = valor;
    repinta();
}

void TJCheck::setCheckBevelWidth(quint16 valor)
{
    if (valor == m_checkBevelWidth)
        return;
    m_checkBevelWidth = valor;
    repinta();
}

void TJCheck::setTextIndentSize(quint16 valor)
{
    if (valor == m_textIndentSize)
        return;
    m_textIndentSize = valor;
    repinta();
}

void TJCheck::setCheckedBitMap(const QImage& imagen)
{
    if (&imagen == &m_checkedBitMap)
        return;
    m_checkedBitMap = enRgb32(imagen);
    if (m_sizeToBitMap)
        setCheckBoxWidth(quint16(m_checkedBitMap.height() + 2 * m_checkBevelWidth));
}

void TJCheck::setUnCheckedBitMap(const QImage& imagen)
{
    if (&imagen == &m_unCheckedBitMap)
        return;
    m_unCheckedBitMap = enRgb32(imagen);
}

void TJCheck::setCaption(const QString& texto)
{
    if (texto != m_caption)
        m_caption = texto.left(kLargoMaximoTitulo);
    repinta();
}

void TJCheck::setChecked(bool valor) { setState(valor ? cbChecked : cbUnchecked); }

void TJCheck::setTransparentColor(const ColorControl& valor)
{
    if (valor == m_transparentColor)
        return;
    m_transparentColor = valor;
    repinta();
}

void TJCheck::setDown(bool valor)
{
    if (valor == m_down)
        return;
    m_down = valor;
    repinta();
}

void TJCheck::setCheckColor(const ColorControl& valor)
{
    m_checkColor = valor;
    repinta();
}

void TJCheck::setState(TCheckBoxState valor)
{
    if (valor == m_state || valor < cbUnchecked || valor > cbGrayed)
        return;
    m_state = valor;
    repinta();
    avisaEstadoCambiado(this);
    emit OnClick(this);
}

void TJCheck::setTabStop(bool valor) { setFocusPolicy(valor ? Qt::StrongFocus : Qt::ClickFocus); }

void TJCheck::toggle() { setChecked(!Checked()); }

// ---- Painting ------------------------------------------------------------------

TJCheck::Caja TJCheck::caja() const
{
    const int b = m_checkBoxWidth;
    const int arriba = height() / 2 - b / 2;
    return Caja{1, arriba, b + 1, arriba + b};
}

bool TJCheck::dentro(QPoint p) const
{
    return p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

// A paint request is served at once; a hidden control paints when it is shown.
void TJCheck::repinta()
{
    if (isVisible())
        Paint();
}

void TJCheck::Paint()
{
    if (Lienzo::ajustaImagen(m_imagen, size(), devicePixelRatio()))
        m_lienzo.enlaza(m_imagen);
    if (m_imagen.isNull())
        return;
    const QColor fondo = m_color.actual();
    m_imagen.fill(fondo);  // the background erase that comes before every paint
    m_lienzo.fuente = font();
    m_lienzo.colorFuente = palette().color(QPalette::Active, QPalette::WindowText);  // the same when disabled
    m_lienzo.pincel = Pincel{fondo, EstiloPincel::solido};
    m_lienzo.modoCopia = ModoCopia::normal;
    const Caja c = caja();
    pintaCaja(c);
    const QRect marcoFoco = pintaTitulo(c);
    pintaContenido(c);
    pintaFoco(marcoFoco);
    update();
}

// Not pressed: the box outlined with the pen as the last paint left it, then
// its 3-D frame. Pressed: a 2-pixel black outline one pixel down and right.
void TJCheck::pintaCaja(const Caja& c)
{
    if (m_down) {
        m_lienzo.pluma = Pluma{QColor(0, 0, 0), 2};
        m_lienzo.rectangulo(rectExcl(c.L + 1, c.T + 1, c.R + 1, c.Bt + 1));
        m_lienzo.pluma.ancho = 1;
        return;
    }
    const QRect r = rectExcl(c.L, c.T, c.R, c.Bt);
    m_lienzo.rectangulo(r);
    const QColor fondo = m_color.actual();
    switch (m_checkBevelStyle) {
    case bvNone: m_lienzo.marco3D(r, fondo, fondo, m_checkBevelWidth); break;
    case bvLowered:
        m_lienzo.marco3D(r, colorSistema(clBtnShadow), colorSistema(clBtnHighlight), m_checkBevelWidth);
        break;
    case bvRaised:
        m_lienzo.marco3D(r, colorSistema(clBtnHighlight), colorSistema(clBtnShadow), m_checkBevelWidth);
        break;
    case bvSpace: break;
    }
}

QRect TJCheck::pintaTitulo(const Caja& c)
{
    const int alturaFuente = -(font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize());
    const int x = c.R + m_textIndentSize;
    const int y = height() / 2 + alturaFuente / 2 - 1;
    const QSize ext = m_lienzo.extensionTexto(m_caption);
    m_lienzo.escribe(x, y, m_caption);
    return rectExcl(x - 1, y, x + ext.width() + 2, y + ext.height() + 1);
}

void TJCheck::pintaImagen(const Caja& c, const QImage& imagen)
{
    const int bw = m_checkBevelWidth;
    const QRect destino = rectExcl(c.L + bw, c.T + bw, c.R - bw, c.Bt - bw);
    if (m_stretchBitMaps) {
        m_lienzo.estira(destino, imagen);
        return;
    }
    // Unscaled: a picture smaller than the box leaves the rest of the box as it is.
    const int lado = m_checkBoxWidth - 2 * bw;
    m_lienzo.copiaConPincel(destino, imagen, rectExcl(0, 0, lado, lado), m_transparentColor.actual());
}

void TJCheck::pintaContenido(const Caja& c)
{
    const quint16 L = quint16(c.L), T = quint16(c.T), R = quint16(c.R), Bt = quint16(c.Bt);
    switch (m_state) {
    case cbChecked:
        m_lienzo.pluma = Pluma{m_checkColor.actual(), m_checkWidth};
        switch (m_checkType) {
        case ctBitMap: pintaImagen(c, m_checkedBitMap); break;
        case ctCheckMark: DrawCheckMark(L, T, R, Bt); break;
        case ctVCheckMark: DrawVCheckMark(L, T, R, Bt); break;
        case ctCross: DrawCross(L, T, R, Bt); break;
        case ctUserDraw: break;
        }
        break;
    case cbGrayed:
        m_lienzo.pincel.color = m_grayedColor.actual();
        m_lienzo.rectangulo(rectExcl(c.L + 1, c.T + 1, c.R + 1, c.Bt + 1));
        break;
    case cbUnchecked:
        if (m_checkType == ctBitMap) {
            m_lienzo.pluma = Pluma{m_checkColor.actual(), m_checkWidth};
            pintaImagen(c, m_unCheckedBitMap);
        }
        break;
    }
}

// The caption's frame is first wiped in the background colour, which also
// removes an earlier focus mark, then dotted while the control has the focus.
// The pen leaves every paint in the background colour.
void TJCheck::pintaFoco(const QRect& marcoFoco)
{
    const QColor fondo = m_color.actual();
    m_lienzo.pincel = Pincel{fondo, EstiloPincel::solido};
    m_lienzo.pluma.color = fondo;
    m_lienzo.contorno(marcoFoco);
    if (m_hasFocus)
        m_lienzo.rectanguloFoco(marcoFoco);
}

// The corners come as 16-bit unsigned values: a box taller than the control
// has a negative top, which arrives as a number near 65536, and the mark,
// computed from it without wrapping back, lands far below the control.
void TJCheck::DrawCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt)
{
    const int bw = m_checkBevelWidth, b = m_checkBoxWidth;
    const int x1 = L + bw + 1, x2 = R - bw - 1;
    const int yTop = T + bw + 1, yMid = T + bw + b / 2 + 1, yBot = Bt - bw - 1;
    m_lienzo.mueveA(x1, yMid);
    m_lienzo.lineaA(x1, yBot);
    m_lienzo.lineaA(x2, yTop);
}

void TJCheck::DrawVCheckMark(quint16 L, quint16 T, quint16 R, quint16 Bt)
{
    const int bw = m_checkBevelWidth, b = m_checkBoxWidth;
    const int x2 = R - bw - 1;
    const int yTop = T + bw + 1, yMid = T + bw + b / 2 + 1, yBot = Bt - bw - 1;
    // The low point is 0.3 of the way from the control's left edge to the box's inner right edge.
    const int xV = redondeaPar((R - bw) * 3, 10);
    m_lienzo.mueveA(L + bw + 2, yMid);
    m_lienzo.lineaA(xV, yBot);
    m_lienzo.lineaA(x2, yTop);
}

void TJCheck::DrawCross(quint16 L, quint16 T, quint16 R, quint16 Bt)
{
    const int bw = m_checkBevelWidth;
    const int x1 = L + bw + 1, x2 = R - bw - 1;
    const int yTop = T + bw + 1, yBot = Bt - bw - 1;
    m_lienzo.linea(QPoint(x1, yTop), QPoint(x2, yBot));
    m_lienzo.linea(QPoint(x2, yTop), QPoint(x1, yBot));
}

// ---- Qt events -----------------------------------------------------------------

void TJCheck::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_imagen.isNull())
        p.drawImage(0, 0, m_imagen);
}

void TJCheck::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    Paint();
}

void TJCheck::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    repinta();
}

void TJCheck::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    switch (evento->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange: repinta(); break;
    default: break;
    }
}

void TJCheck::mousePressEvent(QMouseEvent* evento)
{
    setFocus(Qt::MouseFocusReason);
    m_hasFocus = true;
    const QPoint p = evento->position().toPoint();
    emit OnMouseDown(this, evento->button(), evento->modifiers(), p.x(), p.y());
    m_capturado = true;  // Qt keeps sending the moves here while the button is held
    setDown(true);
}

void TJCheck::mouseMoveEvent(QMouseEvent* evento)
{
    const QPoint p = evento->position().toPoint();
    if (m_capturado)
        setDown(dentro(p));
    emit OnMouseMove(this, evento->modifiers(), p.x(), p.y());
}

void TJCheck::mouseReleaseEvent(QMouseEvent* evento)
{
    const QPoint p = evento->position().toPoint();
    m_capturado = false;
    setDown(false);
    if (dentro(p))
        toggle();
    emit OnMouseUp(this, evento->button(), evento->modifiers(), p.x(), p.y());
}

void TJCheck::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Space)
        setDown(true);
    emit OnKeyDown(this, evento->key(), evento->modifiers());
    if (!evento->text().isEmpty())
        emit OnKeyPress(this, evento->text());
    if (evento->key() != Qt::Key_Space)
        QWidget::keyPressEvent(evento);  // other keys travel on to the window
}

void TJCheck::keyReleaseEvent(QKeyEvent* evento)
{
    // A held key repeats its presses only; the repeated releases some platforms
    // send in between must not toggle the box again and again.
    if (evento->isAutoRepeat())
        return;
    if (evento->key() == Qt::Key_Space) {
        setDown(false);
        toggle();
    }
    emit OnKeyUp(this, evento->key(), evento->modifiers());
    if (evento->key() != Qt::Key_Space)
        QWidget::keyReleaseEvent(evento);
}

void TJCheck::focusInEvent(QFocusEvent* evento)
{
    QWidget::focusInEvent(evento);
    m_hasFocus = true;
    repinta();
}

void TJCheck::focusOutEvent(QFocusEvent* evento)
{
    QWidget::focusOutEvent(evento);
    m_hasFocus = false;
    repinta();
}

// ---- Pictures ------------------------------------------------------------------

QImage hojaSinMarca()
{
    registraRecursosJCheck();
    return enRgb32(leeFormatoPropio(QStringLiteral(":/controles/jcheck_sin_marca.xpm"), "xpm"));
}

QImage hojaMarcada()
{
    registraRecursosJCheck();
    return enRgb32(leeFormatoPropio(QStringLiteral(":/controles/jcheck_marcada.xpm"), "xpm"));
}

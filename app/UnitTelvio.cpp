#include "UnitTelvio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "CampoRespuesta.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "JLabel.h"
#include "LCDControl.h"
#include "Texto.h"
#include "roundbut.h"

#include "DatosInstalados.h"
#include "DatosTelvio.h"
#include "ReaboutTelvio.h"
#include "Recursos.h"
#include "CorreoDiferido.h"

namespace {

using telvio::cp1252AUtf8;
using telvio::utf8ACp1252;

QString aQt(const std::string& cp1252) { return QString::fromUtf8(cp1252AUtf8(cp1252)); }
std::string deQt(const QString& texto) { return utf8ACp1252(texto.toUtf8().toStdString()); }

// ---- Look ------------------------------------------------------------------

const QString kComic = QStringLiteral("Comic Sans MS");
const QString kMsSans = QStringLiteral("MS Sans Serif");

const QColor kNegro{0, 0, 0};
const QColor kRojo{255, 0, 0};
const QColor kTeal{0, 128, 128};
const QColor kMarino{0, 0, 128};
const QColor kGranate{128, 0, 0};
const QColor kPurpura{128, 0, 128};
const QColor kPlata{192, 192, 192};
const QColor kLima{0, 255, 0};
const QColor kVerdeDinero{192, 220, 192};     // the classic "money green"
const QColor kColorPaginas{0, 64, 128};       // 8404992
const QColor kColorBotones{194, 218, 203};    // 13359810
const QColor kFondoCabeceras{138, 186, 215};  // 14137994
// Behind the red and teal counters of Panel2: light enough for both to stand
// out at a contrast above 3:1 (3.4 for the red, 4.0 for the teal).
const QColor kFondoContadores{226, 238, 247};

QFont fuente(const QString& familia, int alturaPx, bool negrita = false, bool cursiva = false) {
  QFont f(familia);
  f.setPixelSize(alturaPx);
  f.setBold(negrita);
  f.setItalic(cursiva);
  return f;
}

// The colour of an enabled control's text; a disabled one keeps the desktop's
// greyed text, so that it looks disabled.
void colorTexto(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(grupo, papel, color);
  w->setPalette(p);
}

void colorFondo(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Labels size themselves to their caption, as classic auto-size labels do; a
// right-aligned one keeps its right edge.
const char* const kAjusta = "telvio_ajusta";

// A plain-text label with its name, font, colour and caption; callers place it.
QLabel* nuevaEtiqueta(QWidget* padre, const char* nombre, const QString& texto, const QFont& letra,
                      const QColor& color) {
  auto* l = new QLabel(padre);
  l->setObjectName(QString::fromLatin1(nombre));
  l->setTextFormat(Qt::PlainText);
  l->setFont(letra);
  colorTexto(l, color);
  l->setText(texto);
  return l;
}

QLabel* etiqueta(QWidget* padre, const char* nombre, int x, int y, const QString& texto, const QFont& letra,
                 const QColor& color) {
  auto* l = nuevaEtiqueta(padre, nombre, texto, letra, color);
  l->move(x, y);
  l->adjustSize();
  l->setProperty(kAjusta, true);
  return l;
}

// A label of fixed place and size.
QLabel* etiquetaFija(QWidget* padre, const char* nombre, const QRect& lugar, const QString& texto,
                     const QFont& letra, const QColor& color) {
  auto* l = nuevaEtiqueta(padre, nombre, texto, letra, color);
  l->setGeometry(lugar);
  return l;
}

// A label of fixed place whose text the program writes (the chosen word, the
// message line): it grows from its place to its text, keeping its alignment,
// and stays within its page; a text wider than the page is written smaller.
const char* const kLugar = "telvio_lugar";
const char* const kLetraDeDiseno = "telvio_letra";
constexpr int kMargenPagina = 4;
constexpr int kLetraMasPequenaPx = 9;

QLabel* etiquetaCreciente(QWidget* padre, const char* nombre, const QRect& lugar, const QString& texto,
                          const QFont& letra, const QColor& color) {
  auto* l = nuevaEtiqueta(padre, nombre, texto, letra, color);
  l->setGeometry(lugar);
  l->setProperty(kLugar, lugar);
  l->setProperty(kLetraDeDiseno, letra);
  return l;
}

void creceConSuTexto(QLabel* l) {
  const QRect lugar = l->property(kLugar).toRect();
  QFont letra = l->property(kLetraDeDiseno).value<QFont>();
  const int anchoPagina = std::max(l->parentWidget()->width(), lugar.right() + 1 + kMargenPagina);
  const int anchoMaximo = anchoPagina - 2 * kMargenPagina;
  const auto anchoDe = [&](const QFont& f) {
    return QFontMetrics(f).horizontalAdvance(l->text()) + 2 * l->margin() + 2;
  };
  while (anchoDe(letra) > anchoMaximo && letra.pixelSize() > kLetraMasPequenaPx)
    letra.setPixelSize(letra.pixelSize() - 1);
  l->setFont(letra);
  const int ancho = std::min(std::max(anchoDe(letra), lugar.width()), anchoMaximo);
  int x = lugar.x();
  if (l->alignment() & Qt::AlignHCenter)
    x = lugar.x() + (lugar.width() - ancho) / 2;
  else if (l->alignment() & Qt::AlignRight)
    x = lugar.x() + lugar.width() - ancho;
  x = std::clamp(x, kMargenPagina, anchoPagina - kMargenPagina - ancho);
  l->setGeometry(x, lugar.y(), ancho, lugar.height());
  // Over the frames it may now reach.
  if (ancho > lugar.width()) l->raise();
}

void ajustaEtiqueta(QLabel* l) {
  if (l->property(kLugar).isValid()) return creceConSuTexto(l);
  if (!l->property(kAjusta).toBool()) return;
  const int derecha = l->x() + l->width();
  l->adjustSize();
  if (l->alignment() & Qt::AlignRight) l->move(derecha - l->width(), l->y());
}

enum class Bisel { Hundido, Realzado };

// A classic bevel: a box (or a rule when it is at most 3 pixels high) drawn in
// the 3-D colours, transparent inside.
QFrame* bisel(QWidget* padre, const char* nombre, const QRect& lugar, Bisel estilo) {
  auto* f = new QFrame(padre);
  f->setObjectName(QString::fromLatin1(nombre));
  const bool linea = lugar.height() <= 3;
  f->setFrameShape(linea ? QFrame::HLine : QFrame::Box);
  f->setFrameShadow(estilo == Bisel::Hundido ? QFrame::Sunken : QFrame::Raised);
  f->setLineWidth(1);
  f->setGeometry(lugar);
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  return f;
}

QPixmap dibujo(const QString& nombre, QSize tamano) { return telvio::dibujoVentana(nombre, tamano); }

// A picture of the window, named after its control. It is drawn when it is
// first shown: the lesson and the faces, hidden at start, then cost nothing
// while the program starts.
class Imagen : public QLabel {
 public:
  Imagen(QWidget* padre, const char* nombre, const QRect& lugar) : QLabel(padre) {
    setObjectName(QString::fromLatin1(nombre));
    setGeometry(lugar);
    setScaledContents(true);
  }

 protected:
  void showEvent(QShowEvent* evento) override {
    if (!dibujada_) {
      dibujada_ = true;
      setPixmap(dibujo(objectName(), size()));
    }
    QLabel::showEvent(evento);
  }

 private:
  bool dibujada_ = false;
};

QLabel* imagen(QWidget* padre, const char* nombre, const QRect& lugar) {
  return new Imagen(padre, nombre, lugar);
}

// The help page's text, six lines.
const char* const kAyuda[] = {
    " El bot\u00f3n <Palabras> permite abrir distintos archivos para corregir. Al seleccionar",
    " una palabra, se mostrar\u00e1 el apartado de an\u00e1lisis y quedar\u00e1 marcada como ya resuelta. ",
    " El bot\u00f3n <Corregir> mostrar\u00e1 los aciertos y fallos acumulados de todas las palabras.",
    " En el apartado Resultados puedes ver el porcentaje de fallos de cada categor\u00eda.",
    " Si en alguna categor\u00eda deben escribirse varios t\u00e9rminos, sep\u00e1ralos con guiones.",
    "__________________________________________________________________________",
};

const char* const kCategorias[] = {
    "LEXEMA:", "PREFIJO:", "INFIJO:", "SUFIJO:", "DESINENCIA:", "G\u00c9NERO:", "N\u00daMERO:"};

// ---- Places ------------------------------------------------------------------

constexpr int kAltoBarra = 33;
constexpr int kFranjaArriba = 24, kFranjaAbajo = 17, kFranjaIzquierda = 41, kFranjaDerecha = 12;
// Panel1: a 2-pixel client edge, a 2-pixel raised bevel and a 5-pixel border.
constexpr int kBordePanel1 = 2 + 2 + 5;

constexpr int kCamposIzquierda = 144, kAnchoCampo = 289, kAltoCampo = 33;
constexpr int kCamposArriba[] = {48, 116, 152, 188, 264, 300, 336};
constexpr int kEtiquetasCamposArriba[] = {48, 120, 160, 192, 270, 304, 344};
constexpr int kContadoresArriba[] = {0, 20, 44, 64, 84, 104, 124};
// Panel2's two columns hold three digits each ("999" is 20 pixels in bold 13):
// the hit column starts 7 pixels further left than the design's 40 so that it
// fits inside the 57-pixel panel.
constexpr int kAnchoContador = 22;
constexpr int kXContadoresAciertos = 33;
// The two headings at 13 pixels are 40 and 44 wide: "Fallos  " starts 12
// pixels further left than the design's 536 so as not to run into "Aciertos".
constexpr int kXCabeceraFallos = 524;
constexpr int kLargoCampos2a7 = 80;

}  // namespace

// =============================================================================

TPagesDlg::TPagesDlg() : TPagesDlg(Opciones{}) {}

TPagesDlg::TPagesDlg(Opciones opciones, QWidget* padre)
    : QWidget(padre, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      opciones_(std::move(opciones)) {
  setObjectName(QStringLiteral("PagesDlg"));
  setWindowTitle(QStringLiteral("Lexemas y morfemas"));
  QFont::insertSubstitution(kMsSans, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  setFont(fuente(kMsSans, 11));
  setFixedSize(kAnchoCliente, kAltoCliente);

  telvio::iniciaRecursosVentana();
  construye();
  conecta();

  telvio::ClienteCorreo* correo = opciones_.correo;
  if (!correo) {
    correoPropio_ = std::make_unique<CorreoDiferido>(this);
    correo = correoPropio_.get();
  }
  const QString carpeta = opciones_.carpetaInicial.isEmpty() ? QDir::currentPath() : opciones_.carpetaInicial;
  motor_ = std::make_unique<telvio::Motor>(*this, correo, QFile::encodeName(carpeta).toStdString());

  // The window is centred when it is first shown (showEvent), which the
  // chosen file's load may already do here.
  FormCreate();
}

TPagesDlg::~TPagesDlg() {
  // The children outlive the engine by a moment: no focus change while they go
  // may reach it.
  for (CampoRespuesta* c : findChildren<CampoRespuesta*>()) {
    c->alSalir = nullptr;
    c->alBajarTecla = nullptr;
    c->alTeclear = nullptr;
  }
  if (paginas_) paginas_->disconnect(this);
  for (TSelPanel* p : findChildren<TSelPanel*>()) p->disconnect(this);
}

void TPagesDlg::ponDialogos(TAboutBox* acerca, TDatosBox* datos) {
  ponDialogos([acerca] { return acerca; }, [datos] { return datos; });
}

void TPagesDlg::ponDialogos(std::function<TAboutBox*()> acerca, std::function<TDatosBox*()> datos) {
  acerca_ = std::move(acerca);
  datos_ = std::move(datos);
}

// ---- Building ----------------------------------------------------------------

void TPagesDlg::construye() {
  construyeBarra();
  construyeMarco();
}

void TPagesDlg::construyeBarra() {
  bisel(this, "Bevel1", QRect(0, 0, kAnchoCliente, kAltoBarra), Bisel::Realzado);

  struct Boton {
    const char* nombre;
    int izquierda, ancho;
    const char* titulo;
    const char* glifo;
    int anchoGlifo, altoGlifo;
  };
  const Boton botones[] = {{"LeeFich", 8, 89, " &Palabras", "glifo_palabras.svg", 36, 17},
                           {"Edicion", 96, 137, "&Datos Alumno", "glifo_datos_alumno.svg", 48, 24},
                           {"Ayuda", 232, 113, "&Informaci\u00f3n", "glifo_informacion.svg", 36, 18},
                           {"Correo", 344, 121, "&Enviar correo", "glifo_correo.svg", 36, 18}};
  for (const Boton& b : botones) {
    auto* boton = new TRoundButton(this);
    boton->setObjectName(QString::fromLatin1(b.nombre));
    boton->setGeometry(b.izquierda, 3, b.ancho, 25);
    boton->setText(QString::fromUtf8(b.titulo));
    boton->setCaptionFont(fuente(kComic, 13));
    boton->setFontColor(kNegro);
    boton->setBrushColor(kColorBotones);
    boton->setOrigenGlyph([recurso = QStringLiteral(":/controles/%1").arg(QLatin1String(b.glifo)),
                           tamano = QSize(b.anchoGlifo, b.altoGlifo)](qreal escala) {
      return cargaGlyph(recurso, tamano, escala);
    });
    boton->setAutoDefault(true);
  }
}

void TPagesDlg::construyeMarco() {
  // The parchment frame around the page area.
  const int abajo = kAltoCliente - kFranjaAbajo;
  imagen(this, "Image3", QRect(0, kAltoBarra, kAnchoCliente, kFranjaArriba));
  imagen(this, "Image5", QRect(0, abajo, kAnchoCliente, kFranjaAbajo));
  imagen(this, "Image1",
         QRect(0, kAltoBarra + kFranjaArriba, kFranjaIzquierda, abajo - kAltoBarra - kFranjaArriba));
  imagen(this, "Image4",
         QRect(kAnchoCliente - kFranjaDerecha, kAltoBarra + kFranjaArriba, kFranjaDerecha,
               abajo - kAltoBarra - kFranjaArriba));

  // "Drelmont" over its teal shadow.
  const QFont drelmont = fuente(kComic, 12, true, true);
  etiqueta(this, "Label18", 506, 38, QStringLiteral("Drelmont"), drelmont, kTeal);
  etiqueta(this, "Label19", 504, 36, QStringLiteral("Drelmont"), drelmont, kRojo);

  auto* panel1 = new QFrame(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel1->setGeometry(kFranjaIzquierda, kAltoBarra + kFranjaArriba,
                      kAnchoCliente - kFranjaIzquierda - kFranjaDerecha, abajo - kAltoBarra - kFranjaArriba);
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(2);
  auto* biselPanel = new QFrame(panel1);
  biselPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  biselPanel->setLineWidth(2);
  biselPanel->setGeometry(panel1->rect().adjusted(2, 2, -2, -2));

  paginas_ = new QTabWidget(panel1);
  paginas_->setObjectName(QStringLiteral("PageControl1"));
  paginas_->setGeometry(panel1->rect().adjusted(kBordePanel1, kBordePanel1, -kBordePanel1, -kBordePanel1));
  paginas_->setFont(fuente(kComic, 13));
  colorTexto(paginas_, kColorPaginas);
  paginas_->setUsesScrollButtons(false);

  const char* const nombres[] = {"TabSheet1", "TabSheet2", "TabSheet3"};
  const char* const titulos[] = {"Ayuda", "Palabras", "An\u00e1lisis"};
  QWidget* hojas[3];
  for (int i = 0; i < 3; ++i) {
    hojas[i] = new QWidget;
    hojas[i]->setObjectName(QString::fromLatin1(nombres[i]));
    paginas_->addTab(hojas[i], QString::fromUtf8(titulos[i]));
  }
  // The word page is the one a word file opens on. The help and analysis
  // pages are built the first time each is shown or one of its controls is
  // asked for, whichever comes first, so the window opens without them. The
  // help page's hidden memo, which the engine writes to, is there from the start.
  (new TMemo(hojas[0]))->setObjectName(QStringLiteral("Memo1"));
  construyePaginaPalabras(hojas[1]);
  pendientes_ = {{hojas[0], [this](QWidget* hoja) { construyePaginaAyuda(hoja); }},
                 {hojas[2], [this](QWidget* hoja) {
                    construyePaginaAnalisis(hoja);
                    conectaAnalisis();
                  }}};
  for (const PaginaPendiente& p : pendientes_) p.hoja->installEventFilter(this);
  // The page of the design, shown while no word file is loaded.
  paginas_->setCurrentWidget(hojas[2]);

  for (const char* memo : {"Memo2", "Memo3"}) (new TMemo(panel1))->setObjectName(QString::fromLatin1(memo));

  ordenaTabulacion();
  paginas_->tabBar()->setFocus(Qt::OtherFocusReason);
}

void TPagesDlg::construyePaginaAyuda(QWidget* pagina) {
  auto* ayuda = new QTextEdit(pagina);
  ayuda->setObjectName(QStringLiteral("RichEdit23"));
  ayuda->setGeometry(8, 0, 601, 97);
  ayuda->setFrameShape(QFrame::NoFrame);
  ayuda->setReadOnly(true);
  ayuda->setFocusPolicy(Qt::NoFocus);
  ayuda->setLineWrapMode(QTextEdit::NoWrap);
  ayuda->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ayuda->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ayuda->setFont(fuente(kComic, 13));
  colorFondo(ayuda, kVerdeDinero);
  colorTexto(ayuda, kGranate);
  ayuda->document()->setDocumentMargin(1);
  QStringList lineas;
  for (const char* l : kAyuda) lineas << QString::fromUtf8(l);
  ayuda->setPlainText(lineas.join(QLatin1Char('\n')));

  imagen(pagina, "Image2", QRect(8, 96, 601, 385));
}

void TPagesDlg::construyePaginaPalabras(QWidget* pagina) {
  auto* panel = new TSelPanel(pagina);
  panel->setObjectName(QStringLiteral("SelPanel1"));
  panel->setAccessibleName(QStringLiteral("Palabras"));
  panel->setGeometry(48, 17, 249, 448);
  panel->setFont(fuente(kComic, 16));
  panel->setFontColor(kNegro);
  panel->setOrigenes(fondoPanelPalabras, iconosPanelPalabras);
  panel->setActiva(false);
  panel->setXP(true);
  QStringList filas{QStringLiteral("LEXEMAS Y MORFEMAS"), QString(41, QLatin1Char('-'))};
  for (int i = 0; i < 12; ++i) filas << QString();
  panel->setStringListValues(filas);
  panel->setVisible(false);

  const QImage marcada = hojaMarcada(), sinMarca = hojaSinMarca();
  for (int n = 1; n <= telvio::kMaxPalabras; ++n) {
    auto* c = new TJCheck(pagina);
    c->setObjectName(QStringLiteral("JCheck%1").arg(n));
    c->setGeometry(8, 16 + 32 * (n - 1), 33, 33);
    c->setStretchBitMaps(false);
    c->setSizeToBitMap(false);
    c->setCheckType(ctBitMap);
    c->setCheckWidth(1);
    c->setGrayedColor(clGray);
    c->setColor(clBtnHighlight);
    c->setCheckBevelStyle(bvRaised);
    c->setCheckBoxWidth(20);
    c->setCheckBevelWidth(1);
    c->setTextIndentSize(5);
    c->setTransparentColor(clBtnFace);
    c->setCheckColor(clBlack);
    c->setCheckedBitMap(marcada);
    c->setUnCheckedBitMap(sinMarca);
  }

  bisel(pagina, "Bevel2", QRect(304, 16, 313, 449), Bisel::Hundido);

  etiqueta(pagina, "porcenfallos", 432, 32, QStringLiteral("% FALLOS"), fuente(kComic, 16), kRojo);
  for (auto [nombre, x, texto, color] : {std::tuple{"Label41", kXCabeceraFallos, "Fallos  ", kRojo},
                                         std::tuple{"Label42", 568, "Aciertos", kTeal}}) {
    QLabel* l = etiqueta(pagina, nombre, x, 32, QString::fromLatin1(texto), fuente(kComic, 13), color);
    colorFondo(l, kFondoCabeceras);
  }

  // The category names beside the bars, one line per bar.
  auto* nombres = new QTextEdit(pagina);
  nombres->setObjectName(QStringLiteral("RichEdit21"));
  nombres->setGeometry(312, 56, 113, 145);
  nombres->setReadOnly(true);
  nombres->setFocusPolicy(Qt::NoFocus);
  nombres->setFrameShape(QFrame::NoFrame);
  nombres->setLineWrapMode(QTextEdit::NoWrap);
  nombres->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  nombres->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  nombres->viewport()->setAutoFillBackground(false);
  nombres->setStyleSheet(QStringLiteral("background: transparent"));
  nombres->document()->setDocumentMargin(2);
  {
    QTextCursor c(nombres->document());
    QTextBlockFormat renglon;
    renglon.setLineHeight(20, QTextBlockFormat::FixedHeight);
    for (int k = 0; k < telvio::kNumCategorias; ++k) {
      if (k == 0)
        c.setBlockFormat(renglon);
      else
        c.insertBlock(renglon);
      c.insertText(QString::fromUtf8(kCategorias[k]));
    }
  }

  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    auto* barra = new QProgressBar(pagina);
    barra->setObjectName(QStringLiteral("ProgressBar%1").arg(k));
    barra->setGeometry(424, 60 + 20 * (k - 1), 105, 17);
    barra->setRange(0, 100);
    barra->setValue(0);
    barra->setTextVisible(false);
  }

  auto* panel2 = new QFrame(pagina);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setGeometry(544, 56, 57, 161);
  panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel2->setLineWidth(1);
  colorFondo(panel2, kFondoContadores);
  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    const QFont letra = fuente(kComic, 13, true);
    QLabel* fallos = etiquetaFija(panel2, "", QRect(8, kContadoresArriba[k - 1], kAnchoContador, 20),
                                  QStringLiteral("0"), letra, kRojo);
    fallos->setObjectName(QStringLiteral("Label%1").arg(k));
    QLabel* aciertos =
        etiquetaFija(panel2, "", QRect(kXContadoresAciertos, kContadoresArriba[k - 1], kAnchoContador, 20),
                     QStringLiteral("0"), letra, kTeal);
    aciertos->setObjectName(QStringLiteral("Label%1").arg(k + 7));
  }

  bisel(pagina, "Bevel4", QRect(448, 232, 153, 238), Bisel::Realzado);
  for (auto [nombre, x, y, color] :
       {std::tuple{"JLabel1", 456, 232, kPlata}, std::tuple{"JLabel2", 460, 231, kMarino}}) {
    auto* l = new TJLabel(pagina);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setTextFormat(Qt::PlainText);
    l->setFont(fuente(kComic, 24));
    l->setFontColor(color);
    l->setTransparent(true);
    l->setAutoSize(true);
    l->move(x, y);
    l->setCaption(QStringLiteral("Estad\u00edstica"));
  }

  auto* fondo = new QFrame(pagina);
  fondo->setObjectName(QStringLiteral("Shape1"));
  fondo->setGeometry(464, 264, 113, 153);
  colorFondo(fondo, kNegro);
  for (auto [nombre, x] : {std::pair{"LCDControl1", 472}, std::pair{"LCDControl2", 528}}) {
    auto* lcd = new TLCDControl(pagina);
    lcd->setObjectName(QString::fromLatin1(nombre));
    lcd->setGeometry(x, 272, 41, 129);
    lcd->setNumberMax(100);
    lcd->setNumberType(ntNone);
    lcd->setNumber(0);
  }
  control("LCDControl1")->setAccessibleName(QStringLiteral("%Aciertos"));
  control("LCDControl2")->setAccessibleName(QStringLiteral("%Fallos"));
  etiqueta(pagina, "aci", 466, 416, QStringLiteral("%Aciertos"), fuente(kComic, 13), kLima);
  etiqueta(pagina, "fal", 530, 416, QStringLiteral("%Fallos"), fuente(kComic, 13), kRojo);

  auto* ver = new QPushButton(QStringLiteral("Ver estad\u00edstica"), pagina);
  ver->setObjectName(QStringLiteral("VerEstadistica"));
  ver->setGeometry(464, 440, 113, 25);
  ver->setAutoDefault(true);

  bisel(pagina, "Bevel6", QRect(336, 272, 97, 3), Bisel::Hundido);
  bisel(pagina, "Bevel5", QRect(336, 344, 97, 3), Bisel::Hundido);
  const QFont cifras = fuente(kComic, 21, true);
  etiqueta(pagina, "lResueltas", 342, 288, QStringLiteral("Resueltas"), fuente(kComic, 13), kColorPaginas);
  etiqueta(pagina, "Ltotal", 357, 320, QStringLiteral("Total:"), fuente(kComic, 13), kColorPaginas);
  for (auto [nombre, y] : {std::pair{"resueltas", 280}, std::pair{"total", 312}}) {
    QLabel* l = etiqueta(pagina, nombre, 413, y, QStringLiteral("0"), cifras, kColorPaginas);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
  }
}

void TPagesDlg::construyePaginaAnalisis(QWidget* pagina) {
  etiquetaCreciente(pagina, "Frase", QRect(184, 8, 265, 25), QStringLiteral("PALABRA ANALIZADA:"),
                    fuente(kComic, 19, true), kColorPaginas);

  const QFont grupos = fuente(kComic, 13, true);
  etiqueta(pagina, "Label23", 152, 88, QStringLiteral(" MORFEMAS DERIVATIVOS"), grupos, kColorPaginas);
  etiqueta(pagina, "Label24", 176, 240, QStringLiteral(" MORFEMAS FLEXIVOS"), grupos, kColorPaginas);

  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    QLabel* l = etiqueta(pagina, "", 0, kEtiquetasCamposArriba[k - 1], QString::fromUtf8(kCategorias[k - 1]),
                         fuente(kComic, 19), kTeal);
    l->setObjectName(QStringLiteral("Label%1").arg(42 + k));
    l->move(kCamposIzquierda - 6 - l->width(), l->y());

    auto* c = new CampoRespuesta(pagina);
    c->setObjectName(QStringLiteral("RichEdit%1").arg(k));
    c->setAccessibleName(l->text().chopped(1));  // the caption without its colon
    c->setGeometry(kCamposIzquierda, kCamposArriba[k - 1], kAnchoCampo, kAltoCampo);
    c->setFont(fuente(kComic, 21));
    colorTexto(c, kNegro);
    c->document()->setDocumentMargin(1);
    if (k >= 2) c->setLargoMaximo(kLargoCampos2a7);
  }

  bisel(pagina, "Bevel3", QRect(456, 24, 129, 345), Bisel::Hundido);
  imagen(pagina, "Image6", QRect(481, 51, 81, 113));

  const QFont totales = fuente(kComic, 13, true);
  const QFont cifras = fuente(kComic, 21, true);
  etiqueta(pagina, "Aciertoslabel", 472, 184, QStringLiteral("Aciertos"), totales, kTeal);
  etiqueta(pagina, "Taciertos", 536, 176, QStringLiteral("0"), cifras, kTeal);
  etiqueta(pagina, "FallosLabel", 472, 216, QStringLiteral("Fallos"), totales, kRojo);
  etiqueta(pagina, "TFallos", 536, 208, QStringLiteral("0"), cifras, kRojo);

  auto* corregir = new QPushButton(QStringLiteral("&Corregir"), pagina);
  corregir->setObjectName(QStringLiteral("Corregir"));
  corregir->setGeometry(464, 256, 113, 41);
  corregir->setAutoDefault(true);

  QLabel* pista = etiquetaFija(pagina, "Label15", QRect(464, 312, 112, 36),
                               QStringLiteral("Pulsa despu\u00e9s de realizar el an\u00e1lisis"),
                               fuente(kComic, 13), kColorPaginas);
  pista->setWordWrap(true);
  pista->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  etiquetaCreciente(pagina, "Label17", QRect(152, 376, 265, 27), QString(), fuente(kComic, 19, true), kRojo)
      ->setAlignment(Qt::AlignCenter);

  // The faces, regular at the bottom and mal on top.
  for (const char* cara : {"regular", "bien", "muybien", "mal"})
    imagen(pagina, cara, QRect(256, 405, 73, 65))->setVisible(false);

  const QFont kestova = fuente(kComic, 16, true, true);
  etiqueta(pagina, "Label21", 470, 414, QStringLiteral("Kestova"), kestova, kVerdeDinero);
  etiqueta(pagina, "Label20", 470, 412, QStringLiteral("Kestova"), kestova, kTeal);
  etiqueta(pagina, "Label22", 478, 433, QStringLiteral("Curso 2008/2009"), fuente(kComic, 12, true, true),
           kPurpura);
}

// Tab order: the page frame (its tabs, then the controls of its pages), then
// the toolbar; the window starts with the focus on the first of them. Controls
// of a page not built yet join the order when it is.
void TPagesDlg::ordenaTabulacion() {
  std::vector<QWidget*> orden{paginas_->tabBar()};
  for (const char* nombre :
       {"RichEdit1", "RichEdit2", "RichEdit3", "RichEdit4", "RichEdit5", "RichEdit6", "RichEdit7", "Corregir",
        "SelPanel1", "VerEstadistica", "LeeFich", "Edicion", "Ayuda", "Correo"})
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(nombre))) orden.push_back(w);
  for (std::size_t i = 0; i + 1 < orden.size(); ++i) setTabOrder(orden[i], orden[i + 1]);
}

void TPagesDlg::construyePendiente(QWidget* hoja) {
  const auto it = std::find_if(pendientes_.begin(), pendientes_.end(),
                               [hoja](const PaginaPendiente& p) { return p.hoja == hoja; });
  if (it == pendientes_.end()) return;
  const std::function<void(QWidget*)> construye = std::move(it->construye);
  pendientes_.erase(it);
  hoja->removeEventFilter(this);
  if (QWindow* ventana = windowHandle(); ventana && pendientes_.empty()) ventana->removeEventFilter(this);
  construye(hoja);
  ordenaTabulacion();
  // Built while the page is on screen: its controls are shown as they would
  // have been with it, all but those the building hid.
  if (hoja->isVisible())
    for (QWidget* w : hoja->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
}

void TPagesDlg::construyePendientes() {
  while (!pendientes_.empty()) construyePendiente(pendientes_.front().hoja);
}

// A page not built yet that is shown on a window already on screen is built at
// once, before it is painted. Shown with the window, which the engine may still
// turn to another page before it comes on screen, it is built when the window
// is exposed, if it is still the page shown.
bool TPagesDlg::eventFilter(QObject* objeto, QEvent* evento) {
  if (!pendientes_.empty()) {
    QWindow* ventana = windowHandle();
    if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
      auto* hoja = static_cast<QWidget*>(objeto);
      if (ventana && ventana->isExposed())
        construyePendiente(hoja);
      else if (ventana)
        ventana->installEventFilter(this);
    } else if (objeto == ventana && evento->type() == QEvent::Expose && ventana->isExposed()) {
      std::vector<QWidget*> vistas;
      for (const PaginaPendiente& p : pendientes_)
        if (p.hoja->isVisible()) vistas.push_back(p.hoja);
      for (QWidget* hoja : vistas) construyePendiente(hoja);
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

void TPagesDlg::conecta() {
  connect(busca<QAbstractButton>("LeeFich"), &QAbstractButton::clicked, this, &TPagesDlg::LeeFichClick);
  connect(busca<QAbstractButton>("Edicion"), &QAbstractButton::clicked, this, &TPagesDlg::EdicionClick);
  connect(busca<QAbstractButton>("Ayuda"), &QAbstractButton::clicked, this, &TPagesDlg::AyudaClick);
  connect(busca<QAbstractButton>("Correo"), &QAbstractButton::clicked, this, &TPagesDlg::CorreoClick);
  connect(busca<QAbstractButton>("VerEstadistica"), &QAbstractButton::clicked, this,
          &TPagesDlg::VerEstadisticaClick);

  // Only a page picked by the pupil is a change; the program's own turns are not.
  connect(paginas_, &QTabWidget::currentChanged, this, [this] {
    if (!cambioPropio_) PageControl1Change();
  });

  auto* panel = busca<TSelPanel>("SelPanel1");
  connect(panel, &TSelPanel::OnChange, this, &TPagesDlg::SelPanel1Change);
  connect(panel, &TSelPanel::OnMouseDown, this, &TPagesDlg::SelPanel1MouseDown);
}

void TPagesDlg::conectaAnalisis() {
  connect(busca<QAbstractButton>("Corregir"), &QAbstractButton::clicked, this, &TPagesDlg::CorregirClick);
  for (int k = 1; k <= telvio::kNumCategorias; ++k) {
    const std::string nombre = telvio::nombre("RichEdit", k);
    CampoRespuesta* c = campo(nombre);
    c->alSalir = [this, k] { RichEditExit(k); };
    c->alBajarTecla = [this, nombre](int codigo) {
      bool descarta = false;
      protege([&] { descarta = motor_->RichEdit2KeyDown(nombre, codigo); });
      return descarta;
    };
    c->alTeclear = [this, nombre](char caracter) {
      bool descarta = false;
      protege([&] { descarta = motor_->RichEdit1KeyPress(nombre, caracter); });
      return descarta;
    };
  }
}

void TPagesDlg::centra() {
  const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return;
  // The frame is known once the window exists on screen; before that the
  // client area alone is centred.
  QRect marco = frameGeometry();
  marco.moveCenter(pantalla->availableGeometry().center());
  move(marco.topLeft());
}

void TPagesDlg::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (!centrada_) {
    centrada_ = true;
    centra();
  }
}

// ---- Event table ---------------------------------------------------------------

void TPagesDlg::protege(const std::function<void()>& trabajo) {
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
  TDatosBox* datos = datos_ ? datos_() : nullptr;
  if (!datos) return;
  datos->show();
  alFrente(datos);
}

void TPagesDlg::AyudaClick() {
  TAboutBox* acerca = acerca_ ? acerca_() : nullptr;
  if (!acerca) return;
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
  eleccionConTeclado_ = busca<TSelPanel>("SelPanel1")->hasFocus();
  protege([this] { motor_->SelPanel1Change(); });
}

void TPagesDlg::SelPanel1MouseDown() {
  protege([this] { motor_->SelPanel1MouseDown(); });
  // A pupil at the keyboard goes on typing in the first answer field.
  if (std::exchange(eleccionConTeclado_, false) && paginas_->currentWidget()->objectName() == "TabSheet3")
    control("RichEdit1")->setFocus(Qt::TabFocusReason);
}
void TPagesDlg::RichEditExit(int k) {
  protege([this, k] { motor_->RichEditExit(k); });
}
void TPagesDlg::CorregirClick() {
  protege([this] { motor_->CorregirClick(); });
}
void TPagesDlg::VerEstadisticaClick() {
  protege([this] { motor_->VerEstadisticaClick(); });
}

void TPagesDlg::closeEvent(QCloseEvent* evento) {
  telvio::Ejercicio& e = motor_->estado();
  const bool pendientes = e.TotResueltas() > 0 && !e.ResultadosEnviados;
  if (pendientes) {
    Salida respuesta = Salida::Quedarse;
    if (opciones_.confirmaSalida) {
      respuesta = opciones_.confirmaSalida();
    } else {
      auto caja = cajaConfirmaSalida(this);
      caja->exec();
      if (caja->clickedButton() == caja->button(QMessageBox::Yes)) respuesta = Salida::Salir;
      if (caja->clickedButton() == botonGuardar(*caja)) respuesta = Salida::Guardar;
    }
    bool sale = respuesta == Salida::Salir;
    // Saved, the results are in the pupil's hands: the program may end.
    if (respuesta == Salida::Guardar) protege([&] { sale = motor_->guardaResultados(); });
    if (!sale) {
      evento->ignore();
      return;
    }
  }
  evento->accept();
  emit cerrada();
}

// ---- Look-up by name -------------------------------------------------------------

template <class T>
T* TPagesDlg::busca(const std::string& nombre) const {
  T* w = findChild<T*>(QString::fromStdString(nombre));
  if (!w && !pendientes_.empty()) {
    const_cast<TPagesDlg*>(this)->construyePendientes();
    w = findChild<T*>(QString::fromStdString(nombre));
  }
  if (!w) throw std::runtime_error("La ventana no tiene el control " + nombre + ".");
  return w;
}

QWidget* TPagesDlg::control(const std::string& nombre) const { return busca<QWidget>(nombre); }
CampoRespuesta* TPagesDlg::campo(const std::string& nombre) const { return busca<CampoRespuesta>(nombre); }

// ---- telvio::Ventana ----------------------------------------------------------------

void TPagesDlg::ponTexto(const std::string& nombre, const std::string& texto) {
  QWidget* w = control(nombre);
  const QString t = aQt(texto);
  if (auto* c = qobject_cast<CampoRespuesta*>(w)) {
    c->ponTexto(t);
  } else if (auto* m = qobject_cast<TMemo*>(w)) {
    m->Lines = t.split(QStringLiteral("\r\n"));
    if (!m->Lines.isEmpty() && m->Lines.back().isEmpty()) m->Lines.removeLast();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
    ajustaEtiqueta(l);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
    e->setPlainText(t);
  } else {
    throw std::runtime_error("El control " + nombre + " no tiene texto.");
  }
}

std::string TPagesDlg::leeTexto(const std::string& nombre) {
  QWidget* w = control(nombre);
  if (auto* m = qobject_cast<TMemo*>(w)) {
    std::string todo;
    for (const QString& l : m->Lines) todo += deQt(l) + "\r\n";
    return todo;
  }
  if (auto* e = qobject_cast<QTextEdit*>(w)) return deQt(e->toPlainText());
  if (auto* l = qobject_cast<QLabel*>(w)) return deQt(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return deQt(b->text());
  throw std::runtime_error("El control " + nombre + " no tiene texto.");
}

void TPagesDlg::borraLineas(const std::string& memo) { busca<TMemo>(memo)->Lines.clear(); }

void TPagesDlg::anadeLinea(const std::string& memo, const std::string& linea) {
  busca<TMemo>(memo)->Lines.append(aQt(linea));
}

void TPagesDlg::marca(const std::string& casilla, bool marcada) {
  busca<TJCheck>(casilla)->setChecked(marcada);
}

void TPagesDlg::muestra(const std::string& nombre, bool visible) { control(nombre)->setVisible(visible); }

void TPagesDlg::habilita(const std::string& nombre, bool habilitado) {
  control(nombre)->setEnabled(habilitado);
}

void TPagesDlg::formatea(const std::string& nombre, int inicio, int largo, telvio::Color color,
                         bool negrita) {
  CampoRespuesta* c = campo(nombre);
  c->formatea(inicio, largo, QColor(color.r, color.g, color.b), negrita);
  // What the colour says, for those who cannot see it.
  if (color == telvio::kVerdeAcierto)
    c->setAccessibleDescription(QStringLiteral("Acierto"));
  else if (color == telvio::kRojoFallo)
    c->setAccessibleDescription(QStringLiteral("Fallo"));
  else
    c->setAccessibleDescription(QString());
}

void TPagesDlg::enfoca(const std::string& nombre) { control(nombre)->setFocus(Qt::OtherFocusReason); }

void TPagesDlg::enfocaSiguiente(const std::string& desde, bool adelante) {
  QWidget* inicio = control(desde);
  // The window's tab chain, taking only what can take the focus from the keyboard now.
  for (QWidget* w = adelante ? inicio->nextInFocusChain() : inicio->previousInFocusChain(); w && w != inicio;
       w = adelante ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w == this || !isAncestorOf(w)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(this)) continue;
    if (w->focusProxy()) continue;
    w->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return;
  }
}

std::string TPagesDlg::controlConFoco() {
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
    if (!isAncestorOf(w)) return {};
    const QString n = w->objectName();
    if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_"))) return n.toStdString();
  }
  return {};
}

void TPagesDlg::ponPosicion(const std::string& barra, int posicion) {
  busca<QProgressBar>(barra)->setValue(posicion);
}

void TPagesDlg::ponNumero(const std::string& indicador, int numero) {
  busca<TLCDControl>(indicador)->setNumber(numero);
}

void TPagesDlg::activaPagina(const std::string& pagina) {
  QWidget* hoja = control(pagina);
  cambioPropio_ = true;
  paginas_->setCurrentWidget(hoja);
  cambioPropio_ = false;
}

std::string TPagesDlg::paginaActiva() {
  QWidget* hoja = paginas_->currentWidget();
  return hoja ? hoja->objectName().toStdString() : std::string();
}

// Each check box beside the panel is named after the word beside it, for screen readers.
void TPagesDlg::vaciaPanel() {
  busca<TSelPanel>("SelPanel1")->borraFilas();
  for (int n = 1; n <= telvio::kMaxPalabras; ++n) control(telvio::nombre("JCheck", n))->setAccessibleName({});
}

void TPagesDlg::anadeFila(const std::string& texto) {
  auto* panel = busca<TSelPanel>("SelPanel1");
  panel->anadeFila(aQt(texto));
  if (const int n = int(panel->StringListValues().size()); n <= telvio::kMaxPalabras)
    control(telvio::nombre("JCheck", n))->setAccessibleName(aQt(texto));
}

std::string TPagesDlg::respPanel() { return deQt(busca<TSelPanel>("SelPanel1")->Resp()); }
int TPagesDlg::respIndexPanel() { return busca<TSelPanel>("SelPanel1")->RespIndex(); }

namespace {

// "Description (*.A)|*.A": the description is what the dialog shows, the
// patterns after the bar what it matches, in any letter case.
struct Filtro {
  QString descripcion;
  QStringList patrones;
};

Filtro leeFiltro(const QString& filtro) {
  const qsizetype barra = filtro.indexOf(QLatin1Char('|'));
  if (barra < 0) return {filtro, {QStringLiteral("*")}};
  return {filtro.left(barra), filtro.mid(barra + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)};
}

// Shows the files whose names match the filter's patterns whatever their
// letter case, and every folder.
class FiltroSinMayusculas : public QSortFilterProxyModel {
 public:
  FiltroSinMayusculas(QStringList patrones, QObject* padre)
      : QSortFilterProxyModel(padre), patrones_(std::move(patrones)) {}

 protected:
  bool filterAcceptsRow(int fila, const QModelIndex& padre) const override {
    const QModelIndex i = sourceModel()->index(fila, 0, padre);
    const auto* modelo = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (modelo && modelo->isDir(i)) return true;
    const QString nombre = i.data().toString();
    for (const QString& p : patrones_)
      if (QDir::match(p, nombre)) return true;  // QDir::match ignores case
    return false;
  }

 private:
  QStringList patrones_;
};

}  // namespace

namespace {

// The button of the close question and of the send error box that saves the
// results in a file, found again by this name.
constexpr const char* kBotonGuardar = "GuardarResultados";

void anadeBotonGuardar(QMessageBox& caja) {
  QPushButton* boton = caja.addButton(QString::fromUtf8(cp1252AUtf8(telvio::textos::kGuardarResultados)),
                                      QMessageBox::ActionRole);
  boton->setObjectName(QLatin1String(kBotonGuardar));
}

// The file dialog opens wide enough for its list's columns (name, size, type,
// date) to read whole: size, type and date always fit their entries, and the
// name takes the rest of the width.
constexpr int kAnchoDialogoFichero = 820;
constexpr int kAltoDialogoFichero = 480;

void abreAncho(QFileDialog& dialogo) {
  const QRect pantalla =
      (dialogo.screen() ? dialogo.screen() : QGuiApplication::primaryScreen())->availableGeometry();
  dialogo.resize(std::min(kAnchoDialogoFichero, pantalla.width()),
                 std::min(kAltoDialogoFichero, pantalla.height()));
  // The places on the left read whole ("lecciones" among them).
  auto* lugares = dialogo.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* division = dialogo.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (lugares && division && division->count() == 2) {
    const int ancho = lugares->sizeHintForColumn(0) + 2 * lugares->frameWidth() +
                      lugares->verticalScrollBar()->sizeHint().width();
    division->setSizes({ancho, std::max(1, dialogo.width() - ancho)});
  }
  auto* lista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!lista) return;
  QHeaderView* cabecera = lista->header();
  cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < cabecera->count(); ++c)
    cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

}  // namespace

std::optional<QString> TPagesDlg::dialogoFichero(QWidget* padre, const QString& carpeta,
                                                 const QString& descripcion, const QStringList& patrones) {
  QFileDialog dialogo(padre, QString(), carpeta);
  // Qt's own dialog, the same on every desktop, in the program's language.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setFileMode(QFileDialog::ExistingFile);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  dialogo.setDefaultSuffix(QStringLiteral("txt"));
  // The description is shown as it is; the matching is the proxy's, so that
  // "*.TXT" also lists the usual lower-case ".txt" of a Linux desktop.
  dialogo.setNameFilter(descripcion);
  dialogo.setProxyModel(new FiltroSinMayusculas(patrones, &dialogo));
  // The prepared lessons, when they are installed, among the dialog's places.
  if (const QString lecciones = telvio::carpetaLecciones(); !lecciones.isEmpty()) {
    QList<QUrl> lugares = dialogo.sidebarUrls();
    const QUrl url = QUrl::fromLocalFile(lecciones);
    if (!lugares.contains(url)) lugares << url;
    dialogo.setSidebarUrls(lugares);
  }
  abreAncho(dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return dialogo.selectedFiles().front();
}

std::optional<std::string> TPagesDlg::pideFichero(const std::string& carpetaInicial,
                                                  const std::string& filtro) {
  const QString carpeta = QFile::decodeName(QByteArray::fromStdString(carpetaInicial));
  const Filtro f = leeFiltro(aQt(filtro));
  std::optional<QString> elegido;
  if (!opciones_.ficheroInicial.isEmpty()) {
    elegido = std::exchange(opciones_.ficheroInicial, QString());
  } else if (opciones_.pideFichero) {
    elegido = opciones_.pideFichero(carpeta, f.descripcion);
  } else {
    elegido = dialogoFichero(isVisible() ? this : nullptr, carpeta, f.descripcion, f.patrones);
  }
  if (!elegido) return std::nullopt;
  return QFile::encodeName(*elegido).toStdString();
}

std::unique_ptr<QMessageBox> TPagesDlg::cajaMensaje(const QString& texto, const QString& titulo,
                                                    QWidget* padre) {
  auto caja = std::make_unique<QMessageBox>(padre);
  caja->setIcon(QMessageBox::NoIcon);
  caja->setWindowTitle(titulo);
  caja->setTextFormat(Qt::PlainText);
  caja->setText(QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  caja->setStandardButtons(QMessageBox::Ok);
  return caja;
}

std::unique_ptr<QMessageBox> TPagesDlg::cajaConfirmaSalida(QWidget* padre) {
  auto caja = std::make_unique<QMessageBox>(padre);
  caja->setIcon(QMessageBox::Question);
  caja->setWindowTitle(QString::fromLatin1(telvio::textos::kTituloMensaje));
  caja->setTextFormat(Qt::PlainText);
  caja->setText(QStringLiteral("Los resultados no se han enviado. \u00bfQuieres salir de todos modos?"));
  caja->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  caja->setDefaultButton(QMessageBox::No);
  caja->setEscapeButton(QMessageBox::No);
  caja->button(QMessageBox::Yes)->setText(QStringLiteral("S\u00ed"));
  caja->button(QMessageBox::No)->setText(QStringLiteral("No"));
  anadeBotonGuardar(*caja);
  return caja;
}

std::unique_ptr<QMessageBox> TPagesDlg::cajaErrorEnvio(const QString& texto, QWidget* padre) {
  auto caja = cajaError(texto, padre);
  anadeBotonGuardar(*caja);
  caja->setDefaultButton(QMessageBox::Ok);
  caja->setEscapeButton(QMessageBox::Ok);
  return caja;
}

QAbstractButton* TPagesDlg::botonGuardar(const QMessageBox& caja) {
  return caja.findChild<QAbstractButton*>(QLatin1String(kBotonGuardar));
}

std::optional<QString> TPagesDlg::dialogoGuardarResultados(QWidget* padre, const QString& nombre) {
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (carpeta.isEmpty() || !QDir(carpeta).exists()) carpeta = QDir::homePath();
  QFileDialog dialogo(padre, QString::fromUtf8(telvio::cp1252AUtf8(telvio::textos::kGuardarResultados)),
                      QDir(carpeta).filePath(nombre));
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setFileMode(QFileDialog::AnyFile);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setDefaultSuffix(QStringLiteral("eml"));
  dialogo.setNameFilter(QStringLiteral("Correo guardado (*.eml)"));
  abreAncho(dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return dialogo.selectedFiles().front();
}

std::unique_ptr<QMessageBox> TPagesDlg::cajaError(const QString& texto, QWidget* padre) {
  auto caja = std::make_unique<QMessageBox>(padre);
  caja->setIcon(QMessageBox::Critical);
  caja->setWindowTitle(QString::fromLatin1(telvio::textos::kTituloMensaje));
  caja->setTextFormat(Qt::PlainText);
  caja->setText(QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  caja->setStandardButtons(QMessageBox::Ok);
  return caja;
}

void TPagesDlg::mensaje(const std::string& texto, const std::string& titulo) {
  if (opciones_.mensaje) return opciones_.mensaje(aQt(texto), aQt(titulo));
  cajaMensaje(aQt(texto), aQt(titulo), isVisible() ? this : nullptr)->exec();
}

void TPagesDlg::error(const std::string& texto) {
  if (opciones_.error) return opciones_.error(aQt(texto));
  cajaError(aQt(texto), isVisible() ? this : nullptr)->exec();
}

bool TPagesDlg::errorEnvio(const std::string& texto) {
  if (opciones_.errorEnvio) return opciones_.errorEnvio(aQt(texto));
  auto caja = cajaErrorEnvio(aQt(texto), isVisible() ? this : nullptr);
  caja->exec();
  return caja->clickedButton() == botonGuardar(*caja);
}

std::optional<std::string> TPagesDlg::pideFicheroResultados(const std::string& nombre) {
  const QString propuesto = aQt(nombre);
  const std::optional<QString> elegido =
      opciones_.pideFicheroResultados ? opciones_.pideFicheroResultados(propuesto)
                                      : dialogoGuardarResultados(isVisible() ? this : nullptr, propuesto);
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
  std::fflush(nullptr);
  std::_Exit(codigo);
}

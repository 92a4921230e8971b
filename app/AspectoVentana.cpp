/*
 * Sets in code the fonts, colours, glyphs and starting values of the widgets that the ui_ forms
 * declare. aspectoVentana dresses the main window, one helper for each area, while the help and
 * analysis pages have a function of their own. The rotulosCentro overloads only write the texts of
 * a Centro into labels, so they can be called again with other names without touching fonts or
 * colours directly. All of them work on widgets that must already exist.
 */
#include "AspectoVentana.h"

#include <QFontDatabase>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>

#include "Aspecto.h"
#include "Centro.h"
#include "EtiquetasCrecientes.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "TextoQt.h"
#include "ui_PaginaAnalisis.h"
#include "ui_PaginaAyuda.h"
#include "ui_UnitTelvio.h"

namespace telvio::aspecto {

namespace {

const QColor kMarino{0, 0, 128};
const QColor kGranate{128, 0, 0};
const QColor kPurpura{128, 0, 128};
const QColor kPlata{192, 192, 192};
const QColor kLima{0, 255, 0};
const QColor kVerdeDinero{192, 220, 192};     // the classic "money green"
// The number beside this colour and the next two is the same colour as one integer with red in the
// lowest byte: 128 * 65536 + 64 * 256 + 0 = 8404992. Change both together.
const QColor kColorPaginas{0, 64, 128};       // 8404992
const QColor kColorBotones{194, 218, 203};    // 13359810
const QColor kFondoCabeceras{138, 186, 215};  // 14137994
// Behind the red and teal counters of Panel2: light enough for both to stand
// out at a contrast above 3:1 (3.4 for the red, 4.0 for the teal).
const QColor kFondoContadores{226, 238, 247};

QFont comic(int alturaPx, bool negrita = false, bool cursiva = false) {
  return fuente(kComicSans, alturaPx, negrita, cursiva);
}

// A label's font and colour.
void letra(QWidget* w, const QFont& f, const QColor& color) {
  w->setFont(f);
  colorTexto(w, color);
}

// The category names beside the bars of the "Palabras" page, one line per bar.
constexpr int kAltoRenglonCategorias = 20;

// Writes one block per category. FixedHeight keeps the lines exactly 20 pixels apart whatever the
// font needs, so the fourth name starts 60 below the first; a change of spacing has to follow the
// bars.
void escribeCategorias(QTextEdit& nombres) {
  QTextCursor c(nombres.document());
  QTextBlockFormat renglon;
  renglon.setLineHeight(kAltoRenglonCategorias, QTextBlockFormat::FixedHeight);
  for (int k = 0; k < kNumCategorias; ++k) {
    // An empty document already has one block, so the first name only formats it. Inserting a
    // block here too would leave a blank line on top and push every name one bar down.
    if (k == 0)
      c.setBlockFormat(renglon);
    else
      c.insertBlock(renglon);
    c.insertText(desdeCp1252(kNombresCategoria[k]) + QLatin1Char(':'));
  }
}

void aspectoBarra(Ui::PagesDlg& ui) {
  struct Glifo {
    TRoundButton* boton;
    const char* recurso;
    QSize tamano;
  };
  for (const Glifo& g :
       {Glifo{ui.LeeFich, "glifo_palabras.svg", {36, 17}},
        Glifo{ui.Edicion, "glifo_datos_alumno.svg", {48, 24}},
        Glifo{ui.Ayuda, "glifo_informacion.svg", {36, 18}}, Glifo{ui.Correo, "glifo_correo.svg", {36, 18}}}) {
    g.boton->setCaptionFont(comic(13));
    g.boton->setFontColor(kNegro);
    g.boton->setBrushColor(kColorBotones);
    // The glyph is given as a function of the scale, so it can be drawn for the scale asked for
    // instead of being stretched. The lambda holds its own copies of the path and the size,
    // because `g` belongs to a temporary list that is gone when this function returns.
    g.boton->setOrigenGlyph(
        [recurso = QStringLiteral(":/controles/%1").arg(QLatin1String(g.recurso)),
         tamano = g.tamano](qreal escala) { return cargaGlyph(recurso, tamano, escala); });
  }
}

void aspectoMarco(Ui::PagesDlg& ui) {
  // Both labels share this font and get the same text from rotulosCentro; only the colour tells
  // them apart, so a change of font should reach both.
  const QFont drelmont = comic(12, true, true);
  letra(ui.Label18, drelmont, kTeal);
  letra(ui.Label19, drelmont, kRojo);
  ui.PageControl1->setFont(comic(13));
  colorTexto(ui.PageControl1, kColorPaginas);
}

void aspectoPaginaPalabras(Ui::PagesDlg& ui) {
  ui.SelPanel1->setFont(comic(16));
  ui.SelPanel1->setFontColor(kNegro);
  ui.SelPanel1->setOrigenes(fondoPanelPalabras, iconosPanelPalabras);
  ui.SelPanel1->setActiva(false);
  ui.SelPanel1->setXP(true);
  // Fourteen rows in all: the title, a rule of 41 hyphens and twelve empty ones. The panel is left
  // inactive and hidden here.
  QStringList filas{QStringLiteral("LEXEMAS Y MORFEMAS"), QString(41, QLatin1Char('-'))};
  for (int i = 0; i < 12; ++i) filas << QString();
  ui.SelPanel1->setStringListValues(filas);
  ui.SelPanel1->setVisible(false);

  // Each sheet is made once, before the loop, and handed to all fourteen check boxes.
  const QImage marcada = hojaMarcada(), sinMarca = hojaSinMarca();
  for (TJCheck* c :
       {ui.JCheck1, ui.JCheck2, ui.JCheck3, ui.JCheck4, ui.JCheck5, ui.JCheck6, ui.JCheck7, ui.JCheck8,
        ui.JCheck9, ui.JCheck10, ui.JCheck11, ui.JCheck12, ui.JCheck13, ui.JCheck14}) {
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

  letra(ui.porcenfallos, comic(16), kRojo);
  letra(ui.Label41, comic(13), kRojo);
  letra(ui.Label42, comic(13), kTeal);
  colorFondo(ui.Label41, kFondoCabeceras);
  colorFondo(ui.Label42, kFondoCabeceras);

  // A text edit paints its text on a viewport with a background of its own, so both the viewport's
  // filling and the style's background are turned off to let what lies behind the names show.
  ui.RichEdit21->viewport()->setAutoFillBackground(false);
  ui.RichEdit21->setStyleSheet(QStringLiteral("background: transparent"));
  ui.RichEdit21->document()->setDocumentMargin(2);
  escribeCategorias(*ui.RichEdit21);

  colorFondo(ui.Panel2, kFondoContadores);
  // Labels 1 to 7 count the misses, in red, and 8 to 14 the hits, in teal, the two colours
  // kFondoContadores was chosen for.
  for (QLabel* fallos : {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5, ui.Label6, ui.Label7})
    letra(fallos, comic(13, true), kRojo);
  for (QLabel* aciertos : {ui.Label8, ui.Label9, ui.Label10, ui.Label11, ui.Label12, ui.Label13, ui.Label14})
    letra(aciertos, comic(13, true), kTeal);

  // The same word is set twice, in silver and in navy. The loop keeps font, text and sizing equal
  // in both, so that they differ only in colour.
  for (auto [estadistica, color] : {std::pair{ui.JLabel1, kPlata}, std::pair{ui.JLabel2, kMarino}}) {
    estadistica->setFont(comic(24));
    estadistica->setFontColor(color);
    estadistica->setTransparent(true);
    estadistica->setAutoSize(true);
    estadistica->setCaption(QStringLiteral("Estad\u00edstica"));
  }

  colorFondo(ui.Shape1, kNegro);
  for (TLCDControl* lcd : {ui.LCDControl1, ui.LCDControl2}) {
    lcd->setNumberMax(100);
    lcd->setNumberType(ntNone);
    lcd->setNumber(0);
  }
  letra(ui.aci, comic(13), kLima);
  letra(ui.fal, comic(13), kRojo);

  letra(ui.lResueltas, comic(13), kColorPaginas);
  letra(ui.Ltotal, comic(13), kColorPaginas);
  letra(ui.resueltas, comic(21, true), kColorPaginas);
  letra(ui.total, comic(21, true), kColorPaginas);
}

// Bevels are drawn over what lies under them and let its clicks through.
void transparentes(std::initializer_list<QFrame*> biseles) {
  for (QFrame* f : biseles) f->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace

// The substitution comes before the first use of the font: where that family is not installed, Qt
// takes the system's general font instead. Child widgets inherit the window's font except where a
// helper sets their own. preparaEtiquetas runs last, once the fonts set here are in place.
void aspectoVentana(QWidget& ventana, Ui::PagesDlg& ui) {
  QFont::insertSubstitution(kMsSansSerif, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  ventana.setFont(fuente(kMsSansSerif, 11));
  aspectoBarra(ui);
  aspectoMarco(ui);
  aspectoPaginaPalabras(ui);
  transparentes({ui.Bevel1, ui.Bevel2, ui.Bevel4, ui.Bevel5, ui.Bevel6});
  preparaEtiquetas(ventana);
}

// Expects the page's widgets to be created already, as it reaches into the text's document.
void aspectoPaginaAyuda(Ui::PaginaAyuda& ui) {
  ui.RichEdit23->setFont(comic(13));
  colorFondo(ui.RichEdit23, kVerdeDinero);
  colorTexto(ui.RichEdit23, kGranate);
  ui.RichEdit23->document()->setDocumentMargin(1);
}

void aspectoPaginaAnalisis(Ui::PaginaAnalisis& ui) {
  letra(ui.Frase, comic(19, true), kColorPaginas);
  letra(ui.Label23, comic(13, true), kColorPaginas);
  letra(ui.Label24, comic(13, true), kColorPaginas);

  constexpr int kLargoCampos2a7 = 80;
  for (QLabel* rotulo : {ui.Label43, ui.Label44, ui.Label45, ui.Label46, ui.Label47, ui.Label48, ui.Label49})
    letra(rotulo, comic(19), kTeal);
  for (CampoRespuesta* c :
       {ui.RichEdit1, ui.RichEdit2, ui.RichEdit3, ui.RichEdit4, ui.RichEdit5, ui.RichEdit6, ui.RichEdit7}) {
    letra(c, comic(21), kNegro);
    c->document()->setDocumentMargin(1);
    // Only fields 2 to 7 are limited, to 80; the first gets no limit here.
    if (c != ui.RichEdit1) c->setLargoMaximo(kLargoCampos2a7);
  }

  letra(ui.Aciertoslabel, comic(13, true), kTeal);
  letra(ui.Taciertos, comic(21, true), kTeal);
  letra(ui.FallosLabel, comic(13, true), kRojo);
  letra(ui.TFallos, comic(21, true), kRojo);
  letra(ui.Label15, comic(13), kColorPaginas);
  letra(ui.Label17, comic(19, true), kRojo);

  letra(ui.Label21, comic(16, true, true), kVerdeDinero);
  letra(ui.Label20, comic(16, true, true), kTeal);
  letra(ui.Label22, comic(12, true, true), kPurpura);

  transparentes({ui.Bevel3});
  // The form's struct is not a widget, so the page is reached as the parent of Frase. That label
  // must therefore already sit in its page, or this would dereference null.
  preparaEtiquetas(*ui.Frase->parentWidget());
}

namespace {

// The text goes in first, so that ajustaEtiqueta works on the label with its new text.
void rotulo(QLabel* etiqueta, const QString& texto) {
  etiqueta->setText(texto);
  ajustaEtiqueta(etiqueta);
}

}  // namespace

void rotulosCentro(Ui::PagesDlg& ui, const Centro& centro) {
  rotulo(ui.Label18, centro.departamento);
  rotulo(ui.Label19, centro.departamento);
}

// The school's name goes to two labels that differ in colour, and the school year to a third.
void rotulosCentro(Ui::PaginaAnalisis& ui, const Centro& centro) {
  rotulo(ui.Label21, centro.nombre);
  rotulo(ui.Label20, centro.nombre);
  rotulo(ui.Label22, centro.curso);
}

}  // namespace telvio::aspecto

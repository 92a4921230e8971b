// The canvas, pixel by pixel. Each case draws on a small white image and
// compares it with a picture written as text: one character per pixel.
#include "Lienzo.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Opaque colours by letter. comoTexto looks up the letter from the colour, so two letters must not
// share a value, and the alpha byte has to be 0xff as qRgb sets it.
const std::map<char, QRgb> kColores = {
    {'.', qRgb(255, 255, 255)}, {'k', qRgb(0, 0, 0)},     {'r', qRgb(255, 0, 0)},
    {'g', qRgb(0, 255, 0)},     {'b', qRgb(0, 0, 255)},   {'c', qRgb(0, 255, 255)},
    {'y', qRgb(255, 255, 0)},   {'m', qRgb(255, 0, 255)}, {'s', qRgb(192, 192, 192)},
};

// A letter missing from kColores makes at() throw std::out_of_range, which fails the running case
// instead of drawing in some default colour.
QColor col(char c) { return QColor::fromRgb(kColores.at(c)); }

// The width comes from the first row alone and filas[y][x] is not bounds-checked, so the list
// needs at least one row and no row may be shorter than the first. Format_RGB32 matches what
// Lienzo works on, so it has no conversion to do.
QImage imagenDe(const std::vector<std::string>& filas) {
  QImage img(int(filas.at(0).size()), int(filas.size()), QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, kColores.at(filas[y][x]));
  return img;
}

// The inverse of imagenDe: one letter per pixel and a newline after each row, so two pictures of
// different width or height also give different texts.
std::string comoTexto(const QImage& img) {
  std::string s;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // Stays '?' for a colour outside the table, such as a blended one. A picture made by
      // imagenDe cannot hold such a colour, so a '?' in the drawn text is always a mismatch.
      char c = '?';
      for (const auto& [letra, rgb] : kColores)
        if ((img.pixel(x, y) | 0xff000000u) == rgb) c = letra;
      s += c;
    }
    s += '\n';
  }
  return s;
}

::testing::AssertionResult igualA(const QImage& img, const std::vector<std::string>& esperada) {
  // The expected rows go through a picture and back so that both sides are written by comoTexto
  // and a failure prints them in the same form.
  const QImage e = imagenDe(esperada);
  if (comoTexto(img) == comoTexto(e)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn:\n" << comoTexto(img) << "expected:\n" << comoTexto(e);
}

struct Caso {
  const char* nombre;
  std::vector<std::string> inicio;  // the picture before drawing
  std::function<void(Lienzo&)> dibuja;
  std::vector<std::string> esperada;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
  // in place of a dump of the struct's bytes.
  friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }
};

// Two-colour source pictures used by the copy cases.
QImage fuente2x2() { return imagenDe({"rg", "bk"}); }

// The list is built on the first call and kept for the rest of the run. The lambdas only run
// inside a test, each on a fresh picture, so no case sees another's pen, brush or pixels.
const std::vector<Caso>& casos() {
  static const std::vector<Caso> lista = {
      {"rellena_bordes_derecho_e_inferior_exclusivos",
       {"......", "......", "......", "......"},
       [](Lienzo& l) {
         l.pincel.color = col('r');
         // The arguments are left, top, right and bottom, the last two exclusive: (1, 1, 4, 3)
         // covers columns 1 to 3 of rows 1 and 2.
         l.rellena(rectExcl(1, 1, 4, 3));
       },
       {"......", ".rrr..", ".rrr..", "......"}},
      {"rellena_con_pincel_claro_no_pinta",
       {"....", "...."},
       [](Lienzo& l) {
         // The brush keeps a visible colour, so a fill that ignored the style would show up in
         // red.
         l.pincel = {col('r'), EstiloPincel::claro};
         l.rellena(rectExcl(0, 0, 4, 2));
       },
       {"....", "...."}},
      {"rellena_fuera_de_la_imagen_se_recorta",
       {"....", "...."},
       [](Lienzo& l) {
         l.pincel.color = col('b');
         // Columns -5 to 1 and rows 1 to 8 are asked for. Only columns 0 and 1 of row 1 lie in the
         // 4 x 2 picture, hence two blue pixels.
         l.rellena(rectExcl(-5, 1, 2, 9));
       },
       {"....", "bb.."}},
      {"contorno_en_el_color_del_pincel",
       {"......", "......", "......", "......", "......"},
       [](Lienzo& l) {
         l.pincel.color = col('r');
         // The outline lies inside the rectangle and is one pixel thick: columns 1 and 4, rows 1
         // and 4. The 2 x 2 middle keeps its white.
         l.contorno(rectExcl(1, 1, 5, 5));
       },
       {"......", ".rrrr.", ".r..r.", ".r..r.", ".rrrr."}},
      {"rectangulo_pluma_fuera_pincel_dentro",
       {"......", "......", "......", "......", "......"},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         l.pincel.color = col('g');
         // The pen's border takes up the outermost pixels of columns 1 to 4 and rows 0 to 3, which
         // leaves the brush columns 2 and 3 of rows 1 and 2.
         l.rectangulo(rectExcl(1, 0, 5, 4));
       },
       {".kkkk.", ".kggk.", ".kggk.", ".kkkk.", "......"}},
      {"rectangulo_con_pincel_claro_solo_contorno",
       {"bbbb", "bbbb", "bbbb"},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         // The blue start tells an untouched inside from one painted white.
         l.pincel.estilo = EstiloPincel::claro;
         l.rectangulo(rectExcl(0, 0, 4, 3));
       },
       {"kkkk", "kbbk", "kkkk"}},
      {"linea_horizontal_sin_punto_final",
       {"......", "......"},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         l.linea({1, 1}, {5, 1});
       },
       {"......", ".kkkk."}},
      {"linea_horizontal_hacia_la_izquierda",
       {"......"},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         // The end point is left out in the direction of travel: x 5, 4, 3 and 2 are painted and x
         // 1 is not. Swapping the ends to draw rightwards would lose x 5 instead.
         l.linea({5, 0}, {1, 0});
       },
       {"..kkkk"}},
      {"linea_vertical_hacia_arriba",
       {"...", "...", "...", "...", "..."},
       [](Lienzo& l) {
         l.pluma.color = col('r');
         l.linea({1, 4}, {1, 0});
       },
       {"...", ".r.", ".r.", ".r.", ".r."}},
      {"linea_diagonal_sin_punto_final",
       {"....", "....", "....", "...."},
       [](Lienzo& l) {
         l.pluma.color = col('b');
         l.linea({0, 0}, {3, 3});
       },
       {"b...", ".b..", "..b.", "...."}},
      {"linea_de_longitud_cero_no_pinta",
       {"...", "..."},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         // Start and end coincide, and the end is never painted, so nothing remains to draw.
         l.linea({1, 1}, {1, 1});
       },
       {"...", "..."}},
      {"lineaA_sigue_desde_la_posicion_de_la_pluma",
       {"....", "....", "...."},
       [](Lienzo& l) {
         l.pluma.color = col('k');
         l.mueveA(0, 0);
         // Paints x 0 to 2 and leaves the pen at (3, 0). The red line then starts on that
         // unpainted corner and covers rows 0 and 1, so the corner belongs to the second line.
         l.lineaA(3, 0);
         l.pluma.color = col('r');
         l.lineaA(3, 2);
       },
       {"kkkr", "...r", "...."}},
      {"polilinea_deja_fuera_el_ultimo_punto",
       // The sunken border of a 6 x 5 box: shadow top and left, light right and bottom.
       {"......", "......", "......", "......", "......"},
       [](Lienzo& l) {
         l.pluma.color = col('s');
         // Each segment leaves its end to the next one, so only the last point stays unpainted:
         // here (0, 4), and (1, 4) for the yellow line. That is why the bottom row begins with two
         // white pixels.
         l.polilinea({{5, 0}, {0, 0}, {0, 4}});
         l.pluma.color = col('y');
         l.polilinea({{5, 1}, {5, 4}, {1, 4}});
       },
       {"ssssss", "s....y", "s....y", "s....y", "..yyyy"}},
      {"marco3D_de_ancho_1_esquinas_con_el_oscuro",
       {".....", ".....", ".....", "....."},
       [](Lienzo& l) { l.marco3D(rectExcl(0, 0, 5, 4), col('y'), col('b'), 1); },
       {"yyyyb", "y...b", "y...b", "bbbbb"}},
      {"marco3D_de_ancho_2_anillos_hacia_dentro",
       {"......", "......", "......", "......", "......", "......"},
       [](Lienzo& l) {
         // Each ring takes one pixel from every side, so two rings reduce 6 x 6 to the 2 x 2
         // rectangle from (2, 2) to (3, 3), which is returned. The red fill makes that result
         // visible.
         const QRect dentro = l.marco3D(rectExcl(0, 0, 6, 6), col('y'), col('b'), 2);
         l.pincel.color = col('r');
         l.rellena(dentro);
       },
       {"yyyyyb", "yyyybb", "yyrrbb", "yyrrbb", "ybbbbb", "bbbbbb"}},
      {"marco3D_deja_la_pluma_de_1_en_el_oscuro",
       {"....", "....", "...."},
       [](Lienzo& l) {
         l.pluma = {col('k'), 3};
         l.marco3D(rectExcl(0, 0, 4, 3), col('y'), col('b'), 0);
         l.linea({0, 1}, {4, 1});
         l.marco3D(rectExcl(0, 0, 4, 3), col('y'), col('r'), 1);
         // No colour is set before this line: pixels 1 and 2 of row 1 come out red because marco3D
         // left its dark colour in the pen. A line thicker than one pixel would also spoil the
         // yellow row above.
         l.linea({1, 1}, {3, 1});
       },
       {"yyyr", "yrrr", "rrrr"}},
      {"rectanguloFoco_invierte_pixeles_alternos",
       {"......", "......", "......", "......", "......"},
       [](Lienzo& l) { l.rectanguloFoco(rectExcl(0, 0, 6, 5)); },
       {"k.k.k.", ".....k", "k.....", ".....k", "k.k.k."}},
      {"rectanguloFoco_dos_veces_lo_borra",
       {"rrrr", "rrrr", "rrrr"},
       [](Lienzo& l) {
         l.rectanguloFoco(rectExcl(0, 0, 4, 3));
         // Inverting the same alternate pixels again restores them: red turns to cyan on the first
         // call and back to red on the second.
         l.rectanguloFoco(rectExcl(0, 0, 4, 3));
       },
       {"rrrr", "rrrr", "rrrr"}},
      {"dibuja_copia_opaca",
       {"....", "....", "...."},
       [](Lienzo& l) { l.dibuja(1, 1, fuente2x2()); },
       {"....", ".rg.", ".bk."}},
      {"dibuja_recortada_por_el_destino",
       {"...", "..."},
       [](Lienzo& l) { l.dibuja(-1, 1, fuente2x2()); },
       {"...", "g.."}},
      {"copia_invertida",
       {"...", "..."},
       [](Lienzo& l) {
         // The source is complemented before it is stored: red gives cyan, green magenta, blue
         // yellow and black white.
         l.modoCopia = ModoCopia::invertida;
         l.dibuja(0, 0, fuente2x2());
       },
       {"cm.", "y.."}},
      {"copia_AND",
       {"yyy", "yyy"},
       [](Lienzo& l) {
         // Works channel by channel: yellow (255, 255, 0) keeps red and green as they are, while
         // blue shares no channel with it and turns black.
         l.modoCopia = ModoCopia::y;
         l.dibuja(0, 0, fuente2x2());
       },
       {"rgy", "kky"}},
      {"copia_OR",
       {"rrr", "rrr"},
       [](Lienzo& l) {
         // Over red, green adds up to yellow and blue to magenta, while red and black leave the
         // destination as it was.
         l.modoCopia = ModoCopia::o;
         l.dibuja(0, 0, fuente2x2());
       },
       {"ryr", "mrr"}},
      {"copia_XOR",
       {"rrr", "rrr"},
       [](Lienzo& l) {
         // Red over red cancels to black, which is the one pixel where this differs from the OR
         // case. A black source pixel leaves the destination alone.
         l.modoCopia = ModoCopia::xorDestino;
         l.dibuja(0, 0, fuente2x2());
       },
       {"kyr", "mrr"}},
      {"copia_de_un_rectangulo_de_la_fuente",
       {"...", "..."},
       [](Lienzo& l) { l.copia(rectExcl(2, 0, 3, 2), fuente2x2(), rectExcl(1, 0, 2, 2)); },
       {"..g", "..k"}},
      {"copia_estirada_al_doble",
       {"....", "....", "....", "...."},
       [](Lienzo& l) { l.estira(rectExcl(0, 0, 4, 4), fuente2x2()); },
       {"rrgg", "rrgg", "bbkk", "bbkk"}},
      {"copia_estirada_a_la_mitad",
       {"...", "..."},
       [](Lienzo& l) {
         // Shrinking picks a source pixel and does not average: a mix of the four blocks would be
         // a colour outside the table and print as '?'.
         l.estira(rectExcl(0, 0, 1, 1), imagenDe({"rrgg", "rrgg", "bbkk", "bbkk"}));
       },
       {"r..", "..."}},
      {"copia_que_sale_de_la_fuente_deja_el_destino",
       // Asks for 3 x 3 of a 2 x 2 picture: the missing row and column add nothing.
       {"yyyy", "yyyy", "yyyy"},
       [](Lienzo& l) { l.copia(rectExcl(0, 0, 3, 3), fuente2x2(), rectExcl(0, 0, 3, 3)); },
       {"rgyy", "bkyy", "yyyy"}},
      {"copia_desde_un_origen_negativo_deja_el_destino",
       // Column -1 of the picture does not exist: destination column 0 keeps its pixel.
       {"yyyy", "yyyy"},
       [](Lienzo& l) { l.copia(rectExcl(0, 0, 3, 2), fuente2x2(), rectExcl(-1, 0, 2, 2)); },
       {"yrgy", "ybky"}},
      {"copia_sobre_si_misma_solapada",
       {"rgbk.", "....."},
       [](Lienzo& l) { l.copia(rectExcl(1, 0, 5, 1), l.imagen(), rectExcl(0, 0, 4, 1)); },
       {"rrgbk", "....."}},
      {"copia_invertida_estirada",
       {"....", "...."},
       [](Lienzo& l) {
         l.modoCopia = ModoCopia::invertida;
         // Inversion and stretching combine: each source pixel becomes a 2 x 2 block, black as
         // white and red as cyan.
         l.estira(rectExcl(0, 0, 4, 2), imagenDe({"kr"}));
       },
       {"..cc", "..cc"}},
      {"copiaConPincel_cambia_un_color_por_el_del_pincel",
       {"...", "..."},
       [](Lienzo& l) {
         l.pincel.color = col('y');
         // The last argument is the source colour to replace: the green pixel takes the brush's
         // yellow and the other three are copied unchanged.
         l.copiaConPincel(rectExcl(0, 0, 2, 2), fuente2x2(), rectExcl(0, 0, 2, 2), col('g'));
       },
       {"ry.", "bk."}},
      {"dibujaTransparente_respeta_el_fondo",
       {"mmmm", "mmmm", "mmmm"},
       [](Lienzo& l) {
         l.modoCopia = ModoCopia::invertida;  // must not leak into the copy or be lost
         // The picture's upper row is wholly transparent, so row 1 keeps its magenta. Had the
         // inverted mode leaked in, the red pixel below would come out cyan.
         l.dibujaTransparente(1, 1, imagenDe({"...", "rkg"}), col('.'));
         EXPECT_EQ(l.modoCopia, ModoCopia::invertida);
       },
       {"mmmm", "mmmm", "mrkg"}},
      {"dibujaTransparente_con_negro_transparente",
       {"cc", "cc"},
       [](Lienzo& l) { l.dibujaTransparente(0, 0, fuente2x2(), col('k')); },
       {"rg", "bc"}},
      {"ponPixel_fuera_de_la_imagen_se_ignora",
       {"..", ".."},
       [](Lienzo& l) {
         l.ponPixel(-1, 0, col('k'));
         // In a picture 2 wide, x 2 is the first column past the right edge, just as -1 is the
         // first before the left one.
         l.ponPixel(2, 1, col('k'));
         l.ponPixel(1, 1, col('r'));
       },
       {"..", ".r"}},
  };
  return lista;
}

class LienzoPixeles : public ::testing::TestWithParam<Caso> {};

TEST_P(LienzoPixeles, DibujaLosPixelesEsperados) {
  const Caso& c = GetParam();
  QImage img = imagenDe(c.inicio);
  // The canvas draws straight into img, which therefore has to outlive it and can be compared
  // without asking the canvas for a result.
  Lienzo lienzo(img);
  c.dibuja(lienzo);
  EXPECT_TRUE(igualA(img, c.esperada));
}

// The name becomes part of the test's name, so nombre must be unique in the list and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Casos, LienzoPixeles, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Whether a transparent copy would change the destination: asked on a table of
// destinations, pictures and places, and checked against the copy itself.
struct CasoCambio {
  const char* nombre;
  std::vector<std::string> destino;
  // Where the picture's top-left corner goes in the destination; part or all of the picture may
  // fall outside.
  int x, y;
  std::vector<std::string> dibujo;
  bool cambia;
};

void PrintTo(const CasoCambio& c, std::ostream* os) { *os << c.nombre; }

class LienzoCambioTransparente : public ::testing::TestWithParam<CasoCambio> {};

// The table's answer is checked twice, against the question and against the effect of a real copy.
// The question has to come first, because the copy alters img.
TEST_P(LienzoCambioTransparente, DiceSiLaCopiaCambiariaAlgunPixel) {
  const CasoCambio& c = GetParam();
  QImage img = imagenDe(c.destino);
  // QImage shares its pixels until one side is written to, so original and img point to the same
  // buffer at this stage.
  const QImage original = img;
  const QImage dibujo = imagenDe(c.dibujo);
  EXPECT_EQ(Lienzo(img).dibujoTransparenteCambia(c.x, c.y, dibujo, col('.')), c.cambia);
  // Compares addresses, not contents. Any write through img would first detach it to a new buffer,
  // so even storing the same colours again would be noticed.
  EXPECT_EQ(img.constBits(), original.constBits()) << "asking wrote into the picture";
  Lienzo(img).dibujaTransparente(c.x, c.y, dibujo, col('.'));
  EXPECT_EQ(comoTexto(img) != comoTexto(original), c.cambia);
}

// In "un_pixel_distinto" the picture starts at column 1: its red meets red, but its green meets
// the black of column 2, so the answer is true. In "lo_que_cae_fuera_no_cuenta" red and black
// match columns 2 and 3, and the differing green would land on column 4, outside the picture. One
// row lower the same red meets magenta, which does count.
INSTANTIATE_TEST_SUITE_P(
    Casos, LienzoCambioTransparente,
    ::testing::Values(CasoCambio{"ya_dibujado", {"mrkm", "mmmm"}, 1, 0, {"rk"}, false},
                      CasoCambio{"un_pixel_distinto", {"mrkm", "mmmm"}, 1, 0, {"rg"}, true},
                      CasoCambio{"lo_transparente_no_cuenta", {"mrkm", "mmmm"}, 0, 0, {".rk."}, false},
                      CasoCambio{"lo_que_cae_fuera_no_cuenta", {"mmrk", "mmmm"}, 2, 0, {"rkg"}, false},
                      CasoCambio{"lo_que_cae_dentro_si", {"mmrk", "mmmm"}, 2, 1, {"rkg"}, true},
                      CasoCambio{"todo_fuera", {"mm", "mm"}, 5, 5, {"rk"}, false}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Lienzo, ConvierteUnDestinoQueNoEsRgb32) {
  QImage img(3, 2, QImage::Format_ARGB32);
  img.fill(Qt::white);
  // Constructing the canvas converts the caller's own picture, so img itself has the new format
  // afterwards, and the fill below must land in the converted pixels.
  Lienzo l(img);
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  l.pincel.color = Qt::red;
  l.rellena(rectExcl(0, 0, 1, 1));
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(Lienzo, CopiaDesdeUnaImagenIndexada) {
  QImage fuente(2, 1, QImage::Format_Indexed8);
  fuente.setColorTable({qRgb(0, 255, 0), qRgb(0, 128, 0)});
  // For an indexed picture setPixel takes a position in the colour table, not a colour. The
  // positions run opposite to the columns, so pixel 0 shows the second entry, (0, 128, 0).
  fuente.setPixel(0, 0, 1);
  fuente.setPixel(1, 0, 0);
  QImage img(2, 1, QImage::Format_RGB32);
  img.fill(Qt::black);
  Lienzo(img).dibuja(0, 0, fuente);
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 128, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
}

TEST(ColoresDelSistema, SiguenLaPaletaDeLaAplicacion) {
  EXPECT_EQ(colorSistema(clBtnFace), QColor(192, 192, 192));
  EXPECT_EQ(colorSistema(clBtnHighlight), QColor(255, 255, 255));
  EXPECT_EQ(colorSistema(clBtnShadow), QColor(128, 128, 128));
  EXPECT_EQ(colorSistema(clWindowFrame), QColor(0, 0, 0));
  EXPECT_EQ(colorSistema(clGray), QColor(128, 128, 128));
  EXPECT_EQ(colorSistema(clBlack), QColor(0, 0, 0));

  const QPalette antes = QApplication::palette();
  QPalette oscura = antes;
  oscura.setColor(QPalette::Button, QColor(40, 40, 40));
  oscura.setColor(QPalette::Dark, QColor(10, 20, 30));
  // The palette belongs to the whole application, so it has to be put back at the end for later
  // tests. The checks in between are EXPECT and not ASSERT, so a failure still reaches that line.
  QApplication::setPalette(oscura);
  EXPECT_EQ(colorSistema(clBtnFace), QColor(40, 40, 40));
  EXPECT_EQ(colorSistema(clBtnShadow), QColor(10, 20, 30));
  // clGray and clBtnShadow start out equal. Only the changed palette shows that the first is fixed
  // while the second follows QPalette::Dark.
  EXPECT_EQ(colorSistema(clGray), QColor(128, 128, 128));
  QApplication::setPalette(antes);
}

// Either sign gives its magnitude as the pixel size: -13 becomes 13 and 16 stays 16.
TEST(FuenteDeAltura, LaAlturaNegativaEsLaDelCaracterEnPixeles) {
  EXPECT_EQ(fuenteDeAltura("Comic Sans MS", -13).pixelSize(), 13);
  EXPECT_EQ(fuenteDeAltura("Comic Sans MS", -24).pixelSize(), 24);
  EXPECT_EQ(fuenteDeAltura("Comic Sans MS", 16).pixelSize(), 16);
}

// ---- Text: where it goes, not its glyphs ----------------------------------

QRect cajaDistintaDe(const QImage& img, QRgb fondo) {
  // Starts as a null rectangle, which |= replaces with the first differing pixel. It stays null
  // when the whole picture is background, so callers can test isValid().
  QRect caja;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) | 0xff000000u) != (fondo | 0xff000000u)) caja |= QRect(x, y, 1, 1);
  return caja;
}

class LienzoTexto : public ::testing::Test {
 protected:
  // img must be declared before l, since members are built in that order and the canvas is bound
  // to img. The fill is needed because a new QImage has undefined pixels.
  LienzoTexto() : img(120, 40, QImage::Format_RGB32), l(img) {
    img.fill(Qt::white);
    l.fuente = fuenteDeAltura("Comic Sans MS", -13);
    l.colorFuente = Qt::black;
  }
  QImage img;
  Lienzo l;
};

TEST_F(LienzoTexto, EscribeRellenaLaCeldaConElPincelYDejaElTextoDentro) {
  l.pincel.color = QColor(255, 0, 0);
  l.escribe(10, 5, "Hola");
  const QSize ext = l.extensionTexto("Hola");
  ASSERT_GT(ext.width(), 0);
  // The box can equal the measured size exactly because the red brush fills the whole cell; the
  // glyphs alone need not reach its edges.
  EXPECT_EQ(cajaDistintaDe(img, qRgb(255, 255, 255)), QRect(QPoint(10, 5), ext));
  // Black glyph pixels inside the cell.
  QImage soloTexto = img.copy(QRect(QPoint(10, 5), ext));
  EXPECT_TRUE(cajaDistintaDe(soloTexto, qRgb(255, 0, 0)).isValid());
}

TEST_F(LienzoTexto, EscribeConPincelClaroNoPintaFondoNiSuaviza) {
  QFont cualquiera("DejaVu Sans");  // a font that allows antialiasing
  cualquiera.setPixelSize(15);
  l.fuente = cualquiera;
  l.pincel.estilo = EstiloPincel::claro;
  l.escribe(10, 5, "Hola");
  const QRect caja = cajaDistintaDe(img, qRgb(255, 255, 255));
  ASSERT_TRUE(caja.isValid());
  // With no cell painted only glyph pixels differ from white, so the box is merely contained in
  // the cell.
  EXPECT_TRUE(QRect(QPoint(10, 5), l.extensionTexto("Hola")).contains(caja));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y) | 0xff000000u;
      ASSERT_TRUE(p == qRgb(255, 255, 255) || p == qRgb(0, 0, 0)) << x << "," << y;
    }
}

TEST_F(LienzoTexto, EscribeRecortadoNoPintaFueraDelRecorte) {
  l.pincel.color = QColor(255, 0, 0);
  // The text's corner (10, 5) lies outside this rectangle, so the cell is cut at the left and top
  // too: the first painted pixel is (12, 6).
  const QRect recorte = rectExcl(12, 6, 20, 40);
  l.escribeRecortado(recorte, 10, 5, "Hola");
  EXPECT_EQ(cajaDistintaDe(img, qRgb(255, 255, 255)),
            recorte.intersected(QRect(QPoint(10, 5), l.extensionTexto("Hola"))));
}

TEST_F(LienzoTexto, EscribeCentradoCentraElTextoSinAmpersandEnElRectangulo) {
  l.pincel.color = QColor(255, 0, 0);
  const QRect r = rectExcl(20, 0, 120, 25);
  const QRect celda = l.escribeCentrado(r, " &Palabras");
  const QSize ext = l.extensionTexto(" Palabras");
  EXPECT_EQ(celda.width(), ext.width());
  // An odd amount of free space cannot be split evenly, for example 11 into 5 and 6, so the
  // margins may differ by one. The + 1 turns QRect's inclusive right edge into an exclusive one.
  EXPECT_LE(std::abs((celda.left() - r.left()) - (r.right() + 1 - (celda.right() + 1))), 1);
  EXPECT_LE(std::abs((celda.top() - r.top()) - (r.bottom() + 1 - (celda.bottom() + 1))), 1);
  EXPECT_EQ(cajaDistintaDe(img, qRgb(255, 255, 255)), celda);
}

TEST_F(LienzoTexto, AmpersandSubrayaYDobleAmpersandDibujaUno) {
  const QRect r = rectExcl(0, 0, 120, 40);
  l.pincel.estilo = EstiloPincel::claro;

  // "&P" draws "P" plus an underline: the same pixels as "P" and more below.
  l.escribeCentrado(r, "&Palabras");
  // A copy is taken because the same canvas is cleared and reused for the unmarked word.
  QImage conSubrayado = img.copy();
  img.fill(Qt::white);
  l.escribeCentrado(r, "Palabras");
  QImage plano = img.copy();
  int pixelesExtra = 0;
  for (int y = 0; y < plano.height(); ++y)
    for (int x = 0; x < plano.width(); ++x) {
      // The mark must take no room: if the ampersand shifted the word, some black pixel of the
      // plain version would be missing here. Black found only in the marked version is counted as
      // underline.
      if (plano.pixel(x, y) == qRgb(0, 0, 0))
        ASSERT_EQ(conSubrayado.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
      else if (conSubrayado.pixel(x, y) == qRgb(0, 0, 0))
        ++pixelesExtra;
    }
  EXPECT_GT(pixelesExtra, 0) << "the P is underlined";

  img.fill(Qt::white);
  l.escribeCentrado(r, "A&&B");
  QImage doble = img.copy();
  img.fill(Qt::white);
  l.pincel.estilo = EstiloPincel::claro;
  const QSize ext = l.extensionTexto("A&B");
  // escribe gets the single ampersand as ordinary text and is centred by hand. Only the sizes of
  // the two boxes are compared, so a difference in rounding the position does not matter.
  l.escribe((120 - ext.width()) / 2, (40 - ext.height()) / 2, "A&B");
  EXPECT_EQ(cajaDistintaDe(doble, qRgb(255, 255, 255)).size(),
            cajaDistintaDe(img, qRgb(255, 255, 255)).size());
}

// A single ampersand disappears, even at the end of the text with nothing after it to mark, and a
// pair leaves one.
TEST(SinAmpersands, QuitaLaMarcaYDejaUnoDeDos) {
  EXPECT_EQ(Lienzo::sinAmpersands(" &Palabras"), " Palabras");
  EXPECT_EQ(Lienzo::sinAmpersands("A&&B"), "A&B");
  EXPECT_EQ(Lienzo::sinAmpersands("&Información"), "Información");
  EXPECT_EQ(Lienzo::sinAmpersands("fin&"), "fin");
}

}  // namespace

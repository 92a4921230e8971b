// The answers' attachment: which rows, how fields are written, and that the
// report's reader gets every field back exactly.
#include "ResultadosCsv.h"

#include <gtest/gtest.h>

#include "ComposicionCorreo.h"
#include "CorreoMime.h"
#include "Texto.h"

namespace telvio {
namespace {

// Two corrected words; the second word's LEXEMA was answered in other
// capitals, its INFIJO has no solution but an answer, its SUFIJO is wrong. A
// third word is left over from a longer file and must not appear.
Ejercicio estadoDePrueba() {
  Ejercicio e;
  e.NombreAlumno =
      "Mar\xED"
      "a Pe\xF1"
      "a";
  e.CursoAlumno = "6\xBA B";
  e.NumPalabras = 2;
  e.Palabras[1] =
      "ni\xF1"
      "as";
  e.Soluciones[1][1] = "ni\xF1";
  e.Soluciones[6][1] = "a";
  e.Respuestas[1][1] = "ni\xF1";
  e.Respuestas[6][1] = "o";
  e.Palabras[2] = "panecillos";
  e.Soluciones[1][2] = "pan";
  e.Respuestas[1][2] = "PAN";
  e.Respuestas[3][2] = "ec";
  e.Soluciones[4][2] = "ill";
  e.Respuestas[4][2] = "illo";
  e.Palabras[3] = "sobra";
  e.Soluciones[1][3] = "sobr";
  e.Respuestas[1][3] = "sobr";
  for (int w = 1; w <= 3; ++w) {
    e.Resuelta[w] = true;
    for (int k = 1; k <= kNumCategorias; ++k)
      e.Corregidas[k][w] = corrigeRespuesta(e.Soluciones[k][w], e.Respuestas[k][w]);
  }
  return e;
}

TEST(CsvResultados, OneRowPerCategoryTheCorrectionCounted) {
  const std::string csv = csvResultados(estadoDePrueba(), "palabras1.txt", "2026-12-15 10:31:05");
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "Alumno;Grupo;Fichero;Fecha;Palabra;Categoría;Respuesta esperada;Respuesta del alumno;Acierto\r\n"
            "María Peña;6º B;palabras1.txt;2026-12-15 10:31:05;niñas;LEXEMA;niñ;niñ;sí\r\n"
            "María Peña;6º B;palabras1.txt;2026-12-15 10:31:05;niñas;GÉNERO;a;o;no\r\n"
            "María Peña;6º B;palabras1.txt;2026-12-15 10:31:05;panecillos;LEXEMA;pan;PAN;sí\r\n"
            "María Peña;6º B;palabras1.txt;2026-12-15 10:31:05;panecillos;INFIJO;;ec;no\r\n"
            "María Peña;6º B;palabras1.txt;2026-12-15 10:31:05;panecillos;SUFIJO;ill;illo;no\r\n");
}

// The rows are what the correction took and decided: the annotated texts the
// fields store when they are left afterwards, or an answer retyped after the
// correction, change nothing; a word not corrected yet has no rows.
TEST(CsvResultados, RowsComeFromTheCorrectionNotFromLaterAnswers) {
  Ejercicio e = estadoDePrueba();
  const std::string antes = csvResultados(e, "palabras1.txt", "2026-12-15 10:31:05");
  e.Respuestas[6][1] = normaliza("o -> a");
  e.Respuestas[4][2] = "ill";
  e.Respuestas[3][2] = "";
  EXPECT_EQ(csvResultados(e, "palabras1.txt", "2026-12-15 10:31:05"), antes);

  e.Resuelta[2] = false;
  for (int k = 1; k <= kNumCategorias; ++k) e.Corregidas[k][2] = {};
  std::vector<std::vector<std::string>> filas;
  ASSERT_TRUE(leeCsv(csvResultados(e, "palabras1.txt", "2026-12-15 10:31:05"), filas));
  ASSERT_EQ(filas.size(), 3u);
  EXPECT_EQ(filas[1][4], "niñas");
  EXPECT_EQ(filas[2][4], "niñas");
}

TEST(CsvResultados, NoWordLoadedGivesTheTitlesOnly) {
  Ejercicio e;
  e.NombreAlumno = "Ana";
  std::vector<std::vector<std::string>> filas;
  ASSERT_TRUE(leeCsv(csvResultados(e, "", "2026-12-15 10:31:05"), filas));
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0], std::vector<std::string>(kColumnasCsv.begin(), kColumnasCsv.end()));
}

DatosMensaje datosMensaje() {
  DatosMensaje d;
  d.remitente = "telvio@colegio.example";
  d.destinatarios = {"profesora@colegio.example"};
  d.asunto = "Ejercicios de morfemas 15/12/26 9:05";
  d.cuerpo = cp1252AUtf8(
      "Mar\xED"
      "a Pe\xF1"
      "a, 6\xBA B  palabras1.txt = Aciertos: 50% Fallos:50%\r\n");
  d.fecha = "Tue, 15 Dec 2026 09:05:00 +0100";
  d.idMensaje = "<0123abcd.4567ef01@colegio.example>";
  return d;
}

// The text part of the multipart message is, byte for byte, what the one-part
// message carries after its MIME-Version line; the attachment decodes to the CSV.
TEST(ComponeMensaje, AttachmentMakesAMultipartWithTheSameTextPart) {
  const DatosMensaje solo = datosMensaje();
  DatosMensaje con = solo;
  const std::string csv = csvResultados(estadoDePrueba(), "palabras1.txt", "2026-12-15 10:31:05");
  con.adjuntos.push_back({"resultados-palabras1-Maria_Pena.csv", "text/csv; charset=UTF-8", csv});
  const std::string m1 = componeMensaje(solo), m2 = componeMensaje(con);

  const std::string kMime = "MIME-Version: 1.0\r\n";
  const std::string parteTexto = m1.substr(m1.find(kMime) + kMime.size());
  EXPECT_EQ(m2.substr(0, m2.find(kMime)), m1.substr(0, m1.find(kMime))) << "same headers before";
  const std::string frontera = "--=_telvio_resultados\r\n";
  EXPECT_NE(m2.find("Content-Type: multipart/mixed; boundary=\"=_telvio_resultados\"\r\n"),
            std::string::npos);
  EXPECT_NE(m2.find(frontera + parteTexto + "\r\n" + frontera), std::string::npos);
  EXPECT_TRUE(m2.ends_with("--=_telvio_resultados--\r\n"));

  CorreoMime leido;
  std::string error;
  ASSERT_TRUE(leeCorreoMime(m2, leido, error)) << error;
  EXPECT_EQ(leido.asunto, solo.asunto);
  ASSERT_EQ(leido.partes.size(), 2u);
  EXPECT_EQ(leido.partes[0].tipo, "text/plain");
  EXPECT_EQ(leido.partes[0].datos, solo.cuerpo);
  EXPECT_EQ(leido.partes[1].tipo, "text/csv");
  EXPECT_EQ(leido.partes[1].nombre, "resultados-palabras1-Maria_Pena.csv");
  EXPECT_EQ(leido.partes[1].datos, csv);

  std::size_t inicio = 0;
  while (inicio < m2.size()) {
    const std::size_t fin = m2.find("\r\n", inicio);
    ASSERT_NE(fin, std::string::npos);
    EXPECT_LE(fin - inicio, 78u) << m2.substr(inicio, fin - inicio);
    inicio = fin + 2;
  }
}

TEST(ComponeMensaje, RefusesAttachmentsWithUnsafeNamesOrTypes) {
  for (const Adjunto& a : {Adjunto{"a b.csv", "text/csv", "x"}, Adjunto{"a\".csv", "text/csv", "x"},
                           Adjunto{"", "text/csv", "x"}, Adjunto{"a.csv", "text/csv\r\nBcc: x", "x"},
                           Adjunto{"a.csv", "text/csv; name=\"b\"", "x"}}) {
    SCOPED_TRACE(a.nombre + " / " + a.tipo);
    DatosMensaje d = datosMensaje();
    d.adjuntos.push_back(a);
    EXPECT_THROW(componeMensaje(d), std::invalid_argument);
  }
}

}  // namespace
}  // namespace telvio

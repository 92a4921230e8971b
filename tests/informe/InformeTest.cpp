// Reading results mails back and gathering them into the class report.
#include "Informe.h"

#include <gtest/gtest.h>

#include <functional>

#include "CorreoMime.h"
#include "CorreosPrueba.h"

namespace telvio {
namespace {

using prueba::correoResultados;
using prueba::ejercicioDe;

constexpr const char* kFecha = "Tue, 15 Dec 2026 10:31:05 +0100";

std::string sinCr(std::string s) {
  std::erase(s, '\r');
  return s;
}

std::string cambia(std::string s, const std::string& de, const std::string& a) {
  const auto p = s.find(de);
  if (p != std::string::npos) s.replace(p, de.size(), a);
  return s;
}

// A results mail of pupil Ana with one attachment, as a hand-edited or foreign
// attachment would come.
std::string correoConAdjunto(const std::string& asunto, const Adjunto& adjunto) {
  DatosMensaje d;
  d.remitente = "a@b.example";
  d.destinatarios = {"c@d.example"};
  d.asunto = asunto;
  d.cuerpo = "Ana, 1A  f.txt = Aciertos: 50% Fallos:50%\r\n";
  d.fecha = kFecha;
  d.idMensaje = "<a@b.example>";
  d.adjuntos = {adjunto};
  return componeMensaje(d);
}

// A mail another client wrote: ISO-8859-1 Q-encoded subject, base64 body in Latin-1.
std::string correoDeOtroCliente() {
  return "Date: 15 Dec 2026 11:00 +0000\r\n"
         "Subject: =?ISO-8859-1?Q?Ejercicios_de_morfemas_?= =?ISO-8859-1?Q?15/12/26?=\r\n"
         "Content-Type: text/plain; charset=ISO-8859-1\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         base64EnLineas("Mar\xED" "a, 6\xBA" "B  palabras1.txt = Aciertos: 38% Fallos:62%\r\n");
}

struct CasoCorreo {
  const char* nombre;
  std::function<std::string()> correo;
  TipoCorreo tipo;
  // For results: pupil, group, file, hit and failure percentages, rows.
  std::string alumno = {}, grupo = {}, fichero = {};
  int pa = 0, pf = 0;
  std::size_t filas = 0;
  std::string error = {};  // part of the reason of a Defectuoso one
};

class InterpretaTest : public ::testing::TestWithParam<CasoCorreo> {};

TEST_P(InterpretaTest, ReadsWhatTheMailSays) {
  const CasoCorreo& c = GetParam();
  const CorreoInterpretado r = interpretaCorreo(c.correo());
  ASSERT_EQ(r.tipo, c.tipo) << r.error;
  if (c.tipo == TipoCorreo::Defectuoso) {
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    return;
  }
  if (c.tipo != TipoCorreo::Resultados) return;
  EXPECT_TRUE(r.asunto.starts_with("Ejercicios de morfemas ")) << r.asunto;
  EXPECT_EQ(r.envio.alumno, c.alumno);
  EXPECT_EQ(r.envio.grupo, c.grupo);
  EXPECT_EQ(r.envio.fichero, c.fichero);
  EXPECT_EQ(r.envio.pa, c.pa);
  EXPECT_EQ(r.envio.pf, c.pf);
  EXPECT_EQ(r.envio.filas.size(), c.filas);
  EXPECT_EQ(r.envio.conDetalle, c.filas > 0);
}

const Ejercicio kMaria = ejercicioDe("Mar\xED" "a Pe\xF1" "a", "6\xBA B", 4, 3);  // 3 of 8 right

INSTANTIATE_TEST_SUITE_P(
    Casos, InterpretaTest,
    ::testing::Values(
        // 3 of 8 is 37.5: halves to even gives 38 and 62.
        CasoCorreo{"WithAttachment", [] { return correoResultados(kMaria, "palabras1.txt", kFecha, true, 90, 10); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "palabras1.txt", 38, 62, 8},
        CasoCorreo{"OlderMailWithoutAttachment",
                   [] { return correoResultados(kMaria, "palabras1.txt", kFecha, false, 77, 23); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "palabras1.txt", 77, 23, 0},
        CasoCorreo{"BareLineFeeds", [] { return sinCr(correoResultados(kMaria, "p.txt", kFecha)); },
                   TipoCorreo::Resultados, "María Peña", "6º B", "p.txt", 38, 62, 8},
        CasoCorreo{"NoGroupNoFile",
                   [] { return correoResultados(ejercicioDe("Ana", "", 0, 0), "", kFecha, false); },
                   TipoCorreo::Resultados, "Ana", "", "", 0, 0, 0},
        CasoCorreo{"AnotherClientsEncodings", correoDeOtroCliente, TipoCorreo::Resultados, "María", "6ºB",
                   "palabras1.txt", 38, 62, 0},
        CasoCorreo{"OtherSubject",
                   [] { return cambia(correoResultados(kMaria, "p.txt", kFecha), "Subject: Ejercicios", "Subject: Re: Ejercicios"); },
                   TipoCorreo::Otro},
        CasoCorreo{"NoHeaders", [] { return std::string("solo texto, sin cabeceras"); }, TipoCorreo::Defectuoso,
                   "", "", "", 0, 0, 0, "no tiene cabeceras"},
        CasoCorreo{"TextLineChanged",
                   [] { return cambia(correoResultados(kMaria, "p.txt", kFecha), "Aciertos: 0%", "Aciertos: 0"); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "línea de resultados"},
        CasoCorreo{"PercentOver100",
                   [] { return correoResultados(kMaria, "p.txt", kFecha, false, 101, 0); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "línea de resultados"},
        CasoCorreo{"MultipartWithoutBoundary",
                   [] { return cambia(correoResultados(kMaria, "p.txt", kFecha), " boundary=\"=_telvio_resultados\"", ""); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "varias partes"},
        // Found by the fuzzer: a boundary with a bare CR in it.
        CasoCorreo{"BoundaryWithCarriageReturn",
                   [] { return cambia(correoResultados(kMaria, "p.txt", kFecha), "boundary=\"=_telvio_resultados\"", "boundary=\"=_telvio\r_resultados\""); },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "no dice bien dónde empieza"},
        CasoCorreo{"AttachmentNotOurs",
                   [] {
                     return correoConAdjunto("Ejercicios de morfemas x", {"r.csv", "text/csv", "a;b\r\n1;2\r\n"});
                   },
                   TipoCorreo::Defectuoso, "", "", "", 0, 0, 0, "el adjunto r.csv no se puede leer: no empieza por la fila de títulos"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Attachments broken in the ways a hand-edited or cut file would be.
TEST(InterpretaCorreo, BrokenAttachmentIsReportedWithItsSubjectAndRow) {
  const std::string cabecera =
      "Alumno;Grupo;Fichero;Fecha;Palabra;Categoría;Respuesta esperada;Respuesta del alumno;Acierto\r\n";
  const std::pair<std::string, std::string> casos[] = {
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;RAÍZ;cas;cas;sí\r\n", "la fila 2 tiene una categoría desconocida (RAÍZ)"},
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;LEXEMA;cas;cas;quizá\r\n", "la fila 2 no dice «sí» ni «no»"},
      {cabecera + "Ana;1A;f.txt;2026-12-15 10:31:05;casa;LEXEMA;cas\r\n", "la fila 2 no tiene 9 columnas"},
      {cabecera + "Ana;1A;f.txt;2026;\"casa;LEXEMA;cas;cas;sí\r\n", "comillas"},
  };
  for (const auto& [csv, motivo] : casos) {
    SCOPED_TRACE(motivo);
    Informe informe;
    informe.anade(correoConAdjunto("Ejercicios de morfemas 15/12/26",
                                   {"resultados-f-Ana.csv", "text/csv; charset=UTF-8", std::string(kBom) + csv}));
    ASSERT_EQ(informe.defectuosos().size(), 1u);
    EXPECT_EQ(informe.defectuosos()[0].asunto, "Ejercicios de morfemas 15/12/26");
    EXPECT_NE(informe.defectuosos()[0].motivo.find(motivo), std::string::npos) << informe.defectuosos()[0].motivo;
    EXPECT_TRUE(informe.ficheros().empty()) << "nothing of a bad mail counts";
  }
}

TEST(LeeFechaCorreo, ReadsTheFormsMailProgramsWrite) {
  const std::tuple<const char*, long long, int> casos[] = {
      {"Tue, 15 Dec 2026 10:31:05 +0100", 1797327065LL, 60},
      {"15 Dec 2026 09:31:05 +0000", 1797327065LL, 0},
      {"Tue, 15 dec 26 04:31 -0500", 1797327060LL, -300},
      {"Sat, 29 Feb 2020 23:59:59 +0000", 1583020799LL, 0},
  };
  for (const auto& [texto, segundos, desfase] : casos) {
    SCOPED_TRACE(texto);
    long long s = 0;
    int d = 99;
    ASSERT_TRUE(leeFechaCorreo(texto, s, &d));
    EXPECT_EQ(s, segundos);
    EXPECT_EQ(d, desfase);
  }
  long long s;
  for (const char* malo : {"", "ayer", "15 Foo 2026 10:00 +0000", "32 Dec 2026 10:00"}) {
    EXPECT_FALSE(leeFechaCorreo(malo, s)) << malo;
  }
}

// Same pupil, group and file twice: the latest by its Date counts, whatever
// the order the mails are read in, and the table says how many came.
TEST(Informe, LatestMailOfEachPupilCountsAndSendsAreCounted) {
  const Ejercicio primero = ejercicioDe("Luis", "1A", 4, 2);
  const Ejercicio segundo = ejercicioDe("Luis", "1A", 4, 7);
  const std::string temprano = correoResultados(primero, "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100");
  const std::string tarde = correoResultados(segundo, "f.txt", "Tue, 15 Dec 2026 08:30:00 +0000");
  for (bool alReves : {false, true}) {
    SCOPED_TRACE(alReves ? "latest read first" : "latest read last");
    Informe informe;
    informe.anade(alReves ? tarde : temprano);
    informe.anade(alReves ? temprano : tarde);
    informe.anade(correoResultados(ejercicioDe("Luis", "1B", 4, 8), "f.txt", kFecha));  // another group
    const InformeFichero f = informe.calcula("f.txt");
    ASSERT_EQ(f.alumnos.size(), 2u);
    EXPECT_EQ(f.alumnos[0].grupo, "1A");
    EXPECT_EQ(f.alumnos[0].envios, 2);
    EXPECT_EQ(f.alumnos[0].pa, 88) << "7 of 8 is 87.5, halves to even";
    EXPECT_EQ(f.alumnos[0].pf, 12);
    EXPECT_EQ(f.alumnos[1].envios, 1);
  }
}

TEST(Informe, ClassFiguresPerCategoryWordAndPupil) {
  Informe informe;
  // Ana gets the first 5 answers right: words 1, 2 whole and word 3's LEXEMA.
  informe.anade(correoResultados(ejercicioDe("Ana", "1A", 4, 5), "f.txt", kFecha));
  // Álvaro gets the first 1 right.
  informe.anade(correoResultados(ejercicioDe("\xC1lvaro", "1A", 4, 1), "f.txt", kFecha));
  // Zoe's older program sent no attachment.
  informe.anade(correoResultados(ejercicioDe("Zoe", "1A", 4, 0), "f.txt", kFecha, false, 75, 25));
  informe.anade(correoResultados(ejercicioDe("Eva", "2B", 2, 4), "otro.txt", kFecha));
  informe.anade("Subject: Reunión de claustro\r\n\r\nNada que ver.\r\n");

  EXPECT_EQ(informe.leidos(), 5);
  EXPECT_EQ(informe.deResultados(), 4);
  EXPECT_EQ(informe.otros(), 1);
  EXPECT_EQ(informe.ficheros(), (std::vector<std::string>{"f.txt", "otro.txt"}));

  const InformeFichero f = informe.calcula("f.txt");
  ASSERT_EQ(f.alumnos.size(), 3u);
  // Accents do not send Álvaro after Zoe.
  EXPECT_EQ(f.alumnos[0].alumno, "Álvaro");
  EXPECT_EQ(f.alumnos[1].alumno, "Ana");
  EXPECT_EQ(f.alumnos[2].alumno, "Zoe");
  EXPECT_EQ(f.alumnos[0].pa, 12) << "1 of 8 is 12.5, halves to even";
  EXPECT_EQ(f.alumnos[1].pa, 62) << "5 of 8 is 62.5, halves to even";
  EXPECT_EQ(f.alumnos[1].pf, 38);
  EXPECT_EQ(f.alumnos[2].pa, 75);
  EXPECT_EQ(f.alumnos[1].fecha, "15/12/2026 10:31");
  EXPECT_EQ(f.alumnos[2].fecha, "15/12/2026 10:31") << "from the Date header, in its own zone";
  // Ana: LEXEMA 3 of 4, SUFIJO 2 of 4 -> SUFIJO; Álvaro: LEXEMA 1 of 4, SUFIJO 0 of 4.
  EXPECT_EQ(f.alumnos[1].categoriaDebil, "SUFIJO");
  EXPECT_EQ(f.alumnos[1].pctCategoriaDebil, 50);
  EXPECT_EQ(f.alumnos[0].categoriaDebil, "SUFIJO");
  EXPECT_EQ(f.alumnos[2].categoriaDebil, "—");
  EXPECT_EQ(f.sinDetalle, 1);

  ASSERT_EQ(f.categorias.size(), 2u);
  EXPECT_EQ(f.categorias[0].nombre, "LEXEMA");
  EXPECT_EQ(f.categorias[0].aciertos, 4);
  EXPECT_EQ(f.categorias[0].total, 8);
  EXPECT_EQ(f.categorias[0].porcentaje, 50);
  EXPECT_EQ(f.categorias[1].nombre, "SUFIJO");
  EXPECT_EQ(f.categorias[1].porcentaje, 25);

  // palabra4: 0 of 4, palabra3: 1 of 4, palabra2: 2 of 4, palabra1: 3 of 4.
  ASSERT_EQ(f.palabras.size(), 4u);
  EXPECT_EQ(f.palabras[0].nombre, "palabra4");
  EXPECT_EQ(f.palabras[1].nombre, "palabra3");
  EXPECT_EQ(f.palabras[1].porcentaje, 25);
  EXPECT_EQ(f.palabras[3].nombre, "palabra1");
  EXPECT_EQ(f.palabras[3].porcentaje, 75);

  const InformeFichero otro = informe.calcula("otro.txt");
  ASSERT_EQ(otro.alumnos.size(), 1u);
  EXPECT_EQ(otro.alumnos[0].categoriaDebil, "ninguna");
}

TEST(Informe, PageIsSelfContainedSpanishAndEscaped) {
  Informe informe;
  informe.anade(correoResultados(ejercicioDe("<b>Ana</b> & \"Eva\"", "1A", 2, 3), "f.txt", kFecha));
  const InformeFichero f = informe.calcula("f.txt");
  const std::string html = paginaInforme(f);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"es\">"));
  EXPECT_NE(html.find("&lt;b&gt;Ana&lt;/b&gt; &amp; &quot;Eva&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<b>Ana"), std::string::npos);
  for (const char* prohibido : {"<script", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(html.find(prohibido), std::string::npos) << prohibido;
  }
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("Aciertos de la clase por categoría"), std::string::npos);
  EXPECT_NE(html.find("50 % (1 de 2)"), std::string::npos) << "the word bar's figure";

  EXPECT_EQ(tablaInforme(f),
            "\xEF\xBB\xBF" "Alumno;Grupo;Aciertos %;Fallos %;Fecha;Envíos;Categoría más débil\r\n"
            "\"<b>Ana</b> & \"\"Eva\"\"\";1A;75;25;15/12/2026 10:31;1;SUFIJO\r\n");
}

// How many mails were read, in singular where a count is one: on the index
// page and in the command line's summary alike.
TEST(Informe, ReadingSummarySaysOneInTheSingular) {
  struct Caso {
    int resultados, otros, rotos;
    const char* resumen;
  };
  const Caso casos[] = {
      {1, 0, 0, "1 correo leído: 1 de resultados, 0 de otros asuntos (no se usan) y 0 que no se pudieron leer."},
      {0, 1, 1, "2 correos leídos: 0 de resultados, 1 de otro asunto (no se usa) y 1 que no se pudo leer."},
      {2, 3, 2, "7 correos leídos: 2 de resultados, 3 de otros asuntos (no se usan) y 2 que no se pudieron leer."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.resumen);
    Informe informe;
    for (int i = 0; i < caso.resultados; ++i)
      informe.anade(correoResultados(ejercicioDe("Ana" + std::to_string(i), "1A", 2, 3), "f.txt", kFecha));
    informe.cuentaOtros(caso.otros);
    for (int i = 0; i < caso.rotos; ++i) informe.anade("Subject: Ejercicios de morfemas roto\r\n\r\nnada\r\n");
    EXPECT_EQ(resumenLectura(informe), caso.resumen);
    EXPECT_NE(indiceInforme(informe, {}).find(std::string("<p class=\"sub\">") + caso.resumen + "</p>"),
              std::string::npos);
  }
}

// The note under the tables says in plain words how a percentage is rounded.
TEST(Informe, RoundingIsExplainedInPlainWords) {
  Informe informe;
  informe.anade(correoResultados(ejercicioDe("Ana", "1A", 4, 5), "f.txt", kFecha));
  const std::string html = paginaInforme(informe.calcula("f.txt"));
  EXPECT_NE(html.find("se redondean al número entero más cercano; si quedan justo en medio, al número par "
                      "(12,5 % se queda en 12 % y 13,5 % sube a 14 %)"),
            std::string::npos);
  EXPECT_EQ(html.find("al par)"), std::string::npos);
  EXPECT_EQ(informe.calcula("f.txt").alumnos.at(0).pa, 62) << "5 of 8, 62.5 to the even 62 as the note says";
}

}  // namespace
}  // namespace telvio

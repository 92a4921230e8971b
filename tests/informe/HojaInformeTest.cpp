// informe.xlsx read back as a spreadsheet program reads it (openpyxl):
// numbers as numbers, percentages formatted, the title row frozen, every
// figure the same as the report's.
#include "HojaInforme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <functional>
#include <map>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "CorreosPrueba.h"
#include "EscribeInforme.h"

namespace telvio {
namespace {

using prueba::correoResultados;
using prueba::ejercicioDe;

// Each sheet: its frozen cell, and every row as [value, number format] pairs.
constexpr const char* kLector = R"PY(
import json, sys, openpyxl
libro = openpyxl.load_workbook(sys.argv[1], data_only=True)
print(json.dumps({h.title: {"congelada": h.freeze_panes,
                            "filas": [[[c.value, c.number_format] for c in fila] for fila in h.iter_rows()]}
                  for h in libro.worksheets}))
)PY";

QJsonObject leeHoja(const QString& ruta) {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", kLector, ruta});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST(HojaInforme, OpensWithNumbersPercentagesAndFrozenTitles) {
  Informe informe;
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 2), "f.txt", "Tue, 15 Dec 2026 10:00:00 +0100"));
  // A name a spreadsheet would take for a formula stays text.
  informe.anade(
      correoResultados(ejercicioDe("=1+1", "1B", 4, 1), "f.txt", "Tue, 15 Dec 2026 10:00:00 +0100"));
  const OpcionesInforme opciones{NotaElegida::Mejor, 50, OrdenAlumnos::Apellido};
  QTemporaryDir d;
  escribeInforme(informe, d.path().toStdString(), opciones);
  const InformeFichero f = informe.calcula("f.txt", opciones);
  const QJsonObject libro = leeHoja(d.filePath("f/informe.xlsx"));

  const QJsonObject clase = libro[kHojaClase].toObject();
  EXPECT_EQ(clase["congelada"].toString(), "A2");
  const QJsonArray filas = clase["filas"].toArray();
  ASSERT_EQ(filas.size(), static_cast<int>(f.alumnos.size()) + 1);
  EXPECT_EQ(filas[0].toArray()[0].toArray()[0].toString(), "Alumno");
  for (std::size_t i = 0; i < f.alumnos.size(); ++i) {
    const auto& a = f.alumnos[i];
    SCOPED_TRACE(a.alumno);
    const QJsonArray fila = filas[static_cast<int>(i) + 1].toArray();
    // A value, not a reference into the temporary array of the cell.
    auto celda = [&](int c) -> QJsonValue { return fila[c].toArray()[0]; };
    auto formato = [&](int c) { return fila[c].toArray()[1].toString(); };
    EXPECT_EQ(celda(0).toString().toStdString(), a.alumno);
    EXPECT_EQ(celda(1).toString().toStdString(), a.grupo);
    ASSERT_TRUE(celda(2).isDouble()) << "a number, not text";
    EXPECT_DOUBLE_EQ(celda(2).toDouble(), a.pa / 100.0);
    EXPECT_EQ(formato(2), "0%");
    EXPECT_DOUBLE_EQ(celda(3).toDouble(), a.pf / 100.0);
    EXPECT_EQ(celda(4).toString().toStdString(), a.fecha);
    EXPECT_EQ(celda(5).toInt(), a.envios);
    EXPECT_EQ(celda(7).toString().toStdString(), textoCategoriaDebil(a));
    ASSERT_FALSE(a.categoriasDebiles.empty());
    EXPECT_EQ(celda(8).toInt(), a.categoriasDebiles[0].aciertos);
    EXPECT_EQ(celda(9).toInt(), a.categoriasDebiles[0].total);
  }
  EXPECT_EQ(filas[1].toArray()[0].toArray()[0].toString(), "Ana Ruiz");
  EXPECT_DOUBLE_EQ(filas[1].toArray()[2].toArray()[0].toDouble(), 0.62) << "the best of 62 and 25";
  EXPECT_EQ(filas[1].toArray()[6].toArray()[0].toString(), "62 → 25");

  const QJsonObject palabras = libro[kHojaPalabras].toObject();
  EXPECT_EQ(palabras["congelada"].toString(), "A2");
  const QJsonArray pf = palabras["filas"].toArray();
  ASSERT_EQ(pf.size(), static_cast<int>(f.clase.preguntas.size()) + 1);
  for (std::size_t i = 0; i < f.clase.preguntas.size(); ++i) {
    const auto& p = f.clase.preguntas[i];
    const QJsonArray fila = pf[static_cast<int>(i) + 1].toArray();
    EXPECT_EQ(fila[0].toArray()[0].toInt(), p.puesto);
    EXPECT_EQ(fila[1].toArray()[0].toString().toStdString(), p.palabra);
    EXPECT_EQ(fila[2].toArray()[0].toString().toStdString(), p.categoria);
    EXPECT_DOUBLE_EQ(fila[4].toArray()[0].toDouble(), static_cast<double>(p.aciertos) / p.total);
    EXPECT_EQ(fila[4].toArray()[1].toString(), "0%");
    EXPECT_EQ(fila[5].toArray()[0].toInt(), p.aciertos);
    EXPECT_EQ(fila[6].toArray()[0].toInt(), p.total);
  }
  EXPECT_EQ(pf[1].toArray()[7].toArray()[0].toString(), "«mal» ×2") << "the hardest: palabra4, wrong twice";
}

// A pupil's exercise with, for each category given, `aciertos` right answers
// of `total` (words 1.. in order). Texts Windows-1252.
struct Cuenta {
  int categoria, aciertos, total;
};
Ejercicio ejercicioCon(const std::string& alumno, const std::string& grupo,
                       std::initializer_list<Cuenta> cuentas) {
  Ejercicio e;
  e.NombreAlumno = alumno;
  e.CursoAlumno = grupo;
  for (const Cuenta& c : cuentas) e.NumPalabras = std::max(e.NumPalabras, c.total);
  for (int w = 1; w <= e.NumPalabras; ++w) {
    e.Palabras[w] = "palabra" + std::to_string(w);
    e.Resuelta[w] = true;
  }
  for (const Cuenta& c : cuentas) {
    for (int w = 1; w <= c.total; ++w) {
      e.Soluciones[c.categoria][w] = "s" + std::to_string(w) + "k" + std::to_string(c.categoria);
      e.Respuestas[c.categoria][w] = w <= c.aciertos ? e.Soluciones[c.categoria][w] : "mal";
      e.Corregidas[c.categoria][w] =
          corrigeRespuesta(e.Soluciones[c.categoria][w], e.Respuestas[c.categoria][w]);
    }
  }
  return e;
}

std::string leeTexto(const QString& ruta) {
  QFile f(ruta);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
  return f.readAll().toStdString();
}

// A page's cells without the spans that keep a word or answer on one line.
std::string sinSpans(std::string html) {
  for (const std::string marca : {"<span class=\"w\">", "</span>"})
    for (std::size_t p; (p = html.find(marca)) != std::string::npos;) html.erase(p, marca.size());
  return html;
}

// The weakest category of each pupil, and each pupil's name and group, are
// the same in the page, the CSV and the workbook: every category named with
// its own figures, of equal rates the one with more answers, "ninguna" with
// no figures; the spelling typed most often.
TEST(EscribeInforme, WeakestCategoryNameAndGroupTheSameInPageCsvAndWorkbook) {
  enum { LEXEMA = 1, PREFIJO, INFIJO, SUFIJO, DESINENCIA };
  const std::string lucia =
                        "Luc\xED"
                        "a N\xFA\xF1"
                        "ez Prieto",
                    grupoA = "1\xBA ESO A";
  Informe informe;
  // Lucía: twice with capitals and accents, last without; her last send counts.
  informe.anade(correoResultados(ejercicioCon(lucia, grupoA, {{LEXEMA, 0, 1}}), "f.txt",
                                 "Mon, 14 Dec 2026 09:00:00 +0100"));
  informe.anade(correoResultados(ejercicioCon(lucia, grupoA, {{LEXEMA, 0, 1}}), "f.txt",
                                 "Mon, 14 Dec 2026 10:00:00 +0100"));
  informe.anade(correoResultados(
      ejercicioCon("lucia nu\xF1"
                   "ez prieto",
                   "1\xBA eso a",
                   {{LEXEMA, 1, 1}, {PREFIJO, 0, 2}, {INFIJO, 0, 1}, {SUFIJO, 0, 3}, {DESINENCIA, 0, 1}}),
      "f.txt", "Tue, 15 Dec 2026 11:00:00 +0100"));
  // Eva typed the group in small letters: one of three sends of the group.
  informe.anade(correoResultados(
      ejercicioCon("Eva Sanz", "1\xBA eso a", {{LEXEMA, 2, 2}, {INFIJO, 0, 1}, {DESINENCIA, 0, 1}}), "f.txt",
      "Tue, 15 Dec 2026 11:00:00 +0100"));
  informe.anade(correoResultados(ejercicioCon("Ivo Gil", "1\xBA ESO B", {{LEXEMA, 1, 2}, {SUFIJO, 2, 4}}),
                                 "f.txt", "Tue, 15 Dec 2026 11:00:00 +0100"));
  informe.anade(correoResultados(ejercicioCon("Olga Paz", "1\xBA ESO B", {{LEXEMA, 3, 3}, {SUFIJO, 5, 5}}),
                                 "f.txt", "Tue, 15 Dec 2026 11:00:00 +0100"));
  QTemporaryDir d;
  escribeInforme(informe, d.path().toStdString());

  struct Esperado {
    const char* alumno;
    const char* grupo;
    const char* debil;
    int aciertos, total;  // -1: no figures
  };
  const Esperado esperados[] = {
      {"Lucía Núñez Prieto", "1º ESO A", "SUFIJO 0 % (0 de 3)", 0, 3},
      {"Eva Sanz", "1º ESO A", "INFIJO 0 % (0 de 1), DESINENCIA 0 % (0 de 1)", 0, 1},
      {"Ivo Gil", "1º ESO B", "SUFIJO 50 % (2 de 4)", 2, 4},
      {"Olga Paz", "1º ESO B", "ninguna", -1, -1},
  };
  const std::string html = sinSpans(leeTexto(d.filePath("f/informe.html")));
  const std::string csv = leeTexto(d.filePath("f/informe.csv"));
  const QJsonArray filas = leeHoja(d.filePath("f/informe.xlsx"))[kHojaClase].toObject()["filas"].toArray();
  ASSERT_EQ(filas.size(), 5);
  for (std::size_t i = 0; i < std::size(esperados); ++i) {
    const Esperado& e = esperados[i];
    SCOPED_TRACE(e.alumno);
    EXPECT_NE(html.find(std::string("<td>") + e.alumno + "</td>"), std::string::npos);
    EXPECT_NE(html.find(std::string("<td>") + e.debil + "</td>"), std::string::npos);
    EXPECT_NE(csv.find(std::string("\r\n") + e.alumno + ";" + e.grupo + ";"), std::string::npos) << csv;
    EXPECT_NE(csv.find(std::string(";") + e.debil + ";"), std::string::npos) << csv;
    const QJsonArray fila = filas[static_cast<int>(i) + 1].toArray();
    auto celda = [&](int c) -> QJsonValue { return fila[c].toArray()[0]; };
    EXPECT_EQ(celda(0).toString().toStdString(), e.alumno);
    EXPECT_EQ(celda(1).toString().toStdString(), e.grupo);
    EXPECT_EQ(celda(7).toString().toStdString(), e.debil);
    if (e.total < 0) {
      EXPECT_TRUE(celda(8).isNull() && celda(9).isNull()) << "no invented figures";
    } else {
      EXPECT_EQ(celda(8).toInt(-1), e.aciertos);
      EXPECT_EQ(celda(9).toInt(-1), e.total);
    }
  }
  EXPECT_NE(html.find("<h2>Grupo 1º ESO A</h2>"), std::string::npos);
  EXPECT_EQ(html.find("eso a"), std::string::npos);
  EXPECT_EQ(html.find("lucia"), std::string::npos);
  EXPECT_EQ(csv.find("eso a"), std::string::npos);
  // The rule is written where the teacher reads the figures.
  EXPECT_NE(html.find("La categoría más débil de un alumno es la de menor porcentaje de aciertos; si varias "
                      "empatan, la de más respuestas (0 de 3 dice más que 0 de 1)"),
            std::string::npos);
}

// With one word file the report opens on its page, which says what was read
// and links the index; with two, on the index that links both.
TEST(EscribeInforme, OneWordFileOpensOnItsPage) {
  Informe informe;
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  informe.anade("Subject: Ejercicios de morfemas roto\r\n\r\nnada\r\n");
  QTemporaryDir d;
  EXPECT_EQ(escribeInforme(informe, d.path().toStdString()), d.filePath("f/informe.html").toStdString());
  const std::string html = leeTexto(d.filePath("f/informe.html"));
  EXPECT_NE(html.find("<p class=\"sub\">" + resumenLectura(informe) +
                      " <a href=\"../index.html\">Todos los correos leídos</a></p>"),
            std::string::npos)
      << "the mail that could not be read is one click away";
  EXPECT_TRUE(QFile::exists(d.filePath("index.html")));

  informe.anade(
      correoResultados(ejercicioDe("Eva Sanz", "1A", 4, 3), "g.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  QTemporaryDir dos;
  EXPECT_EQ(escribeInforme(informe, dos.path().toStdString()), dos.filePath("index.html").toStdString());
  EXPECT_EQ(leeTexto(dos.filePath("f/informe.html")).find("index.html"), std::string::npos);
}

// The workbook's fingerprint follows every cell, however deep in the sheet.
TEST(HojaInforme, FingerprintFollowsEveryCell) {
  Informe informe;
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  informe.anade(
      correoResultados(ejercicioDe("Luis Gil", "1B", 4, 2), "f.txt", "Tue, 15 Dec 2026 10:00:00 +0100"));
  const InformeFichero f = informe.calcula("f.txt");
  ASSERT_FALSE(f.clase.preguntas.empty());
  ASSERT_GE(f.clase.preguntas.front().errores.size(), 1u);
  EXPECT_EQ(huellaHojaInforme(f), huellaHojaInforme(informe.calcula("f.txt")));
  const std::vector<std::pair<const char*, std::function<void(InformeFichero&)>>> cambios = {
      {"a name", [](InformeFichero& g) { g.alumnos[0].alumno += "a"; }},
      {"a percentage", [](InformeFichero& g) { g.alumnos[1].pa += 1; }},
      {"one send of the history",
       [](InformeFichero& g) {
         g.alumnos[0].intentos.push_back({"", 10});
       }},
      {"the mark under the threshold",
       [](InformeFichero& g) { g.alumnos[1].bajoUmbral = !g.alumnos[1].bajoUmbral; }},
      {"the last wrong answer's text",
       [](InformeFichero& g) { g.clase.preguntas.front().errores.back().first += "s"; }},
      {"the last wrong answer's count",
       [](InformeFichero& g) { g.clase.preguntas.front().errores.back().second += 1; }},
      {"a text moved to the next cell",
       [](InformeFichero& g) {
         g.clase.preguntas[0].esperada = g.clase.preguntas[0].categoria + g.clase.preguntas[0].esperada;
         g.clase.preguntas[0].categoria.clear();
       }},
  };
  for (const auto& [que, cambia] : cambios) {
    InformeFichero g = f;
    cambia(g);
    EXPECT_NE(huellaHojaInforme(g), huellaHojaInforme(f)) << que;
  }
}

// A report written again with nothing new writes nothing; what changed, and
// a workbook someone else changed, are written anew.
TEST(EscribeInforme, WritesOnlyWhatChanged) {
  Informe informe;
  informe.anade(
      correoResultados(ejercicioDe("Ana Ruiz", "1A", 4, 5), "f.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  informe.anade(
      correoResultados(ejercicioDe("Eva Sanz", "1A", 4, 3), "g.txt", "Tue, 15 Dec 2026 09:00:00 +0100"));
  QTemporaryDir d, cache;
  const QStringList ficheros = {"index.html",     "f/informe.html", "f/informe.csv", "f/informe.xlsx",
                                "g/informe.html", "g/informe.csv",  "g/informe.xlsx"};
  // Each file is written beside and renamed over: a file written anew is a new file.
  auto nodos = [&] {
    std::map<QString, ino_t> r;
    for (const QString& f : ficheros) {
      struct stat s {};
      EXPECT_EQ(::stat(QFile::encodeName(d.filePath(f)).constData(), &s), 0) << f.toStdString();
      r[f] = s.st_ino;
    }
    return r;
  };
  auto escritos = [&](const std::map<QString, ino_t>& antes) {
    QStringList r;
    for (const auto& [f, nodo] : nodos())
      if (antes.at(f) != nodo) r << f;
    return r.join(' ').toStdString();
  };
  const std::string carpeta = d.path().toStdString(), carpetaCache = cache.path().toStdString();
  escribeInforme(informe, carpeta, {}, carpetaCache);
  auto antes = nodos();
  escribeInforme(informe, carpeta, {}, carpetaCache);
  EXPECT_EQ(escritos(antes), "");

  // A new send for f changes f's files and the index's figures, not g's.
  informe.anade(
      correoResultados(ejercicioDe("Luis Gil", "1B", 4, 1), "f.txt", "Tue, 15 Dec 2026 11:00:00 +0100"));
  antes = nodos();
  escribeInforme(informe, carpeta, {}, carpetaCache);
  EXPECT_EQ(escritos(antes), "f/informe.csv f/informe.html f/informe.xlsx index.html");
  const QJsonObject libro = leeHoja(d.filePath("f/informe.xlsx"));
  EXPECT_EQ(libro[kHojaClase].toObject()["filas"].toArray().size(), 3) << "the titles and two pupils";

  // A workbook changed by someone else since is written anew, and so is one gone.
  QFile cambiado(d.filePath("g/informe.xlsx"));
  ASSERT_TRUE(cambiado.open(QIODevice::WriteOnly | QIODevice::Truncate));
  cambiado.write("otra cosa");
  cambiado.close();
  ASSERT_TRUE(QFile::remove(d.filePath("f/informe.xlsx")));
  escribeInforme(informe, carpeta, {}, carpetaCache);
  EXPECT_EQ(leeHoja(d.filePath("g/informe.xlsx"))[kHojaClase].toObject()["filas"].toArray().size(), 2);
  EXPECT_TRUE(QFile::exists(d.filePath("f/informe.xlsx")));

  // Without a cache folder there is nowhere to keep fingerprints: every workbook is written.
  antes = nodos();
  escribeInforme(informe, carpeta);
  EXPECT_EQ(escritos(antes), "f/informe.xlsx g/informe.xlsx");
}

}  // namespace
}  // namespace telvio

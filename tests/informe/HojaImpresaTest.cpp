// informe.xlsx as a teacher prints it: LibreOffice turns the workbook into a
// PDF, and the PDF's pages and words show what the paper shows: every sheet
// landscape on A4, one page wide however many tall, the title row on every
// page, and every cell whole inside its own column.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "CorreosPrueba.h"
#include "HojaInforme.h"

namespace telvio {
namespace {

using prueba::correoResultados;

// Converts the workbook with LibreOffice and prints, as JSON, what each sheet
// holds as a spreadsheet shows it (a percentage as "62%") and every word of
// every PDF page with its box, in the order LibreOffice draws them: row by row,
// cell by cell. The first page goes to a PNG for a person to look at.
constexpr const char* kLector = R"PY(
import html, json, os, re, subprocess, sys, openpyxl
xlsx, carpeta, captura = sys.argv[1:4]
subprocess.run(["soffice", "-env:UserInstallation=file://" + carpeta + "/perfil", "--headless",
                "--convert-to", "pdf", "--outdir", carpeta, xlsx],
               check=True, capture_output=True, timeout=240)
pdf = os.path.join(carpeta, os.path.splitext(os.path.basename(xlsx))[0] + ".pdf")
subprocess.run(["pdftoppm", "-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", pdf, captura], check=True)

def texto(celda):
    v = celda.value
    if v is None:
        return ""
    if isinstance(v, str):
        return v
    if celda.number_format == "0%":
        return "%d%%" % int(v * 100 + 0.5)
    return str(int(v)) if float(v).is_integer() else str(v)

libro = openpyxl.load_workbook(xlsx)
hojas = [{"nombre": h.title, "filas": [[texto(c) for c in fila] for fila in h.iter_rows()]}
         for h in libro.worksheets]
salida = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True,
                        text=True).stdout
paginas = []
for m in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', salida, re.S):
    palabras = [[html.unescape(p.group(5)), float(p.group(1)), float(p.group(2)), float(p.group(3)),
                 float(p.group(4))]
                for p in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                     r'yMax="([\d.]+)">(.*?)</word>', m.group(3))]
    paginas.append({"ancho": float(m.group(1)), "alto": float(m.group(2)), "palabras": palabras})
print(json.dumps({"hojas": hojas, "paginas": paginas}))
)PY";

struct Palabra {
  QString texto;
  double x0, x1;
};
struct Linea {
  int pagina = 0;
  double y0 = 0, alto = 0;  // its top, and the height of its letters
  std::vector<Palabra> palabras;
  QString texto() const {
    QStringList t;
    for (const Palabra& p : palabras) t << p.texto;
    return t.join(' ');
  }
};

QStringList palabrasDe(const QString& s) { return s.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts); }

// A pupil's exercise on six words with a solution in the first five
// categories: the lexemes right (all of them, or the first `lexemas`), every
// prefix, infix, suffix and ending wrong, so that four categories tie as the
// weakest, each on as many answers.
Ejercicio ejercicioFlojo(const std::string& alumno, const std::string& grupo, int lexemas) {
  Ejercicio e;
  e.NombreAlumno = alumno;
  e.CursoAlumno = grupo;
  e.NumPalabras = 6;
  for (int w = 1; w <= e.NumPalabras; ++w) {
    e.Palabras[w] = "palabra" + std::to_string(w);
    e.Resuelta[w] = true;
    for (int k = 1; k <= 5; ++k) {
      e.Soluciones[k][w] = "s" + std::to_string(w) + "k" + std::to_string(k);
      e.Respuestas[k][w] = k == 1 && w <= lexemas ? e.Soluciones[k][w] : "mal";
      e.Corregidas[k][w] = corrigeRespuesta(e.Soluciones[k][w], e.Respuestas[k][w]);
    }
  }
  return e;
}

TEST(HojaImpresa, EverySheetPrintsOnePageWideWithTitlesOnEveryPageAndEveryCellInItsColumn) {
  if (QStandardPaths::findExecutable("soffice").isEmpty())
    GTEST_SKIP() << "LibreOffice's soffice is not installed (scripts/setup installs libreoffice-calc)";
  // A class of 64 with long names, two sends each: the weakest category names
  // four, "Envíos" (2) stands beside the history ("10 → 20").
  const char* nombres[] = {
      "Lucía", "María del Carmen", "José Antonio", "Inmaculada", "Francisco Javier", "Ana", "Pedro", "Rocío"};
  const char* apellidos[] = {"Núñez Prieto", "Fernández-Villaverde Olmedo", "Gil",   "Sánchez de la Fuente",
                             "Ruiz",         "Castellanos Barrionuevo",     "Pérez", "Martínez Iglesias"};
  Informe informe;
  int n = 0;
  for (const char* apellido : apellidos) {
    for (const char* nombre : nombres) {
      const std::string alumno = utf8ACp1252(std::string(nombre) + " " + apellido);
      const std::string grupo = utf8ACp1252(n % 2 ? "1º ESO B" : "1º ESO A");
      informe.anade(correoResultados(ejercicioFlojo(alumno, grupo, n % 4), "leccion.txt",
                                     "Tue, 15 Dec 2026 09:00:00 +0100"));
      informe.anade(correoResultados(ejercicioFlojo(alumno, grupo, 6), "leccion.txt",
                                     "Tue, 15 Dec 2026 10:00:00 +0100"));
      ++n;
    }
  }
  const InformeFichero f = informe.calcula("leccion.txt");
  ASSERT_EQ(f.alumnos.size(), 64u);

  QTemporaryDir d;
  const QString xlsx = d.filePath("informe.xlsx");
  {
    QFile archivo(xlsx);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    const std::string bytes = hojaInforme(f);
    archivo.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  const QString capturas = QString(TELVIO_CAPTURAS);
  QDir().mkpath(capturas);
  QProcess lector;
  lector.start("/usr/bin/python3", {"-c", kLector, xlsx, d.path(), capturas + "/informe-xlsx-clase"});
  ASSERT_TRUE(lector.waitForFinished(300000));
  ASSERT_EQ(lector.exitCode(), 0) << lector.readAllStandardError().toStdString();
  const QJsonObject leido = QJsonDocument::fromJson(lector.readAllStandardOutput()).object();
  const QJsonArray hojas = leido["hojas"].toArray(), paginas = leido["paginas"].toArray();
  ASSERT_EQ(hojas.size(), 2);

  // Which sheet each page prints: the one whose every title word it shows.
  // Each page's words go in lines, top to bottom, each line left to right;
  // the page number is not part of the sheet.
  std::vector<int> hojaDePagina;
  std::vector<std::vector<Linea>> lineasHoja(2);
  for (int p = 0; p < paginas.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const QJsonObject pagina = paginas[p].toObject();
    EXPECT_NEAR(pagina["ancho"].toDouble(), 841.9, 1.5) << "A4 landscape";
    EXPECT_NEAR(pagina["alto"].toDouble(), 595.3, 1.5) << "A4 landscape";
    std::multiset<QString> vistas;
    // Words whose tops are within a point of each other stand on one line.
    struct Suelta {
      double y0, alto;
      Palabra palabra;
    };
    std::vector<Suelta> sueltas;
    for (const QJsonValue& v : pagina["palabras"].toArray()) {
      const QJsonArray a = v.toArray();
      sueltas.push_back({a[2].toDouble(),
                         a[4].toDouble() - a[2].toDouble(),
                         {a[0].toString(), a[1].toDouble(), a[3].toDouble()}});
      vistas.insert(a[0].toString());
    }
    std::stable_sort(sueltas.begin(), sueltas.end(),
                     [](const Suelta& a, const Suelta& b) { return a.y0 < b.y0; });
    std::vector<Linea> lineas;
    for (const Suelta& w : sueltas) {
      if (lineas.empty() || w.y0 > lineas.back().y0 + 1.0) lineas.push_back({p, w.y0, w.alto, {}});
      lineas.back().palabras.push_back(w.palabra);
    }
    bool numerada = false;
    std::erase_if(lineas, [&](Linea& l) {
      std::sort(l.palabras.begin(), l.palabras.end(),
                [](const Palabra& a, const Palabra& b) { return a.x0 < b.x0; });
      const bool pie = l.texto() == QString("Página %1 de %2").arg(p + 1).arg(paginas.size());
      numerada = numerada || pie;
      return pie;
    });
    EXPECT_TRUE(numerada) << "the page's number at its foot";
    // A row too low for the lines of a cell that wraps would print them over
    // the next row: lines of print stand a line's height apart.
    for (std::size_t i = 1; i < lineas.size(); ++i)
      EXPECT_GE(lineas[i].y0 - lineas[i - 1].y0, 0.85 * lineas[i - 1].alto)
          << "«" << lineas[i - 1].texto().toStdString() << "» printed over «"
          << lineas[i].texto().toStdString() << "»";
    int hoja = -1;
    for (int h = 0; h < hojas.size() && hoja < 0; ++h) {
      bool todas = true;
      for (const QJsonValue& titulo : hojas[h].toObject()["filas"].toArray()[0].toArray())
        for (const QString& w : palabrasDe(titulo.toString())) todas = todas && vistas.count(w);
      if (todas) hoja = h;
    }
    ASSERT_GE(hoja, 0) << "a page without every title of one sheet: the sheet is more than a page wide "
                          "or its title row is not repeated";
    ASSERT_TRUE(hojaDePagina.empty() || hojaDePagina.back() <= hoja)
        << "the sheets print one after the other";
    hojaDePagina.push_back(hoja);
    auto& destino = lineasHoja[static_cast<std::size_t>(hoja)];
    destino.insert(destino.end(), lineas.begin(), lineas.end());
  }
  const auto paginasClase = std::count(hojaDePagina.begin(), hojaDePagina.end(), 0);
  EXPECT_GE(paginasClase, 2) << "a class this large runs over more than one page";
  // 64 pupils whose weakest categories, four of them with their figures,
  // wrap to two or three lines: four landscape pages, where a sheet printed a
  // column block at a time would take many more.
  EXPECT_LE(paginasClase, 4) << "one page wide, all the class on a few pages";
  EXPECT_GE(std::count(hojaDePagina.begin(), hojaDePagina.end(), 1), 1) << "the words' sheet printed";

  // Every row of every sheet, found in order: its first line holds the
  // beginning of every cell of the row, left to right, and nothing else; the
  // lines below it, on the same page, the rest of the cells that wrap, each
  // word under the beginning of its own cell. A cell cut short, a word cut in
  // two, or a figure run into the text beside it ("2" and "10 → 20" read as
  // "210 → 20") leaves a row that cannot be found so; and every cell's words
  // stand clear of the next cell's words.
  for (int h = 0; h < hojas.size(); ++h) {
    const QJsonObject hoja = hojas[h].toObject();
    SCOPED_TRACE(hoja["nombre"].toString().toStdString());
    const std::vector<Linea>& lineas = lineasHoja[static_cast<std::size_t>(h)];
    const QJsonArray filas = hoja["filas"].toArray();
    std::size_t siguiente = 0;
    std::vector<double> blancos;  // between the words of a cell
    std::vector<std::tuple<QString, QString, double>>
        vecinas;  // two cells side by side, and the room between
    for (int r = 1; r < filas.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      struct Celda {
        QString texto;
        QStringList palabras;
        qsizetype vistas = 0;
        double x0 = 1e9, x1 = -1e9;
        void anade(const Palabra& p) {
          ++vistas;
          x0 = std::min(x0, p.x0);
          x1 = std::max(x1, p.x1);
        }
      };
      std::vector<Celda> celdas;
      QStringList todas;
      for (const QJsonValue& v : filas[r].toArray())
        if (const QStringList w = palabrasDe(v.toString()); !w.isEmpty()) {
          celdas.push_back({v.toString(), w});
          todas << v.toString();
        }
      // The first line: the longest beginning of each cell in turn.
      std::vector<std::size_t> duenos;  // the cell of each of its words
      auto primera = [&](const Linea& l) {
        duenos.clear();
        std::size_t i = 0;
        for (std::size_t c = 0; c < celdas.size(); ++c) {
          celdas[c] = {celdas[c].texto, celdas[c].palabras};
          Celda& celda = celdas[c];
          while (i < l.palabras.size() && celda.vistas < celda.palabras.size() &&
                 l.palabras[i].texto == celda.palabras[celda.vistas]) {
            celda.anade(l.palabras[i++]);
            duenos.push_back(c);
          }
          if (celda.vistas == 0) return false;
        }
        return i == l.palabras.size();
      };
      while (siguiente < lineas.size() && !primera(lineas[siguiente])) ++siguiente;
      ASSERT_LT(siguiente, lineas.size())
          << "no line begins the row «" << todas.join(" | ").toStdString() << "»";
      const Linea& linea = lineas[siguiente];
      for (std::size_t i = 1; i < duenos.size(); ++i)
        if (duenos[i] == duenos[i - 1]) blancos.push_back(linea.palabras[i].x0 - linea.palabras[i - 1].x1);
      const int pagina = linea.pagina;
      std::vector<double> comienzos;
      for (const Celda& c : celdas) comienzos.push_back(c.x0);
      ++siguiente;
      auto faltan = [&] {
        return std::any_of(celdas.begin(), celdas.end(),
                           [](const Celda& c) { return c.vistas < c.palabras.size(); });
      };
      while (faltan()) {
        ASSERT_TRUE(siguiente < lineas.size() && lineas[siguiente].pagina == pagina)
            << "the row «" << todas.join(" | ").toStdString() << "» is not printed whole";
        for (const Palabra& p : lineas[siguiente].palabras) {
          std::size_t c = 0;
          while (c + 1 < celdas.size() && comienzos[c + 1] <= p.x0 + 0.5) ++c;
          Celda& celda = celdas[c];
          ASSERT_TRUE(celda.vistas < celda.palabras.size() && celda.palabras[celda.vistas] == p.texto)
              << "«" << p.texto.toStdString() << "» under «" << celda.texto.toStdString() << "»";
          celda.anade(p);
        }
        ++siguiente;
      }
      for (std::size_t c = 1; c < celdas.size(); ++c)
        vecinas.push_back({celdas[c - 1].texto, celdas[c].texto, celdas[c].x0 - celdas[c - 1].x1});
    }
    // Between two cells, at least the cells' inner margins; beside a figure,
    // more than the blank between two words, or "2" beside "10 → 20" reads as
    // "2 10 → 20".
    ASSERT_FALSE(blancos.empty());
    std::sort(blancos.begin(), blancos.end());
    const double blanco = blancos[blancos.size() / 2];
    static const QRegularExpression cifra("^\\d+%?$");
    for (const auto& [izquierda, derecha, hueco] : vecinas) {
      const bool conCifra = cifra.match(izquierda).hasMatch() || cifra.match(derecha).hasMatch();
      EXPECT_GE(hueco, conCifra ? 1.5 * blanco : 1.0)
          << "«" << izquierda.toStdString() << "» runs into «" << derecha.toStdString() << "»";
    }
  }
}

}  // namespace
}  // namespace telvio

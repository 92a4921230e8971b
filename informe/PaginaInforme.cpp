/*
 * Builds the report's HTML as strings: one page per word file and an index that links them. Both
 * kinds of page start with cabeceraPagina and close the document themselves. paginaInforme writes
 * a pupils' table for each group, then the class's figures, a note on how they are counted and the
 * script. bloqueCifras makes the charts and the table of wrong answers for a group or for the
 * class, with the wording taken from Quien. Helpers that return plain text, such as nombreVisible
 * and textoGrupo, leave escaping to the caller; those that return markup escape the names and
 * answers they insert.
 */
#include "PaginaInforme.h"

#include "PaginaRecursos.h"
#include "Texto.h"

namespace telvio {

namespace {

// Each limit belongs to the better colour: 75 is green and 74 amber, 50 is still amber and 49 red.
std::string colorTasa(int porcentaje) {
  if (porcentaje >= 75) return "#2e7d32";
  if (porcentaje >= 50) return "#f9a825";
  return "#c62828";
}

// Horizontal bars, one per rate, with the name on the left and the figure on
// the right. HTML boxes rather than a drawing, so that names and figures of
// any length wrap or widen their column instead of being cut.
std::string barras(const std::vector<InformeFichero::Tasa>& tasas, const std::string& titulo) {
  // The title is not shown here, it only labels the chart for screen readers; the caller writes
  // the visible heading.
  std::string s = "<div class=\"grafico\" role=\"img\" aria-label=\"" + escapaHtml(titulo) + "\">\n";
  for (const auto& t : tasas) {
    // The rate serves twice, as the inner span's width in percent of its container and as the
    // figure in text, so the bar can be read without relying on its colour.
    s += "<div class=\"fila\"><span class=\"etq\">" + escapaHtml(t.nombre) +
         "</span><span class=\"barra\"><span style=\"width:" + std::to_string(t.porcentaje) +
         "%;background:" + colorTasa(t.porcentaje) + "\"></span></span><span class=\"cifra\">" +
         cifraTasa(t.porcentaje, t.aciertos, t.total) + "</span></div>\n";
  }
  return s + "</div>";
}

// Ends with the body element open, so whoever calls it must close body and html. The title is
// escaped, but the style sheet goes in as it is, since escaping would break its selectors and
// quotes.
std::string cabeceraPagina(const std::string& titulo) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escapaHtml(titulo) + "</title>\n<style>" + std::string(recursos::kEstilo) +
         "</style>\n</head>\n<body>\n";
}

// Mails may name no word file; the page still needs a title and the index a link text. The result
// is plain text, to be escaped where it is used.
std::string nombreVisible(const std::string& fichero) {
  return fichero.empty() ? "(sin fichero de palabras)" : fichero;
}

// "3 envíos: 100 → 12 → 38 %", the last five when there are more.
std::string historial(const InformeFichero::Alumno& a) {
  constexpr std::size_t kVisibles = 5;
  std::string s;
  // Compared before subtracting because the sizes are unsigned: with 3 attempts, 3 - 5 would wrap
  // to a huge index. With 7 attempts desde is 2, so an ellipsis stands for the first two and the
  // last five follow.
  const std::size_t desde = a.intentos.size() > kVisibles ? a.intentos.size() - kVisibles : 0;
  if (desde > 0) s += "… → ";
  for (std::size_t i = desde; i < a.intentos.size(); ++i) {
    if (i > desde) s += " → ";
    s += textoIntento(a.intentos[i]);
  }
  // One percent sign closes the whole series, so the single attempts carry none.
  return s + " %";
}

// With one attempt or none the cell is just the number. With more it folds: the summary line has
// the shortened history, and the list inside has every attempt with its date, including those
// historial leaves out.
std::string celdaEnvios(const InformeFichero::Alumno& a) {
  if (a.intentos.size() <= 1) {
    return "<td data-v=\"" + std::to_string(a.envios) + "\">" + std::to_string(a.envios) + "</td>";
  }
  // data-v carries the bare count, because the cell's text now begins with the count but goes on
  // with the history.
  std::string s = "<td data-v=\"" + std::to_string(a.envios) + "\"><details><summary>" +
                  std::to_string(a.envios) + ": " + historial(a) + "</summary><ol>";
  for (const auto& i : a.intentos)
    s += "<li>" + escapaHtml(i.fecha.empty() ? std::string("sin fecha") : i.fecha) + " · " +
         std::to_string(i.pa) + " %</li>";
  return s + "</ol></details></td>";
}

// A word of the lesson, an answer, a category with its figures: laid out on
// one line whatever the width ("-mente" is never "-" and "mente").
std::string entera(std::string_view texto) { return "<span class=\"w\">" + escapaHtml(texto) + "</span>"; }

// Without a weakest category the cell says so in the words of textoCategoriaDebil. Categories that
// tie are all named.
std::string celdaDebil(const InformeFichero::Alumno& a) {
  if (a.categoriasDebiles.empty()) return "<td>" + escapaHtml(textoCategoriaDebil(a)) + "</td>";
  std::string s = "<td>";
  for (std::size_t i = 0; i < a.categoriasDebiles.size(); ++i) {
    const auto& t = a.categoriasDebiles[i];
    // Each category and its figures form one unbroken piece, so a narrow column can only wrap
    // between categories, after a comma.
    s += (i ? ", " : "") + entera(t.nombre + " " + cifraTasa(t.porcentaje, t.aciertos, t.total));
  }
  return s + "</td>";
}

// Plain text: the group's name comes from the pupils, so callers escape the result before it
// enters the page.
std::string textoGrupo(const std::string& grupo) { return grupo.empty() ? "Sin grupo" : "Grupo " + grupo; }

std::string cifrasGrupo(const InformeFichero& f, const InformeFichero::Grupo& g) {
  // The group is the half-open range from desde to hasta in f.alumnos, so 12 to 13 is one pupil
  // and takes the singular. hasta must not be below desde, or the unsigned difference wraps.
  const std::size_t n = g.hasta - g.desde;
  return std::to_string(n) + (n == 1 ? " alumno" : " alumnos") + " · media " + std::to_string(g.media) +
         " % · mediana " + std::to_string(g.mediana) + " % · " + std::to_string(g.bajoUmbral) +
         " por debajo del " + std::to_string(f.opciones.umbral) + " %";
}

// The most frequent wrong answers, as HTML.
std::string htmlErrores(const InformeFichero::Pregunta& p) {
  constexpr std::size_t kVisibles = 3;
  std::string s;
  // Takes the first three as they come, so p.errores must already be ordered with the most
  // frequent first.
  for (std::size_t i = 0; i < p.errores.size() && i < kVisibles; ++i) {
    if (i) s += ", ";
    const auto& [respuesta, veces] = p.errores[i];
    // An empty answer gets words of its own, since a pair of empty quotation marks would be easy
    // to overlook.
    s += respuesta.empty() ? std::string("(en blanco)") : entera("«" + respuesta + "»");
    s += " ×" + std::to_string(veces);
  }
  // Counts the different answers left out, not how often they were given: 4 kinds of error end in
  // "y 1 más", 6 in "y 3 más distintas".
  if (p.errores.size() > kVisibles) {
    const std::size_t resto = p.errores.size() - kVisibles;
    s += " y " + std::to_string(resto) + (resto == 1 ? " más" : " más distintas");
  }
  // Nobody got the word wrong, or no wrong answer was recorded: a dash keeps the cell from looking
  // forgotten.
  return s.empty() ? "—" : s;
}

// Whose answers a block of figures counts, as its headings say it.
struct Quien {
  std::string de;     // "Aciertos de la clase por categoría"
  std::string falla;  // "Lo que la clase falla: …"
  std::string entre;  // "Palabras, de la más difícil a la más fácil…"
};

// The last text stays empty because the heading of the words' chart already reads as the whole
// class's without an addition.
Quien quienClase() { return {"de la clase", "Lo que la clase falla", ""}; }

// Pupils without a group need sentences of their own, as "del grupo" followed by nothing would not
// read. The texts are plain, and bloqueCifras escapes them.
Quien quienGrupo(const std::string& grupo) {
  if (grupo.empty())
    return {"de los alumnos sin grupo", "Lo que fallan los alumnos sin grupo",
            ", entre los alumnos sin grupo"};
  return {"del grupo " + grupo, "Lo que falla el grupo " + grupo, ", en el grupo " + grupo};
}

// The charts and the table of what was got wrong, for the class or a group.
std::string bloqueCifras(const InformeFichero::Cifras& c, const Quien& q, const char* h) {
  // h is a bare tag name such as "h2", placed in the markup unescaped, so it must be a literal of
  // the program and never text from a mail.
  const std::string abre = std::string("<") + h + ">", cierra = std::string("</") + h + ">\n";
  // Each of the three parts below checks its own list and falls back on this note, so a heading
  // never stands over an empty chart or table.
  const std::string sinRespuestas =
      "<p class=\"nota\">Ningún correo de este fichero trae las respuestas de cada palabra "
      "(los enviaron versiones anteriores de Telvio o un centro con <code>Detalle=no</code>).</p>\n";
  const std::string categorias = "Aciertos " + q.de + " por categoría";
  std::string s = abre + escapaHtml(categorias) + cierra;
  s += c.categorias.empty() ? sinRespuestas : barras(c.categorias, categorias) + "\n";

  s += abre + escapaHtml(q.falla) + ": cada palabra y categoría" + cierra;
  if (c.preguntas.empty()) {
    s += sinRespuestas;
  } else {
    s += "<div class=\"tabla\"><table class=\"preguntas ordenable\">\n<thead><tr><th aria-sort=\"ascending\">"
         "Puesto</th><th>Palabra</th><th>Categoría</th><th>Respuesta correcta</th><th>Aciertos</th>"
         "<th>Respuestas equivocadas más frecuentes</th></tr></thead>\n<tbody>\n";
    for (const auto& p : c.preguntas) {
      // data-v holds the plain number beside the formatted cell, so that 100 and 9 can be compared
      // as numbers and not as text.
      s += "<tr><td class=\"n\" data-v=\"" + std::to_string(p.puesto) + "\">" + std::to_string(p.puesto) +
           "</td><td>" + entera(p.palabra) + "</td><td>" + escapaHtml(p.categoria) + "</td><td>" +
           entera(p.esperada) + "</td><td class=\"n\" data-v=\"" + std::to_string(p.porcentaje) + "\">" +
           cifraTasa(p.porcentaje, p.aciertos, p.total) + "</td><td>" + htmlErrores(p) + "</td></tr>\n";
    }
    s += "</tbody>\n</table></div>\n<p class=\"nota\">De la más difícil a la más fácil; las que empatan "
         "comparten puesto.</p>\n";
  }
  s += abre + "Palabras, de la más difícil a la más fácil" + escapaHtml(q.entre) + cierra;
  s +=
      c.palabras.empty() ? sinRespuestas : barras(c.palabras, "Aciertos " + q.de + " en cada palabra") + "\n";
  return s;
}

}  // namespace

std::string paginaInforme(const InformeFichero& f, const std::string& lectura) {
  const std::string nombre = nombreVisible(f.fichero);
  const std::string umbral = std::to_string(f.opciones.umbral);
  // With more than one group, each group's section carries its own figures
  // (and the filter leaves only them); the class's come after the groups.
  const bool porGrupos = f.grupos.size() > 1;
  std::string s = cabeceraPagina("Informe de la clase: " + nombre);
  s += "<h1>Informe de la clase</h1>\n<p class=\"sub\">Fichero de palabras: <b>" + escapaHtml(nombre) +
       "</b> · " + std::to_string(f.alumnos.size()) + (f.alumnos.size() == 1 ? " alumno" : " alumnos");
  if (porGrupos) s += " en " + std::to_string(f.grupos.size()) + " grupos";
  s += "</p>\n";
  // The link climbs one folder, so a page written with lectura has to sit one level below
  // index.html.
  if (!lectura.empty())
    s += "<p class=\"sub\">" + escapaHtml(lectura) +
         " <a href=\"../index.html\">Todos los correos leídos</a></p>\n";
  s += "<p class=\"sub\">Nota de la tabla: <b>" + textoNota(f.opciones.nota) +
       "</b>. <span class=\"marca\">▼</span> marca a quien queda por debajo del " + umbral + " %.</p>\n";
  // Both elements start without content, and the filter line hidden, so a browser without scripts
  // shows no dead controls. data-orden passes on the order the rows are written in.
  s += std::string("<div id=\"controles\" data-orden=\"") +
       (f.opciones.orden == OrdenAlumnos::Apellido ? "apellido" : "nombre") +
       "\"></div>\n<p id=\"filtro\" hidden></p>\n";

  // Groups and their pupils are written in the order they arrive; nothing is sorted here.
  // data-grupo holds the normalized key and data-nombre the text to show.
  for (const auto& g : f.grupos) {
    s += "<section class=\"grupo\" data-grupo=\"" + escapaHtml(claveAlumno(g.nombre)) + "\" data-nombre=\"" +
         escapaHtml(textoGrupo(g.nombre)) + "\">\n<h2>" + escapaHtml(textoGrupo(g.nombre)) +
         "</h2>\n<p class=\"sub\">" + cifrasGrupo(f, g) + "</p>\n";
    s += "<div class=\"tabla\"><table class=\"alumnos ordenable\">\n<thead><tr><th aria-sort=\"ascending\">"
         "Alumno</th><th>Aciertos</th><th>Envíos (aciertos %)</th><th>Fecha</th><th>Categoría más débil</th>"
         "</tr></thead>\n<tbody>\n";
    // f.alumnos is one list for all groups, and each group takes its own stretch of it, so the
    // pupils of a group must lie together.
    for (std::size_t i = g.desde; i < g.hasta; ++i) {
      const auto& a = f.alumnos[i];
      // The row carries both name keys, by surname and by first name, so the order of names can
      // change without working them out again in the browser.
      s += std::string("<tr") + (a.bajoUmbral ? " class=\"bajo\"" : "") + " data-apellido=\"" +
           escapaHtml(claveApellido(a.alumno)) + "\" data-nombre=\"" + escapaHtml(claveAlumno(a.alumno)) +
           "\"><td>" + escapaHtml(a.alumno) + "</td><td class=\"n\" data-v=\"" + std::to_string(a.pa) +
           "\">" +
           (a.bajoUmbral ? "<span class=\"marca\" title=\"por debajo del " + umbral + " %\">▼</span> " : "") +
           std::to_string(a.pa) + " %</td>" + celdaEnvios(a) + "<td>" + escapaHtml(a.fecha) + "</td>" +
           celdaDebil(a) + "</tr>\n";
    }
    s += "</tbody>\n</table></div>\n";
    // A single group has the same pupils as the class, so its figures are left to the class
    // section instead of appearing twice.
    if (porGrupos) s += bloqueCifras(g.cifras, quienGrupo(g.nombre), "h3");
    s += "</section>\n";
  }

  s += "<section class=\"clase\">\n";
  if (porGrupos) {
    s += "<h2>Toda la clase</h2>\n<p class=\"sub\">Los " + std::to_string(f.grupos.size()) +
         " grupos juntos.</p>\n" + bloqueCifras(f.clase, quienClase(), "h3");
  } else {
    // Without groups to tell apart there is no "Toda la clase" title, so these headings move up a
    // level from h3 to h2.
    s += bloqueCifras(f.clase, quienClase(), "h2");
  }
  s += "</section>\n";

  // The paragraph is left without its full stop, because the count of mails without answers may
  // still continue the sentence; the stop is written with the script.
  s += "<p class=\"nota\">La tabla cuenta " + textoNota(f.opciones.nota) +
       (f.opciones.nota == NotaElegida::Media ? " (las respuestas, las del último)" : "") +
       "; los nombres escritos de otra manera (mayúsculas, acentos, blancos) son el mismo alumno, "
       "con el nombre y el grupo escritos más veces (si empatan, el escrito con mayúsculas y acentos "
       "y, después, el más reciente), y un correo leído dos veces cuenta una. La categoría más débil "
       "de un alumno es la de menor porcentaje de aciertos; si varias empatan, la de más respuestas "
       "(0 de 3 dice más que 0 de 1), y si también en eso empatan, se nombran todas, cada una con sus "
       "cifras. Los porcentajes se "
       "calculan con las respuestas adjuntas al correo y se redondean al número entero más cercano; "
       "si quedan justo en medio, al número par (12,5 % se queda en 12 % y 13,5 % sube a 14 %)";
  if (f.sinDetalle > 0) {
    s += "; " + std::to_string(f.sinDetalle) + (f.sinDetalle == 1 ? " correo no trae" : " correos no traen") +
         " las respuestas y cuenta con los porcentajes de su línea de resultados";
  }
  // Sorting by a column (a click on its title, shown by an arrow and in
  // "Ordenar por:"), a group filter that leaves only that group's figures,
  // and the order of names. Without scripts the page is the same, in the
  // order it was written, each group with its own figures.
  s += ".</p>\n<script>\n" + std::string(recursos::kGuion) + "</script>\n</body>\n</html>\n";
  return s;
}

// Lists the links in the order of enlaces, with each path used as given, so it must be relative to
// where the index is saved. A report with no results still gives a complete page that says so.
std::string indiceInforme(const Informe& informe,
                          const std::vector<std::pair<std::string, std::string>>& enlaces) {
  std::string s = cabeceraPagina("Informe de la clase");
  s += "<h1>Informe de la clase</h1>\n<p class=\"sub\">" + escapaHtml(resumenLectura(informe)) + "</p>\n";
  s += "<h2>Ficheros de palabras</h2>\n";
  if (enlaces.empty()) s += "<p>No hay ningún correo de resultados.</p>\n";
  s += "<ul>\n";
  for (const auto& [fichero, ruta] : enlaces)
    s += "<li><a href=\"" + escapaHtml(ruta) + "\">" + escapaHtml(nombreVisible(fichero)) + "</a></li>\n";
  s += "</ul>\n";
  if (!informe.defectuosos().empty()) {
    s += "<h2>Correos que no se pudieron leer</h2>\n<div class=\"tabla\"><table>\n<thead><tr><th>Dónde "
         "está</th><th>De</th><th>Fecha</th><th>Asunto</th><th>Motivo</th></tr></thead>\n<tbody>\n";
    for (const auto& d : informe.defectuosos())
      s += "<tr><td>" + escapaHtml(d.origen.empty() ? std::string("—") : d.origen) + "</td><td>" +
           escapaHtml(d.remitente.empty() ? std::string("—") : d.remitente) + "</td><td>" +
           escapaHtml(d.fecha.empty() ? std::string("sin fecha") : d.fecha) + "</td><td>" +
           escapaHtml(d.asunto) + "</td><td>" + escapaHtml(d.motivo) + "</td></tr>\n";
    s += "</tbody>\n</table></div>\n";
  }
  return s + "</body>\n</html>\n";
}

}  // namespace telvio

// The report page as a teacher sees it: opened in headless Chromium at a
// phone's width and a desktop's, every text must lie inside its chart and
// inside the page, and no table may be wider than the page. A screenshot of
// each width is left in the build folder (capturas/).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <tuple>
#include <vector>

#include "CorreosPrueba.h"
#include "Informe.h"
#include "PaginaInforme.h"
#include "Texto.h"

namespace telvio {
namespace {

// The longest of everything: names with and without blanks, figures of five
// digits, a history of thirty sends, many wrong answers.
InformeFichero informeExtremo() {
  // Filled by hand, not by Informe::calcula, so the figures are picked for the room they take on
  // the page and need not agree with one another: the second group's pupils stand at 0, yet its
  // mean below is 100.
  InformeFichero f;
  f.fichero = "palabras-de-la-unidad-7-morfologia-derivativa-y-flexiva.txt";
  // The first name can wrap at its blanks and at its hyphen. The second offers no place to break
  // and is one of kBuscadas, so its column has to grow or scroll instead of cutting it. The two
  // short ones put ordinary rows beside the long ones.
  const std::string nombres[] = {
      "Maximiliano Bartolomé de la Santísima Trinidad Fernández-Villaverde",
      "Anaclaraisabelmariajosefinadelosdoloresgutierrezdelamoral",
      "Luis",
      "Zoe Abad",
  };
  // The first group takes the long name and pupils at 100, the second the short name and pupils at
  // 0, so both ends of the scale are laid out, and with them the mark for pupils under 50.
  for (int g = 0; g < 2; ++g) {
    InformeFichero::Grupo grupo;
    grupo.nombre = g == 0 ? "6º B (tarde, refuerzo de lengua castellana y literatura)" : "1A";
    // desde and hasta delimit the group's pupils inside the one list f.alumnos, hasta being one
    // past the last. Read before and after the four are appended, they give 0 to 4 for the first
    // group and 4 to 8 for the second, so nothing else may be appended in between.
    grupo.desde = f.alumnos.size();
    for (const std::string& n : nombres) {
      InformeFichero::Alumno a;
      a.alumno = n;
      a.grupo = grupo.nombre;
      a.fecha = "15/12/2026 10:31";
      a.pa = g == 0 ? 100 : 0;
      a.pf = 100 - a.pa;
      a.envios = 30;
      // The remainder by 101 keeps each mark between 0 and 100 while making the history jump up
      // and down: 0, 37, 74, 10, 47 and so on. The minute is i % 10 because the text before it
      // already ends in a 0 and leaves room for one digit.
      for (int i = 0; i < 30; ++i)
        a.intentos.push_back({"14/12/2026 09:0" + std::to_string(i % 10), (i * 37) % 101});
      a.conRespuestas = true;
      // kNombresCategoria holds its names in Windows-1252, while the rest of this report is UTF-8.
      // Without the conversion an accented letter would reach the page as a broken byte and would
      // be measured as something else.
      for (int k = 0; k < 5; ++k)
        a.categoriasDebiles.push_back({cp1252AUtf8(kNombresCategoria[k]), 12345, 99999, 12});
      a.bajoUmbral = a.pa < 50;
      f.alumnos.push_back(a);
    }
    grupo.hasta = f.alumnos.size();
    grupo.media = 100;
    grupo.mediana = 100;
    grupo.bajoUmbral = g;
    f.grupos.push_back(grupo);
  }
  // Five digits on both sides of "de" and a percentage of three: the widest label that a chart's
  // row gets here.
  for (int k = 0; k < kNumCategorias; ++k)
    f.clase.categorias.push_back({cp1252AUtf8(kNombresCategoria[k]), 99999, 99999, 100});
  // Longer than the program's own category names and with a figure of 0, so the chart is tried
  // with a label that needs much room beside a bar of no length.
  f.clase.categorias.push_back({"UNA CATEGORÍA CON UN NOMBRE MUCHO MÁS LARGO QUE LOS DE SIEMPRE", 0, 1, 0});
  f.clase.palabras.push_back(
      {"electroencefalografistasconunapalabrasinblancosdemasiadolarga", 12345, 99999, 12});
  f.clase.palabras.push_back({"panes", 1, 1, 100});
  // One Pregunta is reused for all the questions that follow, and push_back stores a copy each
  // time. What is not assigned again carries over: the later words keep 12345 of 99999, 12 % and
  // place 1, so a new field that should differ has to be set before each push_back.
  InformeFichero::Pregunta p;
  p.palabra = "desafortunadamentedesafortunadamentedesafortunadamente";
  p.categoria = "DESINENCIA";
  p.esperada = "-mentemuylargaysinningúnblancoporenmedio";
  p.aciertos = 12345;
  p.total = 99999;
  p.porcentaje = 12;
  p.puesto = 1;
  // Six answers with counts from 9999 down to 9994, already in falling order. The test looks for
  // the first of them, so it has to stay among those that the page shows.
  for (int i = 0; i < 6; ++i)
    p.errores.push_back({"respuestaequivocadamuylarga" + std::to_string(i), 9999 - i});
  f.clase.preguntas.push_back(p);
  p.palabra = "panes";
  p.categoria = "NÚMERO";
  p.esperada = "s";
  // The empty text stands for an answer left blank, which the page has to lay out as well; "nes"
  // is looked for on the page inside its quotation marks.
  p.errores = {{"", 9}, {"nes", 2}};
  f.clase.preguntas.push_back(p);
  // Words a report must never show cut ("panadera s", "reutilizabl e", "de/sh/ací/an").
  for (const auto& [palabra, categoria, esperada] :
       {std::tuple<const char*, const char*, const char*>{"panaderas", "DESINENCIA", "-s"},
        {"reutilizables", "SUFIJO", "-able"},
        {"deshacían", "DESINENCIA", "-ían"}}) {
    // Only the word, its category, the expected answer and the wrong ones change in this loop. The
    // three words themselves are in kBuscadas, so the test fails if one of them is split or is not
    // on the page at all.
    p.palabra = palabra;
    p.categoria = categoria;
    p.esperada = esperada;
    p.errores = {{"-as", 3}, {"-eras", 2}, {"des-", 1}};
    f.clase.preguntas.push_back(p);
  }
  // Done last, because the class's figures have to be complete before the groups take them. It
  // gives each group the same heavy tables and two charts of its own, which with the class's two
  // makes the six that the test counts.
  for (auto& g : f.grupos) g.cifras = f.clase;
  return f;
}

// A frame of the given width holding the page; when it has loaded, every text
// node of the page is measured and the failures are written into the frame's
// parent, where --dump-dom shows them. A text must lie inside the page, or
// inside the box that scrolls it sideways (a table's, a chart's), which must
// itself fit the page; and no word may be laid out on two lines (titles may
// be hyphenated; a compound breaks at its own hyphen). `buscadas`: words and
// answers that must be among those measured.
QString marco(int ancho, const QStringList& buscadas) {
  // Boxes are compared with half a pixel of tolerance, and a scrolling box counts with its whole
  // scrolled content. Text in a closed details is skipped, as it has no layout. For each word, the
  // tops of its rectangles are rounded to steps of four pixels, and more than one step means a
  // split. "Fernández-Villaverde" is tried as "Fernández-" and "Villaverde". Words found are noted
  // in vistas, against which buscadas is checked. The raw string ends at the first closing
  // parenthesis followed by a double quote, so the script must not contain that pair. The word
  // list goes in last, so a percent sign in it is not replaced.
  return QString(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}
iframe{border:0;display:block;width:%1px;height:4000px}</style></head><body>
<iframe id="f" src="informe.html"></iframe><script>
var buscadas=%2;
document.getElementById('f').addEventListener('load',function(){
var fr=this,d=fr.contentDocument,W=d.documentElement.clientWidth,fallos=[],textos=0,palabras=0,vistas={};
function r2(r){return [Math.round(r.left),Math.round(r.top),Math.round(r.right),Math.round(r.bottom)].join(',');}
function dentro(q,r){return q.left>=r.left-0.5&&q.right<=r.right+0.5&&q.top>=r.top-0.5&&q.bottom<=r.bottom+0.5;}
var pagina={left:0,right:W,top:-1e9,bottom:1e9};
function area(e){var r=e.getBoundingClientRect();return {left:r.left-e.scrollLeft,right:r.left-e.scrollLeft+e.scrollWidth,
  top:r.top-e.scrollTop,bottom:r.top-e.scrollTop+Math.max(e.scrollHeight,r.height)};}
[].slice.call(d.querySelectorAll('.tabla,.grafico')).forEach(function(e){var q=e.getBoundingClientRect();
  if(q.left<-0.5||q.right>W+0.5)fallos.push('caja '+e.className+' '+r2(q)+' más ancha que la página ('+W+')');});
var w=d.createTreeWalker(d.body,NodeFilter.SHOW_TEXT),n;
while((n=w.nextNode())){
  if(!n.textContent.trim()||n.parentElement.closest('script,style,details:not([open]) > :not(summary)'))continue;
  var g=n.parentElement.closest('.grafico,.tabla'),caja=g?area(g):pagina;
  var rg=d.createRange();rg.selectNodeContents(n);
  [].slice.call(rg.getClientRects()).forEach(function(q){
    if(q.width===0)return;textos++;
    if(!dentro(q,caja))fallos.push((g?g.className:'página')+': «'+n.textContent.trim().slice(0,40)+'» '+r2(q)+' fuera de '+r2(caja));});
  if(n.parentElement.closest('th'))continue;
  var t=n.textContent,re=/[^\s\u00a0]+/g,m;
  while((m=re.exec(t))){
    // A compound ("Fernández-Villaverde") may break at its hyphen: each part is a word.
    var partes=m[0].split(/(?<=[^\s-]-)(?=[^\s-])/),desde=m.index;
    partes.forEach(function(p){var r=d.createRange();r.setStart(n,desde);r.setEnd(n,desde+p.length);desde+=p.length;
      var lineas={};[].slice.call(r.getClientRects()).forEach(function(q){if(q.width>0)lineas[Math.round(q.top/4)]=1;});
      var k=Object.keys(lineas).length;if(!k)return;palabras++;vistas[p]=1;
      if(k>1)fallos.push('palabra partida en '+k+' líneas: «'+p+'»');});
  }
}
buscadas.forEach(function(b){if(!vistas[b])fallos.push('no se ha medido «'+b+'»');});
if(d.documentElement.scrollWidth>W){fallos.push('la página se desplaza de lado: '+d.documentElement.scrollWidth+' > '+W);
  [].slice.call(d.body.querySelectorAll('*')).forEach(function(e){var q=e.getBoundingClientRect();
    if(q.right>W+0.5&&!e.closest('.tabla,.grafico'))fallos.push('  '+e.tagName+'.'+e.className+' '+r2(q)+' '+e.scrollWidth+'/'+e.clientWidth);});}
fr.style.height=d.documentElement.scrollHeight+'px';
var p=document.createElement('pre');p.id='medidas';
p.textContent=JSON.stringify({ancho:W,textos:textos,palabras:palabras,graficos:d.querySelectorAll('.grafico').length,fallos:fallos});
document.body.appendChild(p);});
</script></body></html>)")
      .arg(ancho)
      .arg(QString::fromUtf8(
          QJsonDocument(QJsonArray::fromStringList(buscadas)).toJson(QJsonDocument::Compact)));
}

// The frame and the page are both file: URLs, which Chromium treats as separate origins; without
// --allow-file-access-from-files contentDocument would be null and nothing could be measured.
// Hidden scrollbars keep the frame's inner width equal to the width asked for. Each run needs a
// profile folder of its own, since a second Chromium on a profile in use hands its work to the
// first. The virtual time lets the load event and its script run before the output is taken.
QStringList opcionesChromium(const QString& perfil) {
  return {"--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--disable-quic",
          "--no-first-run",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--allow-file-access-from-files",
          "--hide-scrollbars",
          "--user-data-dir=" + perfil,
          "--virtual-time-budget=1000"};
}

// Runs Chromium once per argument list, all at the same time; their outputs.
std::vector<QByteArray> ejecutaChromium(const QString& chromium, const std::vector<QStringList>& listas) {
  // QProcess can be neither copied nor moved, so the vector holds pointers. All are started in
  // this loop before the first wait below, which is what makes them run side by side.
  std::vector<std::unique_ptr<QProcess>> procesos;
  for (const QStringList& args : listas) {
    procesos.push_back(std::make_unique<QProcess>());
    procesos.back()->start(chromium, args);
  }
  // The outputs are in the order of the argument lists, whichever process ends first, and callers
  // pick them by index.
  std::vector<QByteArray> salidas;
  for (auto& p : procesos) {
    // The 60 seconds count from this process's turn, not from its start. A later one whose output
    // pipe fills up meanwhile just pauses until its own wait reads it.
    if (!p->waitForFinished(60000)) {
      // The second wait collects the killed process, so that its QProcess is not destroyed while
      // it still runs. The failure is recorded without leaving the loop, and an output is still
      // pushed, so the indexes of the others hold.
      p->kill();
      p->waitForFinished();
      ADD_FAILURE() << "Chromium did not finish";
    }
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    salidas.push_back(p->readAllStandardOutput());
  }
  return salidas;
}

// The JSON a page wrote into <pre id="medidas">, out of Chromium's --dump-dom.
QJsonObject medidas(const QByteArray& dom) {
  // The script makes this element with createElement, so its own source, which is dumped too, does
  // not contain the searched text; only the finished result matches.
  const auto inicio = dom.indexOf("<pre id=\"medidas\">");
  if (inicio < 0) {
    // The start of the dump goes into the message because it tells an empty page from one whose
    // script stopped. The empty object returned makes the caller's counts read as 0.
    ADD_FAILURE() << "the page's script did not run:\n" << dom.left(2000).toStdString();
    return {};
  }
  const auto fin = dom.indexOf("</pre>", inicio);
  // 18 is the length of the opening tag that was searched for, so the text starts just after it
  // and ends before the closing tag.
  QByteArray json = dom.mid(inicio + 18, fin - inicio - 18);
  // --dump-dom writes the text escaped as HTML. The ampersand has to come last: a text that reads
  // "&lt;" is dumped as "&amp;lt;", and undoing the ampersand first would turn it into "<".
  json.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
  return QJsonDocument::fromJson(json).object();
}

// Words of the lesson and answers of the extreme report, each of which must
// be laid out on one line.
const QStringList kBuscadas = {"desafortunadamentedesafortunadamentedesafortunadamente",
                               "-mentemuylargaysinningúnblancoporenmedio",
                               "electroencefalografistasconunapalabrasinblancosdemasiadolarga",
                               "panes",
                               "«respuestaequivocadamuylarga0»",
                               "«nes»",
                               "reutilizables",
                               "panaderas",
                               "deshacían",
                               "DESINENCIA",
                               "Anaclaraisabelmariajosefinadelosdoloresgutierrezdelamoral"};

// The report is written once, then for each width a frame page is opened by two Chromiums at once,
// one that dumps the measurements and one that takes the picture.
TEST(PaginaEnNavegador, NoWordSplitAndEveryTextInsideThePageOrItsScrollingBox) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  ASSERT_FALSE(chromium.isEmpty()) << "Debian's chromium is needed (scripts/setup installs it)";
  QTemporaryDir d;
  {
    // The inner block closes the file, and so flushes it, before any Chromium opens it. The name
    // has to be the one that marco() gives as the frame's source, in the same folder.
    QFile f(d.filePath("informe.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string html = paginaInforme(informeExtremo());
    f.write(html.data(), static_cast<qint64>(html.size()));
  }
  const QString capturas = QString(TELVIO_CAPTURAS);
  QDir().mkpath(capturas);
  for (const int ancho : {375, 1280}) {
    SCOPED_TRACE(ancho);
    const QString pagina = d.filePath(QString("marco-%1.html").arg(ancho));
    {
      QFile f(pagina);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(marco(ancho, kBuscadas).toUtf8());
    }
    // For 375 the window is 500 wide, for 1280 it is 1280. The page lays itself out to the frame's
    // width and not to the window's, so a window wider than the frame does not change what is
    // measured.
    const QString ventana = QString("--window-size=%1,%2").arg(std::max(ancho, 500)).arg(4000);
    QStringList args = opcionesChromium(d.filePath(QString("perfil-%1").arg(ancho)));
    args << ventana << "--dump-dom" << QUrl::fromLocalFile(pagina).toString();
    const QString captura = capturas + QString("/informe-%1.png").arg(ancho);
    // A picture left by an earlier run would satisfy the check for its existence below even if
    // this run took none.
    QFile::remove(captura);
    QStringList foto = opcionesChromium(d.filePath(QString("perfil-foto-%1").arg(ancho)));
    foto << ventana << "--screenshot=" + captura << QUrl::fromLocalFile(pagina).toString();
    // Only the first output, the dumped page, is read; the second process leaves its result in the
    // picture file.
    const QByteArray dom = ejecutaChromium(chromium, {args, foto})[0];
    EXPECT_TRUE(QFile::exists(captura));
    const QJsonObject m = medidas(dom);
    // Measured inside the frame: if a scrollbar or another style took some of the width, the rest
    // of the figures would belong to a different page width.
    EXPECT_EQ(m["ancho"].toInt(), ancho);
    EXPECT_EQ(m["graficos"].toInt(), 6) << "the class's two charts and each group's";
    // An empty list of failures proves nothing if nothing was measured, so these two lower bounds
    // guard against a page that came out empty or whose texts were all skipped.
    EXPECT_GT(m["textos"].toInt(), 100) << "the page's texts were measured";
    EXPECT_GT(m["palabras"].toInt(), 500) << "and their words";
    for (const auto& fallo : m["fallos"].toArray()) ADD_FAILURE() << fallo.toString().toStdString();
  }
}

// Two groups, computed from their mails: 1A's three pupils on five words
// (40, 70 and 90 %), 1B's one on ten (55 %).
InformeFichero informeDosGrupos() {
  // The same words serve a lexeme and a suffix question each, so five words give ten answers: 4, 7
  // and 9 right are 40, 70 and 90 %, and 11 of 20 are 55 %. In 1A the alphabetical order of first
  // names is the reverse of that of surnames, so the two orders cannot be mistaken.
  Informe informe;
  const std::tuple<const char*, const char*, int, int> alumnos[] = {{"Zoe Abad", "1A", 5, 4},
                                                                    {"Luis Gil", "1A", 5, 7},
                                                                    {"Ana Ruiz", "1A", 5, 9},
                                                                    {"Eva Sanz", "1B", 10, 11}};
  for (const auto& [alumno, grupo, palabras, aciertos] : alumnos)
    informe.anade(prueba::correoResultados(prueba::ejercicioDe(alumno, grupo, palabras, aciertos), "f.txt",
                                           "Tue, 15 Dec 2026 10:31:05 +0100"));
  // The surname order asked for here is the one in which the page must arrive, before its script
  // does anything: Abad, Gil, Ruiz.
  return informe.calcula("f.txt", {NotaElegida::Ultima, 50, OrdenAlumnos::Apellido});
}

// The page's small script, driven as a teacher would: the order of names,
// a click on a column's title (twice), the group filter. The outcome is
// written into the frame's parent, where --dump-dom shows it.
// Without its script (a browser with scripts off) only what is there is
// recorded.
constexpr const char* kManejo = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe id="f" src="%1" style="width:1000px;height:2000px"></iframe><script>
document.getElementById('f').addEventListener('load',function(){
var d=this.contentDocument,r={};
function nombres(g){return [].slice.call(d.querySelectorAll('section.grupo')[g].querySelectorAll('table.alumnos tbody tr'))
  .map(function(t){return t.cells[0].textContent;});}
function selector(txt){var ls=[].slice.call(d.querySelectorAll('#controles label'));
  for(var i=0;i<ls.length;i++)if(ls[i].textContent.indexOf(txt)===0)return ls[i].querySelector('select');return null;}
function elige(txt,v){var s=selector(txt);if(!s){r.falta=txt;return;}s.value=v;s.dispatchEvent(new Event('change'));}
function visibles(){return [].slice.call(d.querySelectorAll('section.grupo')).map(function(x){return !x.hidden;});}
function vista(e){return e.getClientRects().length>0;}
// What the teacher sees: the headings, and the first chart's figures.
function titulos(){return [].slice.call(d.querySelectorAll('h2,h3')).filter(vista).map(function(h){return h.textContent;});}
function categorias(){var g=[].slice.call(d.querySelectorAll('.grafico')).filter(vista)[0];
  return g?[].slice.call(g.querySelectorAll('.fila')).map(function(f){return f.textContent;}):[];}
function orden(){var th=d.querySelectorAll('table.alumnos')[0].tHead.rows[0].cells,so=selector('Ordenar por:');
  return [].slice.call(th).map(function(t){return t.getAttribute('aria-sort')?t.textContent+' '+t.getAttribute('aria-sort')+
    getComputedStyle(t,'::after').content:'';}).filter(String).concat([so?so.options[so.selectedIndex].textContent:'']);}
r.inicial=nombres(0).concat(nombres(1));
r.selectores=d.querySelectorAll('#controles select').length;
r.visibles=visibles();
r.titulos=titulos();
r.categorias=categorias();
r.orden=orden();
if(r.selectores){elige('Ordenar por:','nombre');r.porNombre=nombres(0);
elige('Ordenar por:','apellido');r.porApellido=nombres(0);
var th=d.querySelectorAll('section.grupo')[0].querySelectorAll('thead th')[1];
th.click();r.aciertosSube=nombres(0);r.ordenSube=orden();th.click();r.aciertosBaja=nombres(0);r.ordenBaja=orden();
r.segundoBaja=nombres(1);
elige('Ordenar por:','apellido');r.ordenApellido=orden();
elige('Grupo:',d.querySelectorAll('section.grupo')[1].dataset.grupo);r.soloSegundo=visibles();
r.titulosSegundo=titulos();r.categoriasSegundo=categorias();r.aviso=d.getElementById('filtro').hidden?'':d.getElementById('filtro').textContent;
elige('Grupo:','');r.todos=visibles();r.titulosTodos=titulos();r.avisoTodos=d.getElementById('filtro').hidden?'':'visible';}
var p=document.createElement('pre');p.id='medidas';p.textContent=JSON.stringify(r);document.body.appendChild(p);});
</script></body></html>)";

// Joins a list into one line for comparing: [false, true] becomes "no, sí". A key that the script
// did not write gives an empty text, which fails against any expected list that is not empty.
std::string lista(const QJsonValue& v) {
  QStringList r;
  for (const auto& e : v.toArray()) r << (e.isBool() ? (e.toBool() ? "sí" : "no") : e.toString());
  return r.join(", ").toStdString();
}

// One report is tried twice, as it is and with its script cut out, by the same driving script in
// kManejo, which records less when it finds no selectors.
TEST(PaginaEnNavegador, SortsAndFiltersWithItsScriptAndReadsTheSameWithout) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  ASSERT_FALSE(chromium.isEmpty()) << "Debian's chromium is needed (scripts/setup installs it)";
  QTemporaryDir d;
  const QByteArray html = QByteArray::fromStdString(paginaInforme(informeDosGrupos()));
  const auto guion = html.indexOf("<script>"), finGuion = html.indexOf("</script>");
  ASSERT_TRUE(guion > 0 && finGuion > guion);
  // Cuts from the opening tag to the end of the closing one, whose length is 9. The page's other
  // markup stays as it was, so any difference in the results comes from the script.
  const QByteArray sinGuion = html.left(guion) + html.mid(finGuion + 9);
  // The four files share one folder because kManejo names its page by a relative address, put in
  // place of its %1.
  const std::vector<std::pair<QString, QByteArray>> ficheros = {
      {"informe.html", html},
      {"sin-guion.html", sinGuion},
      {"manejo.html", QString(kManejo).arg("informe.html").toUtf8()},
      {"manejo-sin-guion.html", QString(kManejo).arg("sin-guion.html").toUtf8()}};
  for (const auto& [nombre, texto] : ficheros) {
    QFile f(d.filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
  }
  std::vector<QStringList> ejecuciones;
  for (const QString& pagina : {QStringLiteral("manejo.html"), QStringLiteral("manejo-sin-guion.html")}) {
    QStringList args = opcionesChromium(d.filePath("perfil-" + pagina));
    args << "--window-size=1000,2000"
         << "--dump-dom" << QUrl::fromLocalFile(d.filePath(pagina)).toString();
    ejecuciones.push_back(args);
  }
  const std::vector<QByteArray> doms = ejecutaChromium(chromium, ejecuciones);

  const QJsonObject r = medidas(doms[0]);
  // The script writes "falta" when no selector has the label it looks for, and goes on; the
  // message is that label.
  EXPECT_FALSE(r.contains("falta")) << r["falta"].toString().toStdString();
  EXPECT_EQ(r["selectores"].toInt(), 2) << "the group filter and the order of names";
  EXPECT_EQ(lista(r["inicial"]), "Zoe Abad, Luis Gil, Ana Ruiz, Eva Sanz");
  // Each entry is the column's title, its aria-sort and the arrow drawn by the style, with the
  // quotes that the browser puts round a computed content. The last entry is the option selected
  // in the list of orders.
  EXPECT_EQ(lista(r["orden"]), "Alumno ascending\" ↑\", apellido") << "sorted by surname, and it shows";
  EXPECT_EQ(lista(r["porNombre"]), "Ana Ruiz, Luis Gil, Zoe Abad");
  EXPECT_EQ(lista(r["porApellido"]), "Zoe Abad, Luis Gil, Ana Ruiz");
  // In this group rising marks give the same names as the surname order, so the names alone would
  // not show that the click did anything; the title and the arrow checked next do.
  EXPECT_EQ(lista(r["aciertosSube"]), "Zoe Abad, Luis Gil, Ana Ruiz") << "40, 70, 90 %";
  EXPECT_EQ(lista(r["ordenSube"]), "Aciertos ascending\" ↑\", Aciertos, de menor a mayor");
  EXPECT_EQ(lista(r["aciertosBaja"]), "Ana Ruiz, Luis Gil, Zoe Abad") << "a second click turns the order";
  EXPECT_EQ(lista(r["ordenBaja"]), "Aciertos descending\" ↓\", Aciertos, de mayor a menor");
  // Choosing from the list after clicking on a column has to take the arrow off that column and
  // put it back on the names.
  EXPECT_EQ(lista(r["ordenApellido"]), "Alumno ascending\" ↑\", apellido");
  EXPECT_EQ(lista(r["soloSegundo"]), "no, sí");
  EXPECT_EQ(lista(r["todos"]), "sí, sí");

  // A group chosen: only its figures are left, and the headings say whose they are.
  EXPECT_EQ(
      lista(r["titulosSegundo"]),
      "Grupo 1B, Aciertos del grupo 1B por categoría, Lo que falla el grupo 1B: cada palabra y categoría, "
      "Palabras, de la más difícil a la más fácil, en el grupo 1B");
  // The row's text is read whole, so the name and its figure come with no blank between them. 6
  // and 5 add up to Eva's 11.
  EXPECT_EQ(lista(r["categoriasSegundo"]), "LEXEMA60 % (6 de 10), SUFIJO50 % (5 de 10)") << "Eva's alone";
  EXPECT_EQ(r["aviso"].toString().toStdString(),
            "Se muestra solo «Grupo 1B»: cada cifra de la página es de sus alumnos.");
  EXPECT_EQ(r["avisoTodos"].toString().toStdString(), "");
  // All groups: each group's figures, then the whole class's.
  EXPECT_EQ(lista(r["categorias"]), "LEXEMA73 % (11 de 15), SUFIJO60 % (9 de 15)") << "1A's";
  // Taking the filter off must bring back the headings of the start, the class's own among them,
  // in the same order.
  EXPECT_EQ(lista(r["titulosTodos"]), lista(r["titulos"]));

  // With scripts off: every group shown, each with its own figures, and the
  // class's said to be the whole class's; no control that would do nothing.
  const QJsonObject sin = medidas(doms[1]);
  // The selectors are made by the page's script, so without it there must be none.
  EXPECT_EQ(sin["selectores"].toInt(), 0);
  EXPECT_EQ(lista(sin["visibles"]), "sí, sí");
  EXPECT_EQ(lista(sin["inicial"]), "Zoe Abad, Luis Gil, Ana Ruiz, Eva Sanz");
  EXPECT_EQ(
      lista(sin["titulos"]),
      "Grupo 1A, Aciertos del grupo 1A por categoría, Lo que falla el grupo 1A: cada palabra y categoría, "
      "Palabras, de la más difícil a la más fácil, en el grupo 1A, "
      "Grupo 1B, Aciertos del grupo 1B por categoría, Lo que falla el grupo 1B: cada palabra y categoría, "
      "Palabras, de la más difícil a la más fácil, en el grupo 1B, "
      "Toda la clase, Aciertos de la clase por categoría, Lo que la clase falla: cada palabra y categoría, "
      "Palabras, de la más difícil a la más fácil");
  // Both pages show the same headings before anything is touched: the script may add controls but
  // not hide or rename a section on loading.
  EXPECT_EQ(lista(sin["titulos"]), lista(r["titulos"]));
}

}  // namespace
}  // namespace telvio

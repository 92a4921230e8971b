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
#include <vector>

#include "Informe.h"
#include "Texto.h"

namespace telvio {
namespace {

// The longest of everything: names with and without blanks, figures of five
// digits, a history of thirty sends, many wrong answers.
InformeFichero informeExtremo() {
  InformeFichero f;
  f.fichero = "palabras-de-la-unidad-7-morfologia-derivativa-y-flexiva.txt";
  const std::string nombres[] = {
      "Maximiliano Bartolomé de la Santísima Trinidad Fernández-Villaverde",
      "Anaclaraisabelmariajosefinadelosdoloresgutierrezdelamoral",
      "Luis",
      "Zoe Abad",
  };
  for (int g = 0; g < 2; ++g) {
    InformeFichero::Grupo grupo;
    grupo.nombre = g == 0 ? "6º B (tarde, refuerzo de lengua castellana y literatura)" : "1A";
    grupo.desde = f.alumnos.size();
    for (const std::string& n : nombres) {
      InformeFichero::Alumno a;
      a.alumno = n;
      a.grupo = grupo.nombre;
      a.fecha = "15/12/2026 10:31";
      a.pa = g == 0 ? 100 : 0;
      a.pf = 100 - a.pa;
      a.envios = 30;
      for (int i = 0; i < 30; ++i)
        a.intentos.push_back({"14/12/2026 09:0" + std::to_string(i % 10), (i * 37) % 101});
      a.categoriaDebil = "LEXEMA, PREFIJO, INTERFIJO, SUFIJO, DESINENCIA";
      a.pctCategoriaDebil = 12;
      a.aciertosDebil = 12345;
      a.totalDebil = 99999;
      a.bajoUmbral = a.pa < 50;
      f.alumnos.push_back(a);
    }
    grupo.hasta = f.alumnos.size();
    grupo.media = 100;
    grupo.mediana = 100;
    grupo.bajoUmbral = g;
    f.grupos.push_back(grupo);
  }
  for (int k = 0; k < kNumCategorias; ++k)
    f.categorias.push_back({cp1252AUtf8(kNombresCategoria[k]), 99999, 99999, 100});
  f.categorias.push_back({"UNA CATEGORÍA CON UN NOMBRE MUCHO MÁS LARGO QUE LOS DE SIEMPRE", 0, 1, 0});
  f.palabras.push_back({"electroencefalografistasconunapalabrasinblancosdemasiadolarga", 12345, 99999, 12});
  f.palabras.push_back({"panes", 1, 1, 100});
  InformeFichero::Pregunta p;
  p.palabra = "desafortunadamentedesafortunadamentedesafortunadamente";
  p.categoria = "DESINENCIA";
  p.esperada = "-mentemuylargaysinningúnblancoporenmedio";
  p.aciertos = 12345;
  p.total = 99999;
  p.porcentaje = 12;
  p.puesto = 1;
  for (int i = 0; i < 6; ++i)
    p.errores.push_back({"respuestaequivocadamuylarga" + std::to_string(i), 9999 - i});
  f.preguntas.push_back(p);
  p.palabra = "panes";
  p.categoria = "NÚMERO";
  p.esperada = "s";
  p.errores = {{"", 9}, {"nes", 2}};
  f.preguntas.push_back(p);
  return f;
}

// A frame of the given width holding the page; when it has loaded, every text
// node of the page is measured and the failures are written into the frame's
// parent, where --dump-dom shows them.
QString marco(int ancho) {
  return QString(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}
iframe{border:0;display:block;width:%1px;height:4000px}</style></head><body>
<iframe id="f" src="informe.html"></iframe><script>
document.getElementById('f').addEventListener('load',function(){
var fr=this,d=fr.contentDocument,W=d.documentElement.clientWidth,fallos=[],textos=0;
function r2(r){return [Math.round(r.left),Math.round(r.top),Math.round(r.right),Math.round(r.bottom)].join(',');}
function dentro(q,r){return q.left>=r.left-0.5&&q.right<=r.right+0.5&&q.top>=r.top-0.5&&q.bottom<=r.bottom+0.5;}
var pagina={left:0,right:W,top:-1e9,bottom:1e9};
var w=d.createTreeWalker(d.body,NodeFilter.SHOW_TEXT),n;
while((n=w.nextNode())){
  if(!n.textContent.trim()||n.parentElement.closest('script,style,details:not([open]) > :not(summary)'))continue;
  var g=n.parentElement.closest('.grafico'),caja=g?g.getBoundingClientRect():pagina;
  var rg=d.createRange();rg.selectNodeContents(n);
  [].slice.call(rg.getClientRects()).forEach(function(q){
    if(q.width===0)return;textos++;
    if(!dentro(q,caja)||!dentro(q,pagina))fallos.push((g?'gráfico':'página')+': «'+n.textContent.trim().slice(0,40)+'» '+r2(q)+' fuera de '+r2(g?caja:pagina));});
}
[].slice.call(d.querySelectorAll('table')).forEach(function(t){var q=t.getBoundingClientRect();
  if(q.left<-0.5||q.right>W+0.5)fallos.push('tabla '+t.className+' '+r2(q)+' más ancha que la página ('+W+')');});
if(d.documentElement.scrollWidth>W){fallos.push('la página se desplaza de lado: '+d.documentElement.scrollWidth+' > '+W);
  [].slice.call(d.body.querySelectorAll('*')).forEach(function(e){var q=e.getBoundingClientRect();
    if(q.right>W+0.5||e.scrollWidth>e.clientWidth+1&&e.clientWidth>0)fallos.push('  '+e.tagName+'.'+e.className+' '+r2(q)+' '+e.scrollWidth+'/'+e.clientWidth);});}
fr.style.height=d.documentElement.scrollHeight+'px';
var p=document.createElement('pre');p.id='medidas';
p.textContent=JSON.stringify({ancho:W,textos:textos,graficos:d.querySelectorAll('.grafico').length,fallos:fallos});
document.body.appendChild(p);});
</script></body></html>)")
      .arg(ancho);
}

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
  std::vector<std::unique_ptr<QProcess>> procesos;
  for (const QStringList& args : listas) {
    procesos.push_back(std::make_unique<QProcess>());
    procesos.back()->start(chromium, args);
  }
  std::vector<QByteArray> salidas;
  for (auto& p : procesos) {
    if (!p->waitForFinished(60000)) {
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
  const auto inicio = dom.indexOf("<pre id=\"medidas\">");
  if (inicio < 0) {
    ADD_FAILURE() << "the page's script did not run:\n" << dom.left(2000).toStdString();
    return {};
  }
  const auto fin = dom.indexOf("</pre>", inicio);
  QByteArray json = dom.mid(inicio + 18, fin - inicio - 18);
  json.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
  return QJsonDocument::fromJson(json).object();
}

TEST(PaginaEnNavegador, EveryTextInsideItsChartAndNoTableWiderThanThePage) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  ASSERT_FALSE(chromium.isEmpty()) << "Debian's chromium is needed (scripts/setup installs it)";
  QTemporaryDir d;
  {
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
      f.write(marco(ancho).toUtf8());
    }
    const QString ventana = QString("--window-size=%1,%2").arg(std::max(ancho, 500)).arg(4000);
    QStringList args = opcionesChromium(d.filePath(QString("perfil-%1").arg(ancho)));
    args << ventana << "--dump-dom" << QUrl::fromLocalFile(pagina).toString();
    const QString captura = capturas + QString("/informe-%1.png").arg(ancho);
    QFile::remove(captura);
    QStringList foto = opcionesChromium(d.filePath(QString("perfil-foto-%1").arg(ancho)));
    foto << ventana << "--screenshot=" + captura << QUrl::fromLocalFile(pagina).toString();
    const QByteArray dom = ejecutaChromium(chromium, {args, foto})[0];
    EXPECT_TRUE(QFile::exists(captura));
    const QJsonObject m = medidas(dom);
    EXPECT_EQ(m["ancho"].toInt(), ancho);
    EXPECT_EQ(m["graficos"].toInt(), 2);
    EXPECT_GT(m["textos"].toInt(), 100) << "the page's texts were measured";
    for (const auto& fallo : m["fallos"].toArray()) ADD_FAILURE() << fallo.toString().toStdString();
  }
}

// Two groups; the first written in surname order, as the report writes it.
InformeFichero informeDosGrupos() {
  InformeFichero f;
  f.fichero = "f.txt";
  f.opciones.orden = OrdenAlumnos::Apellido;
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> grupos = {
      {"1A", {{"Zoe Abad", 40}, {"Luis Gil", 70}, {"Ana Ruiz", 90}}}, {"1B", {{"Eva Sanz", 55}}}};
  for (const auto& [nombre, alumnos] : grupos) {
    InformeFichero::Grupo g;
    g.nombre = nombre;
    g.desde = f.alumnos.size();
    for (const auto& [alumno, pa] : alumnos) {
      InformeFichero::Alumno a;
      a.alumno = alumno;
      a.grupo = nombre;
      a.pa = pa;
      a.pf = 100 - pa;
      a.envios = 1;
      a.intentos.push_back({"15/12/2026 10:31", pa});
      f.alumnos.push_back(a);
    }
    g.hasta = f.alumnos.size();
    f.grupos.push_back(g);
  }
  return f;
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
function nombres(g){return [].slice.call(d.querySelectorAll('section.grupo')[g].querySelectorAll('tbody tr'))
  .map(function(t){return t.cells[0].textContent;});}
function selector(txt){var ls=[].slice.call(d.querySelectorAll('#controles label'));
  for(var i=0;i<ls.length;i++)if(ls[i].textContent.indexOf(txt)===0)return ls[i].querySelector('select');return null;}
function elige(txt,v){var s=selector(txt);if(!s){r.falta=txt;return;}s.value=v;s.dispatchEvent(new Event('change'));}
function visibles(){return [].slice.call(d.querySelectorAll('section.grupo')).map(function(x){return !x.hidden;});}
r.inicial=nombres(0).concat(nombres(1));
r.selectores=d.querySelectorAll('#controles select').length;
r.visibles=visibles();
if(r.selectores){elige('Ordenar por:','nombre');r.porNombre=nombres(0);
elige('Ordenar por:','apellido');r.porApellido=nombres(0);
var th=d.querySelectorAll('section.grupo')[0].querySelectorAll('thead th')[1];
th.click();r.aciertosSube=nombres(0);th.click();r.aciertosBaja=nombres(0);
elige('Grupo:',d.querySelectorAll('section.grupo')[1].dataset.grupo);r.soloSegundo=visibles();
elige('Grupo:','');r.todos=visibles();}
var p=document.createElement('pre');p.id='medidas';p.textContent=JSON.stringify(r);document.body.appendChild(p);});
</script></body></html>)";

std::string lista(const QJsonValue& v) {
  QStringList r;
  for (const auto& e : v.toArray()) r << (e.isBool() ? (e.toBool() ? "sí" : "no") : e.toString());
  return r.join(", ").toStdString();
}

TEST(PaginaEnNavegador, SortsAndFiltersWithItsScriptAndReadsTheSameWithout) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  ASSERT_FALSE(chromium.isEmpty()) << "Debian's chromium is needed (scripts/setup installs it)";
  QTemporaryDir d;
  const QByteArray html = QByteArray::fromStdString(paginaInforme(informeDosGrupos()));
  const auto guion = html.indexOf("<script>"), finGuion = html.indexOf("</script>");
  ASSERT_TRUE(guion > 0 && finGuion > guion);
  const QByteArray sinGuion = html.left(guion) + html.mid(finGuion + 9);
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
  EXPECT_FALSE(r.contains("falta")) << r["falta"].toString().toStdString();
  EXPECT_EQ(r["selectores"].toInt(), 2) << "the group filter and the order of names";
  EXPECT_EQ(lista(r["inicial"]), "Zoe Abad, Luis Gil, Ana Ruiz, Eva Sanz");
  EXPECT_EQ(lista(r["porNombre"]), "Ana Ruiz, Luis Gil, Zoe Abad");
  EXPECT_EQ(lista(r["porApellido"]), "Zoe Abad, Luis Gil, Ana Ruiz");
  EXPECT_EQ(lista(r["aciertosSube"]), "Zoe Abad, Luis Gil, Ana Ruiz") << "40, 70, 90 %";
  EXPECT_EQ(lista(r["aciertosBaja"]), "Ana Ruiz, Luis Gil, Zoe Abad") << "a second click turns the order";
  EXPECT_EQ(lista(r["soloSegundo"]), "no, sí");
  EXPECT_EQ(lista(r["todos"]), "sí, sí");

  // With scripts off: every group shown, pupils in the order written, no control that would do nothing.
  const QJsonObject sin = medidas(doms[1]);
  EXPECT_EQ(sin["selectores"].toInt(), 0);
  EXPECT_EQ(lista(sin["visibles"]), "sí, sí");
  EXPECT_EQ(lista(sin["inicial"]), "Zoe Abad, Luis Gil, Ana Ruiz, Eva Sanz");
}

}  // namespace
}  // namespace telvio

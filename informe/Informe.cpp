#include "Informe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

#include "CorreoMime.h"

namespace telvio {

namespace {

constexpr const char* kSinCategoria = "—";
constexpr const char* kNingunaCategoria = "ninguna";

const std::string& nombreCategoria(int k) {
  static const auto kNombres = [] {
    std::array<std::string, kNumCategorias + 1> n;
    for (int c = 1; c <= kNumCategorias; ++c) n[c] = cp1252AUtf8(kNombresCategoria[c - 1]);
    return n;
  }();
  return kNombres[k];
}

int categoriaDe(std::string_view nombre) {
  for (int k = 1; k <= kNumCategorias; ++k)
    if (nombre == nombreCategoria(k)) return k;
  return 0;
}

bool leeEntero(std::string_view& s, int& n) {
  std::size_t i = 0;
  n = 0;
  while (i < s.size() && i < 4 && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  if (i == 0) return false;
  s.remove_prefix(i);
  return true;
}

std::string textoFecha(int anio, int mes, int dia, int hora, int minuto) {
  char t[32];
  std::snprintf(t, sizeof t, "%02d/%02d/%04d %02d:%02d", dia, mes, anio, hora, minuto);
  return t;
}

// The moment of a Date header as its sender's clock showed it.
std::string fechaDelCorreo(long long momento, int desfaseMinutos) {
  using namespace std::chrono;
  const sys_seconds local{seconds{momento + desfaseMinutos * 60LL}};
  const sys_days dia = floor<days>(local);
  const year_month_day f{dia};
  const hh_mm_ss hora{local - dia};
  return textoFecha(static_cast<int>(f.year()), static_cast<int>(static_cast<unsigned>(f.month())),
                    static_cast<int>(static_cast<unsigned>(f.day())), static_cast<int>(hora.hours().count()),
                    static_cast<int>(hora.minutes().count()));
}

// "2026-12-15 10:31:05" as the attachment writes it.
bool fechaDelAdjunto(std::string_view s, std::string& texto) {
  int a, m, d, h, mi;
  if (s.size() < 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return false;
  std::string_view p = s;
  if (!leeEntero(p, a) || !p.starts_with('-')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, m) || !p.starts_with('-')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, d) || !p.starts_with(' ')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, h) || !p.starts_with(':')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, mi)) return false;
  texto = textoFecha(a, m, d, h, mi);
  return true;
}

// "Ana Pérez, 6º B  palabras1.txt = Aciertos: 38% Fallos:62%"
bool leeLinea(std::string_view linea, Envio& e) {
  std::optional<LineaResultados> l = leeLineaResultados(linea);
  if (!l) return false;
  e.alumno = std::move(l->alumno);
  e.grupo = std::move(l->grupo);
  e.fichero = std::move(l->fichero);
  e.pa = l->pa;
  e.pf = l->pf;
  return true;
}

bool leeAdjunto(std::string_view csv, Envio& e, std::string& error) {
  std::vector<std::vector<std::string>> filas;
  if (!leeCsv(csv, filas)) {
    error = "tiene comillas sin cerrar o mal puestas";
    return false;
  }
  if (filas.empty() ||
      !std::equal(filas[0].begin(), filas[0].end(), kColumnasCsv.begin(), kColumnasCsv.end())) {
    error = "no empieza por la fila de títulos de Telvio";
    return false;
  }
  for (std::size_t i = 1; i < filas.size(); ++i) {
    auto& f = filas[i];
    if (f.size() == 1 && f[0].empty()) continue;  // a blank line
    const std::string fila = "la fila " + std::to_string(i + 1);
    if (f.size() != kColumnasCsv.size()) {
      error = fila + " no tiene " + std::to_string(kColumnasCsv.size()) + " columnas";
      return false;
    }
    FilaRespuesta r;
    r.categoria = categoriaDe(f[5]);
    if (r.categoria == 0) {
      error = fila + " tiene una categoría desconocida (" + f[5] + ")";
      return false;
    }
    if (f[8] != kAciertoSi && f[8] != kAciertoNo) {
      error = fila + " no dice «sí» ni «no» en la columna Acierto";
      return false;
    }
    if (e.filas.empty()) {
      e.alumno = std::move(f[0]);
      e.grupo = std::move(f[1]);
      e.fichero = std::move(f[2]);
      std::string fecha;
      if (fechaDelAdjunto(f[3], fecha)) e.fecha = fecha;
    }
    r.palabra = std::move(f[4]);
    r.esperada = std::move(f[6]);
    r.respuesta = std::move(f[7]);
    r.acierto = f[8] == kAciertoSi;
    (r.acierto ? e.aciertos : e.fallos)++;
    e.filas.push_back(std::move(r));
  }
  e.conDetalle = true;
  e.pa = porcentaje(e.aciertos, static_cast<long long>(e.aciertos) + e.fallos);
  e.pf = porcentaje(e.fallos, static_cast<long long>(e.aciertos) + e.fallos);
  return true;
}

// The part's text in UTF-8: `copia` holds it when it had to be converted.
std::string_view enUtf8(const ParteMime& p, std::string& copia) {
  if (p.charset == "iso-8859-1" || p.charset == "windows-1252" || p.charset == "iso-8859-15") {
    copia = cp1252AUtf8(p.datos);
    return copia;
  }
  return p.datos;
}

std::string escapaHtml(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&#39;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// Compares hit rates a/ta and b/tb exactly.
bool menorTasa(int a, int ta, int b, int tb) {
  return static_cast<long long>(a) * tb < static_cast<long long>(b) * ta;
}

std::string colorTasa(int porcentaje) {
  if (porcentaje >= 75) return "#2e7d32";
  if (porcentaje >= 50) return "#f9a825";
  return "#c62828";
}

// "46 % (134 de 290)": every percentage with the answers behind it.
std::string cifraTasa(int porcentaje, int aciertos, int total) {
  return std::to_string(porcentaje) + " % (" + std::to_string(aciertos) + " de " + std::to_string(total) +
         ")";
}

// Horizontal bars, one per rate, with the name on the left and the figure on
// the right. HTML boxes rather than a drawing, so that names and figures of
// any length wrap or widen their column instead of being cut.
std::string barras(const std::vector<InformeFichero::Tasa>& tasas, const std::string& titulo) {
  std::string s = "<div class=\"grafico\" role=\"img\" aria-label=\"" + escapaHtml(titulo) + "\">\n";
  for (const auto& t : tasas) {
    s += "<div class=\"fila\"><span class=\"etq\">" + escapaHtml(t.nombre) +
         "</span><span class=\"barra\"><span style=\"width:" + std::to_string(t.porcentaje) +
         "%;background:" + colorTasa(t.porcentaje) + "\"></span></span><span class=\"cifra\">" +
         cifraTasa(t.porcentaje, t.aciertos, t.total) + "</span></div>\n";
  }
  return s + "</div>";
}

// Words, answers and names break only between words: a lesson's word cut in
// two ("panadera s") reads as a wrong segmentation. A table or chart too wide
// for the screen scrolls sideways inside its own box; titles may be
// hyphenated, with Spanish rules (the page is lang="es").
constexpr const char* kEstilo =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:2em auto;max-width:60em;color:#263238;"
    "padding:0 1em}h1{color:#1565c0;margin-bottom:.2em}h2,h3{color:#1565c0}h2{border-bottom:2px solid "
    "#bbdefb;padding-bottom:.2em;margin-top:1.8em}h3{font-size:1.05em;margin-top:1.4em}.sub{color:#546e7a;"
    "margin-top:0}.tabla,.grafico{overflow-x:auto;max-width:100%}table{border-collapse:collapse;width:100%}"
    "th,td{padding:.35em .6em;border-bottom:1px solid #cfd8dc;text-align:left;overflow-wrap:normal;"
    "word-break:normal;hyphens:manual;vertical-align:top}th{background:#e3f2fd;hyphens:auto}"
    "td.n{text-align:right;white-space:nowrap}.nota{color:#546e7a;font-size:.9em}tr.bajo td{background:"
    "#ffebee}.marca{color:#c62828;font-weight:bold}summary{cursor:pointer}details ol{margin:.3em 0;"
    "padding-left:1.4em}.grafico{font-size:13px;max-width:44em}.fila{display:grid;grid-template-"
    "columns:fit-content(13em) minmax(3em,1fr) auto;gap:.6em;align-items:center;margin:.3em 0}.etq{"
    "text-align:right}.barra{background:#eceff1;height:1.3em;display:block}"
    ".barra span{display:block;height:100%}.cifra,.w{white-space:nowrap}#controles{margin:1em "
    "0;display:flex;flex-wrap:wrap;gap:.4em 1.2em}#filtro{font-weight:bold;color:#1565c0}"
    "#controles label{max-width:100%}#controles select{max-width:100%}th.ordenable{cursor:pointer}"
    "th[aria-sort=ascending]::after{content:\" \\2191\"}th[aria-sort=descending]::after{content:\" \\2193\"}"
    "@media (max-width:40em){body{padding:0 .4em;margin-top:1em}th,td{padding:.3em .25em}"
    ".grafico{font-size:12px}.fila{grid-template-columns:fit-content(8em) minmax(2em,1fr) auto}}";

// Sorting by a column (a click on its title, shown by an arrow and in
// "Ordenar por:"), a group filter that leaves only that group's figures, and
// the order of names. Without scripts the page is the same, in the order it
// was written, each group with its own figures.
constexpr const char* kGuion = R"JS(
(function(){
var c=document.getElementById('controles');if(!c)return;
var secciones=[].slice.call(document.querySelectorAll('section.grupo'));
var clase=document.querySelector('section.clase'),aviso=document.getElementById('filtro');
function selector(txt,opciones,cambia){var l=document.createElement('label');l.textContent=txt+' ';
var s=document.createElement('select');opciones.forEach(function(o){var e=document.createElement('option');
e.value=o[0];e.textContent=o[1];s.appendChild(e);});s.onchange=function(){cambia(s.value);};
l.appendChild(s);c.appendChild(l);return s;}
if(secciones.length>1)selector('Grupo:',[['','Todos']].concat(secciones.map(function(x){
return[x.dataset.grupo,x.dataset.nombre];})),function(v){secciones.forEach(function(x){
x.hidden=v!==''&&x.dataset.grupo!==v;});if(clase)clase.hidden=v!=='';
var elegida=secciones.filter(function(x){return x.dataset.grupo===v;})[0];
aviso.hidden=!elegida;aviso.textContent=elegida?'Se muestra solo «'+elegida.dataset.nombre+
'»: cada cifra de la página es de sus alumnos.':'';});
function ordena(t,col,clave,baja){var b=t.tBodies[0];var f=[].slice.call(b.rows);
f.sort(function(x,y){var a=clave(x,col),z=clave(y,col);var r=typeof a==='number'?a-z:
a.localeCompare(z,'es');return baja?-r:r;});f.forEach(function(x){b.appendChild(x);});}
function valor(fila,col){var d=fila.cells[col];var v=d.getAttribute('data-v');
return v!==null&&v!==''&&!isNaN(v)?Number(v):(v!==null?v:d.textContent);}
function titulos(t){return [].slice.call(t.tHead.rows[0].cells);}
function marca(t,col,baja){titulos(t).forEach(function(th,i){if(i===col){th.setAttribute('aria-sort',
baja?'descending':'ascending');th.title=(baja?'De mayor a menor':'De menor a mayor')+'; pulse para invertir';}
else{th.removeAttribute('aria-sort');th.title='Pulse para ordenar';}});}
var tablas=[].slice.call(document.querySelectorAll('table.ordenable'));
var alumnos=tablas.filter(function(t){return t.classList.contains('alumnos');});
var so=selector('Ordenar por:',[['apellido','apellido'],['nombre','nombre']],function(v){
var o=so.querySelector('option[value=columna]');if(o)so.removeChild(o);
alumnos.forEach(function(t){ordena(t,0,function(f){return f.getAttribute('data-'+v);},false);
marca(t,0,false);});});
so.value=c.dataset.orden;
function porColumna(th,baja){var o=so.querySelector('option[value=columna]');
if(!o){o=document.createElement('option');o.value='columna';so.appendChild(o);}
o.textContent=th.textContent.replace(/\s*[\u2191\u2193]$/,'')+(baja?', de mayor a menor':', de menor a mayor');
so.value='columna';}
tablas.forEach(function(t){titulos(t).forEach(function(th,i){
th.classList.add('ordenable');
th.title=th.hasAttribute('aria-sort')?'De menor a mayor; pulse para invertir':'Pulse para ordenar';
th.onclick=function(){var baja=th.getAttribute('aria-sort')==='ascending';
var juntas=alumnos.indexOf(t)>=0?alumnos:[t];
juntas.forEach(function(u){ordena(u,i,valor,baja);marca(u,i,baja);});
if(juntas===alumnos)porColumna(th,baja);};});});
})();
)JS";

std::string cabeceraPagina(const std::string& titulo) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escapaHtml(titulo) + "</title>\n<style>" + kEstilo + "</style>\n</head>\n<body>\n";
}

std::string nombreVisible(const std::string& fichero) {
  return fichero.empty() ? "(sin fichero de palabras)" : fichero;
}

}  // namespace

std::string claveAlumno(std::string_view utf8) {
  std::string r;
  bool blanco = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 u = leeUtf8(utf8.substr(i));
    // A byte that is no UTF-8 is taken as the Windows-1252 character it would be.
    const bool valido = u.estado == EstadoUtf8::Valido;
    const std::size_t largo = valido ? u.largo : 1;
    const char32_t cp = valido ? u.punto : cp1252AUnicode(static_cast<unsigned char>(utf8[i]));
    if (cp == ' ' || cp == '\t' || cp == 0xA0) {
      blanco = true;
      i += largo;
      continue;
    }
    if (blanco && !r.empty()) r += ' ';
    blanco = false;
    const int b = cp < 0x100 ? unicodeACp1252(cp) : -1;
    char ascii = 0;
    if (cp < 0x80) {
      ascii = static_cast<char>(cp);
    } else if (b >= 0) {
      const char sin = quitaAcento(static_cast<char>(b));
      if (static_cast<unsigned char>(sin) < 0x80) ascii = sin;
    }
    if (ascii) {
      r += (ascii >= 'a' && ascii <= 'z') ? static_cast<char>(ascii - 'a' + 'A') : ascii;
    } else {
      r.append(utf8.substr(i, largo));
    }
    i += largo;
  }
  return r;
}

std::string claveApellido(std::string_view utf8) {
  const std::string clave = claveAlumno(utf8);
  const std::size_t blanco = clave.find(' ');
  if (blanco == std::string::npos) return clave;
  return clave.substr(blanco + 1) + " " + clave.substr(0, blanco);
}

bool leeNotaElegida(std::string_view texto, NotaElegida& nota) {
  const std::string c = claveAlumno(texto);
  if (c == "ULTIMA")
    nota = NotaElegida::Ultima;
  else if (c == "MEJOR")
    nota = NotaElegida::Mejor;
  else if (c == "PRIMERA")
    nota = NotaElegida::Primera;
  else if (c == "MEDIA")
    nota = NotaElegida::Media;
  else
    return false;
  return true;
}

bool leeOrdenAlumnos(std::string_view texto, OrdenAlumnos& orden) {
  const std::string c = claveAlumno(texto);
  if (c == "APELLIDO")
    orden = OrdenAlumnos::Apellido;
  else if (c == "NOMBRE")
    orden = OrdenAlumnos::Nombre;
  else
    return false;
  return true;
}

std::string textoNota(NotaElegida nota) {
  switch (nota) {
    case NotaElegida::Mejor:
      return "el mejor envío de cada alumno";
    case NotaElegida::Primera:
      return "el primer envío de cada alumno";
    case NotaElegida::Media:
      return "la media de los envíos de cada alumno";
    case NotaElegida::Ultima:
      break;
  }
  return "el último envío de cada alumno";
}

namespace {

constexpr int kReenviosMaximos = 4;

CorreoInterpretado interpreta(std::string_view crudo, int profundidad) {
  CorreoInterpretado c;
  CorreoMime m;
  std::string error;
  const bool leido = leeCorreoMime(crudo, m, error);
  c.asunto = m.asunto;
  c.remitente = m.remitente;
  long long momento = 0;
  int desfase = 0;
  if (leeFechaCorreo(m.fecha, momento, &desfase)) {
    c.fecha = fechaDelCorreo(momento, desfase);
  } else {
    momento = 0;
  }
  if (!leido) {
    c.tipo = TipoCorreo::Defectuoso;
    c.error = std::move(error);
    return c;
  }
  if (!m.asunto.starts_with(kPrefijoAsunto)) {
    // A results mail forwarded as an attachment is that mail.
    for (const ParteMime& p : m.partes) {
      if (p.tipo != "message/rfc822" || profundidad >= kReenviosMaximos) continue;
      CorreoInterpretado dentro = interpreta(p.datos, profundidad + 1);
      if (dentro.tipo == TipoCorreo::Resultados) return dentro;
    }
    return c;
  }

  c.tipo = TipoCorreo::Defectuoso;
  Envio& e = c.envio;
  e.idMensaje = m.idMensaje;
  e.momento = momento;
  e.fecha = c.fecha;
  const ParteMime* texto = nullptr;
  const ParteMime* adjunto = nullptr;
  for (const ParteMime& p : m.partes) {
    if (!texto && p.tipo == "text/plain" && p.nombre.empty()) texto = &p;
    if (!adjunto && esAdjuntoResultados(p.tipo, p.nombre)) adjunto = &p;
  }
  if (!texto) {
    c.error = "no tiene la línea de resultados";
    return c;
  }
  std::string copia;
  const std::string_view cuerpo = enUtf8(*texto, copia);
  if (!leeLinea(cuerpo.substr(0, cuerpo.find('\n')), e)) {
    c.error = "la línea de resultados no tiene la forma «" + std::string(kFormaLineaResultados) + "»";
    return c;
  }
  if (adjunto) {
    std::string motivo;
    std::string copiaAdjunto;
    if (!leeAdjunto(enUtf8(*adjunto, copiaAdjunto), e, motivo)) {
      c.error = "el adjunto " + adjunto->nombre + " no se puede leer: " + motivo;
      return c;
    }
  }
  c.tipo = TipoCorreo::Resultados;
  return c;
}

}  // namespace

CorreoInterpretado interpretaCorreo(std::string_view crudo) { return interpreta(crudo, 0); }

void Informe::anade(std::string_view crudo) { anade(interpretaCorreo(crudo)); }

void Informe::anade(CorreoInterpretado c) {
  ++leidos_;
  switch (c.tipo) {
    case TipoCorreo::Otro:
      ++otros_;
      return;
    case TipoCorreo::Defectuoso:
      defectuosos_.push_back({std::move(c.asunto), std::move(c.error), std::move(c.remitente),
                              std::move(c.fecha), std::move(c.origen)});
      return;
    case TipoCorreo::Resultados:
      break;
  }
  // The same mail read twice (two folders, an exported copy, a forward) counts once.
  if (!c.envio.idMensaje.empty() && !vistos_.insert(c.envio.idMensaje).second) {
    ++repetidos_;
    return;
  }
  ++resultados_;
  Entrada& entrada = porFichero_[c.envio.fichero][{claveAlumno(c.envio.alumno), claveAlumno(c.envio.grupo)}];
  entrada.envios.push_back(std::move(c.envio));
}

std::vector<std::string> Informe::ficheros() const {
  std::vector<std::string> r;
  for (const auto& [f, _] : porFichero_) r.push_back(f);
  return r;
}

namespace {

std::string sinBlancosDeMas(std::string_view s) {
  std::string r;
  for (char c : s) {
    const bool blanco = c == ' ' || c == '\t';
    if (blanco && (r.empty() || r.back() == ' ')) continue;
    r += blanco ? ' ' : c;
  }
  if (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// How carefully a form is written, to choose between spellings typed as
// often: one with capitals first ("1º ESO A" over "1º eso a"), then the one
// with more accents, then capitals and small letters over all in capitals
// ("Lucía Núñez" over "LUCÍA NÚÑEZ" and "lucia nuñez").
std::tuple<bool, int, bool> cuidadoEscritura(std::string_view utf8) {
  int acentos = 0;
  bool mayuscula = false, minuscula = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 u = leeUtf8(utf8.substr(i));
    const bool valido = u.estado == EstadoUtf8::Valido;
    const char32_t cp = valido ? u.punto : cp1252AUnicode(static_cast<unsigned char>(utf8[i]));
    i += valido ? u.largo : 1;
    char letra = cp < 0x80 ? static_cast<char>(cp) : 0;
    if (cp >= 0x80 && cp < 0x100) {
      if (const int b = unicodeACp1252(cp); b >= 0) {
        letra = quitaAcento(static_cast<char>(b));
        if (letra != static_cast<char>(b)) ++acentos;  // an accent, a tilde, a diaeresis
      }
    }
    mayuscula |= letra >= 'A' && letra <= 'Z';
    minuscula |= letra >= 'a' && letra <= 'z';
  }
  return {mayuscula, acentos, mayuscula && minuscula};
}

// The form typed most often, oldest first in `formas`: of equal counts, the
// one written with more care, then the latest.
std::string formaMasEscrita(const std::vector<std::string>& formas) {
  std::map<std::string, int> veces;
  for (const std::string& f : formas) ++veces[sinBlancosDeMas(f)];
  std::string mejor;
  std::tuple<int, std::tuple<bool, int, bool>> valorMejor{-1, {}};
  for (const std::string& f : formas) {
    const std::string forma = sinBlancosDeMas(f);
    const std::tuple<int, std::tuple<bool, int, bool>> valor{veces[forma], cuidadoEscritura(forma)};
    if (valor >= valorMejor) {
      mejor = forma;
      valorMejor = valor;
    }
  }
  return mejor;
}

// The pupil's row from their sends, oldest first; the name and group are
// written in afterwards.
InformeFichero::Alumno alumnoDe(const std::vector<const Envio*>& envios, const OpcionesInforme& o,
                                const Envio*& contado) {
  const Envio& ultimo = *envios.back();
  InformeFichero::Alumno a;
  a.envios = static_cast<int>(envios.size());
  for (const Envio* e : envios) a.intentos.push_back({e->fecha, e->pa});
  contado = &ultimo;
  switch (o.nota) {
    case NotaElegida::Ultima:
      break;
    case NotaElegida::Primera:
      contado = envios.front();
      break;
    case NotaElegida::Mejor:
      // Of two equal bests, the later.
      for (const Envio* e : envios)
        if (e->pa >= contado->pa) contado = e;
      break;
    case NotaElegida::Media:
      break;
  }
  a.fecha = contado->fecha;
  a.pa = contado->pa;
  a.pf = contado->pf;
  if (o.nota == NotaElegida::Media) {
    long long sa = 0, sf = 0;
    for (const Envio* e : envios) {
      sa += e->pa;
      sf += e->pf;
    }
    const long long n = static_cast<long long>(envios.size()) * 100;
    a.pa = porcentaje(sa, n);
    a.pf = porcentaje(sf, n);
  }
  a.bajoUmbral = a.pa < o.umbral;
  return a;
}

// Of two categories' rates, whether the first is the weaker: the lower hit
// rate; of equal rates, the one with more answers (0 of 3 says more than 0 of 1).
bool masDebil(int a, int ta, int b, int tb) {
  if (menorTasa(a, ta, b, tb)) return true;
  if (menorTasa(b, tb, a, ta)) return false;
  return ta > tb;
}

std::vector<InformeFichero::Tasa> categoriasDebiles(const std::array<int, kNumCategorias + 1>& aciertos,
                                                    const std::array<int, kNumCategorias + 1>& total) {
  int debil = 0;
  for (int k = 1; k <= kNumCategorias; ++k) {
    if (total[k] == 0) continue;
    if (debil == 0 || masDebil(aciertos[k], total[k], aciertos[debil], total[debil])) debil = k;
  }
  std::vector<InformeFichero::Tasa> r;
  if (debil == 0 || aciertos[debil] == total[debil]) return r;
  for (int k = 1; k <= kNumCategorias; ++k) {
    if (total[k] == 0 || masDebil(aciertos[debil], total[debil], aciertos[k], total[k])) continue;
    r.push_back({nombreCategoria(k), aciertos[k], total[k], porcentaje(aciertos[k], total[k])});
  }
  return r;
}

// Mean and median of the chosen figures, rounded like every percentage.
void mediaYMediana(std::vector<int> v, int& media, int& mediana) {
  if (v.empty()) return;
  long long suma = 0;
  for (int x : v) suma += x;
  media = porcentaje(suma, static_cast<long long>(v.size()) * 100);
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  mediana = v.size() % 2 ? v[m] : porcentaje(static_cast<long long>(v[m - 1]) + v[m], 200);
}

// The answers of a set of pupils (the class, a group) added up as they come.
class Recuento {
 public:
  void suma(const Envio& e) {
    for (const FilaRespuesta& f : e.filas) {
      totalCat_[f.categoria]++;
      Palabra& p = palabras_[f.palabra];
      if (p.total == 0) p.orden = palabras_.size();
      p.total++;
      if (f.acierto) {
        aciertosCat_[f.categoria]++;
        p.aciertos++;
      }
      // An answer where the word has no solution counts for the pupil, but
      // there is nothing to re-teach in it.
      if (f.esperada.empty()) continue;
      Pregunta& q = preguntas_[{f.palabra, f.categoria}];
      if (q.total == 0) {
        q.orden = preguntas_.size();
        q.esperada = f.esperada;
      }
      q.total++;
      if (f.acierto) {
        q.aciertos++;
      } else {
        if (q.errores[f.respuesta]++ == 0) q.ordenErrores.push_back(f.respuesta);
      }
    }
  }

  InformeFichero::Cifras cifras() const {
    InformeFichero::Cifras r;
    for (int k = 1; k <= kNumCategorias; ++k) {
      if (totalCat_[k] == 0) continue;
      r.categorias.push_back(
          {nombreCategoria(k), aciertosCat_[k], totalCat_[k], porcentaje(aciertosCat_[k], totalCat_[k])});
    }
    std::vector<std::pair<std::string, Palabra>> lista(palabras_.begin(), palabras_.end());
    std::stable_sort(lista.begin(), lista.end(), [](const auto& x, const auto& y) {
      if (menorTasa(x.second.aciertos, x.second.total, y.second.aciertos, y.second.total)) return true;
      if (menorTasa(y.second.aciertos, y.second.total, x.second.aciertos, x.second.total)) return false;
      return x.second.orden < y.second.orden;
    });
    for (const auto& [nombre, p] : lista)
      r.palabras.push_back({nombre, p.aciertos, p.total, porcentaje(p.aciertos, p.total)});

    std::vector<std::pair<const std::pair<std::string, int>*, const Pregunta*>> qs;
    for (const auto& [clave, q] : preguntas_) qs.emplace_back(&clave, &q);
    std::stable_sort(qs.begin(), qs.end(), [](const auto& x, const auto& y) {
      const Pregunta& a = *x.second;
      const Pregunta& b = *y.second;
      if (menorTasa(a.aciertos, a.total, b.aciertos, b.total)) return true;
      if (menorTasa(b.aciertos, b.total, a.aciertos, a.total)) return false;
      // Equally hard: the one more pupils answered first, then word order.
      if (a.total != b.total) return a.total > b.total;
      return a.orden < b.orden;
    });
    for (std::size_t i = 0; i < qs.size(); ++i) {
      const Pregunta& q = *qs[i].second;
      InformeFichero::Pregunta p;
      p.palabra = qs[i].first->first;
      p.categoria = nombreCategoria(qs[i].first->second);
      p.esperada = q.esperada;
      p.aciertos = q.aciertos;
      p.total = q.total;
      p.porcentaje = porcentaje(q.aciertos, q.total);
      const auto& anterior = r.preguntas.empty() ? p : r.preguntas.back();
      const bool empate = !r.preguntas.empty() &&
                          !menorTasa(anterior.aciertos, anterior.total, p.aciertos, p.total) &&
                          !menorTasa(p.aciertos, p.total, anterior.aciertos, anterior.total);
      p.puesto = empate ? anterior.puesto : static_cast<int>(i) + 1;
      for (const std::string& respuesta : q.ordenErrores)
        p.errores.emplace_back(respuesta, q.errores.at(respuesta));
      std::stable_sort(p.errores.begin(), p.errores.end(),
                       [](const auto& x, const auto& y) { return x.second > y.second; });
      r.preguntas.push_back(std::move(p));
    }
    return r;
  }

 private:
  struct Palabra {
    int aciertos = 0, total = 0;
    std::size_t orden = 0;
  };
  struct Pregunta {
    std::string esperada;
    int aciertos = 0, total = 0;
    std::size_t orden = 0;
    std::map<std::string, int> errores;
    std::vector<std::string> ordenErrores;  // first seen first
  };
  std::array<int, kNumCategorias + 1> aciertosCat_{}, totalCat_{};
  std::map<std::string, Palabra> palabras_;
  std::map<std::pair<std::string, int>, Pregunta> preguntas_;
};

}  // namespace

std::string textoCategoriaDebil(const InformeFichero::Alumno& a) {
  if (!a.conRespuestas) return kSinCategoria;
  if (a.categoriasDebiles.empty()) return kNingunaCategoria;
  std::string s;
  for (const auto& t : a.categoriasDebiles) {
    if (!s.empty()) s += ", ";
    s += t.nombre + " " + cifraTasa(t.porcentaje, t.aciertos, t.total);
  }
  return s;
}

InformeFichero Informe::calcula(const std::string& fichero, const OpcionesInforme& opciones) const {
  InformeFichero r;
  r.fichero = fichero;
  r.opciones = opciones;
  const auto it = porFichero_.find(fichero);
  if (it == porFichero_.end()) return r;

  Recuento clase;
  std::map<std::string, Recuento> porGrupo;  // by claveAlumno of the group
  // Every spelling of each group, with the moment it was sent.
  std::map<std::string, std::vector<std::pair<long long, std::string>>> formasGrupo;
  for (const auto& [clave, entrada] : it->second) {
    std::vector<const Envio*> envios;
    for (const Envio& e : entrada.envios) envios.push_back(&e);
    // Oldest first; of two with the same moment, the one read first.
    std::stable_sort(envios.begin(), envios.end(),
                     [](const Envio* x, const Envio* y) { return x->momento < y->momento; });
    const Envio* contado = nullptr;
    InformeFichero::Alumno a = alumnoDe(envios, opciones, contado);
    std::vector<std::string> nombres;
    for (const Envio* e : envios) {
      nombres.push_back(e->alumno);
      formasGrupo[clave.second].emplace_back(e->momento, e->grupo);
    }
    a.alumno = formaMasEscrita(nombres);
    a.grupo = clave.second;  // the group's spelling is chosen once all its pupils are in
    const Envio& e = *contado;
    if (!e.conDetalle) ++r.sinDetalle;
    clase.suma(e);
    porGrupo[clave.second].suma(e);
    std::array<int, kNumCategorias + 1> propios{}, totalPropio{};
    for (const FilaRespuesta& f : e.filas) {
      totalPropio[f.categoria]++;
      if (f.acierto) propios[f.categoria]++;
    }
    a.conRespuestas = !e.filas.empty();
    a.categoriasDebiles = categoriasDebiles(propios, totalPropio);
    r.alumnos.push_back(std::move(a));
  }
  std::map<std::string, std::string> nombreGrupo;
  for (auto& [clave, formas] : formasGrupo) {
    std::stable_sort(formas.begin(), formas.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> textos;
    for (const auto& f : formas) textos.push_back(f.second);
    nombreGrupo[clave] = formaMasEscrita(textos);
  }
  const bool porApellido = opciones.orden == OrdenAlumnos::Apellido;
  std::stable_sort(r.alumnos.begin(), r.alumnos.end(), [porApellido](const auto& x, const auto& y) {
    if (x.grupo != y.grupo) return x.grupo < y.grupo;
    const std::string cx = porApellido ? claveApellido(x.alumno) : claveAlumno(x.alumno);
    const std::string cy = porApellido ? claveApellido(y.alumno) : claveAlumno(y.alumno);
    return cx < cy;
  });
  for (std::size_t i = 0; i < r.alumnos.size();) {
    InformeFichero::Grupo g;
    const std::string clave = r.alumnos[i].grupo;
    g.nombre = nombreGrupo[clave];
    g.desde = i;
    std::vector<int> notas;
    while (i < r.alumnos.size() && r.alumnos[i].grupo == clave) {
      r.alumnos[i].grupo = g.nombre;
      notas.push_back(r.alumnos[i].pa);
      g.bajoUmbral += r.alumnos[i].bajoUmbral;
      ++i;
    }
    g.hasta = i;
    mediaYMediana(std::move(notas), g.media, g.mediana);
    g.cifras = porGrupo[clave].cifras();
    r.grupos.push_back(std::move(g));
  }
  r.clase = clase.cifras();
  return r;
}
namespace {

std::string textoIntento(const InformeFichero::Intento& i) { return std::to_string(i.pa); }

// "3 envíos: 100 → 12 → 38 %", the last five when there are more.
std::string historial(const InformeFichero::Alumno& a) {
  constexpr std::size_t kVisibles = 5;
  std::string s;
  const std::size_t desde = a.intentos.size() > kVisibles ? a.intentos.size() - kVisibles : 0;
  if (desde > 0) s += "… → ";
  for (std::size_t i = desde; i < a.intentos.size(); ++i) {
    if (i > desde) s += " → ";
    s += textoIntento(a.intentos[i]);
  }
  return s + " %";
}

std::string celdaEnvios(const InformeFichero::Alumno& a) {
  if (a.intentos.size() <= 1) {
    return "<td data-v=\"" + std::to_string(a.envios) + "\">" + std::to_string(a.envios) + "</td>";
  }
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

std::string celdaDebil(const InformeFichero::Alumno& a) {
  if (a.categoriasDebiles.empty()) return "<td>" + escapaHtml(textoCategoriaDebil(a)) + "</td>";
  std::string s = "<td>";
  for (std::size_t i = 0; i < a.categoriasDebiles.size(); ++i) {
    const auto& t = a.categoriasDebiles[i];
    s += (i ? ", " : "") + entera(t.nombre + " " + cifraTasa(t.porcentaje, t.aciertos, t.total));
  }
  return s + "</td>";
}

std::string textoGrupo(const std::string& grupo) { return grupo.empty() ? "Sin grupo" : "Grupo " + grupo; }

std::string cifrasGrupo(const InformeFichero& f, const InformeFichero::Grupo& g) {
  const std::size_t n = g.hasta - g.desde;
  return std::to_string(n) + (n == 1 ? " alumno" : " alumnos") + " · media " + std::to_string(g.media) +
         " % · mediana " + std::to_string(g.mediana) + " % · " + std::to_string(g.bajoUmbral) +
         " por debajo del " + std::to_string(f.opciones.umbral) + " %";
}

// The most frequent wrong answers, as HTML.
std::string htmlErrores(const InformeFichero::Pregunta& p) {
  constexpr std::size_t kVisibles = 3;
  std::string s;
  for (std::size_t i = 0; i < p.errores.size() && i < kVisibles; ++i) {
    if (i) s += ", ";
    const auto& [respuesta, veces] = p.errores[i];
    s += respuesta.empty() ? std::string("(en blanco)") : entera("«" + respuesta + "»");
    s += " ×" + std::to_string(veces);
  }
  if (p.errores.size() > kVisibles) {
    const std::size_t resto = p.errores.size() - kVisibles;
    s += " y " + std::to_string(resto) + (resto == 1 ? " más" : " más distintas");
  }
  return s.empty() ? "—" : s;
}

// Whose answers a block of figures counts, as its headings say it.
struct Quien {
  std::string de;     // "Aciertos de la clase por categoría"
  std::string falla;  // "Lo que la clase falla: …"
  std::string entre;  // "Palabras, de la más difícil a la más fácil…"
};

Quien quienClase() { return {"de la clase", "Lo que la clase falla", ""}; }

Quien quienGrupo(const std::string& grupo) {
  if (grupo.empty())
    return {"de los alumnos sin grupo", "Lo que fallan los alumnos sin grupo",
            ", entre los alumnos sin grupo"};
  return {"del grupo " + grupo, "Lo que falla el grupo " + grupo, ", en el grupo " + grupo};
}

// The charts and the table of what was got wrong, for the class or a group.
std::string bloqueCifras(const InformeFichero::Cifras& c, const Quien& q, const char* h) {
  const std::string abre = std::string("<") + h + ">", cierra = std::string("</") + h + ">\n";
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
  if (!lectura.empty())
    s += "<p class=\"sub\">" + escapaHtml(lectura) +
         " <a href=\"../index.html\">Todos los correos leídos</a></p>\n";
  s += "<p class=\"sub\">Nota de la tabla: <b>" + textoNota(f.opciones.nota) +
       "</b>. <span class=\"marca\">▼</span> marca a quien queda por debajo del " + umbral + " %.</p>\n";
  s += std::string("<div id=\"controles\" data-orden=\"") +
       (f.opciones.orden == OrdenAlumnos::Apellido ? "apellido" : "nombre") +
       "\"></div>\n<p id=\"filtro\" hidden></p>\n";

  for (const auto& g : f.grupos) {
    s += "<section class=\"grupo\" data-grupo=\"" + escapaHtml(claveAlumno(g.nombre)) + "\" data-nombre=\"" +
         escapaHtml(textoGrupo(g.nombre)) + "\">\n<h2>" + escapaHtml(textoGrupo(g.nombre)) +
         "</h2>\n<p class=\"sub\">" + cifrasGrupo(f, g) + "</p>\n";
    s += "<div class=\"tabla\"><table class=\"alumnos ordenable\">\n<thead><tr><th aria-sort=\"ascending\">"
         "Alumno</th><th>Aciertos</th><th>Envíos (aciertos %)</th><th>Fecha</th><th>Categoría más débil</th>"
         "</tr></thead>\n<tbody>\n";
    for (std::size_t i = g.desde; i < g.hasta; ++i) {
      const auto& a = f.alumnos[i];
      s += std::string("<tr") + (a.bajoUmbral ? " class=\"bajo\"" : "") + " data-apellido=\"" +
           escapaHtml(claveApellido(a.alumno)) + "\" data-nombre=\"" + escapaHtml(claveAlumno(a.alumno)) +
           "\"><td>" + escapaHtml(a.alumno) + "</td><td class=\"n\" data-v=\"" + std::to_string(a.pa) +
           "\">" +
           (a.bajoUmbral ? "<span class=\"marca\" title=\"por debajo del " + umbral + " %\">▼</span> " : "") +
           std::to_string(a.pa) + " %</td>" + celdaEnvios(a) + "<td>" + escapaHtml(a.fecha) + "</td>" +
           celdaDebil(a) + "</tr>\n";
    }
    s += "</tbody>\n</table></div>\n";
    if (porGrupos) s += bloqueCifras(g.cifras, quienGrupo(g.nombre), "h3");
    s += "</section>\n";
  }

  s += "<section class=\"clase\">\n";
  if (porGrupos) {
    s += "<h2>Toda la clase</h2>\n<p class=\"sub\">Los " + std::to_string(f.grupos.size()) +
         " grupos juntos.</p>\n" + bloqueCifras(f.clase, quienClase(), "h3");
  } else {
    s += bloqueCifras(f.clase, quienClase(), "h2");
  }
  s += "</section>\n";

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
  s += ".</p>\n<script>" + std::string(kGuion) + "</script>\n</body>\n</html>\n";
  return s;
}

std::string tablaInforme(const InformeFichero& f) {
  std::string s(kBom);
  const std::string_view titulos[] = {"Alumno",
                                      "Grupo",
                                      "Aciertos %",
                                      "Fallos %",
                                      "Fecha",
                                      "Envíos",
                                      "Categoría más débil",
                                      "Aciertos de cada envío %",
                                      "Por debajo del umbral"};
  for (std::size_t i = 0; i < std::size(titulos); ++i) s += (i ? ";" : "") + campoCsv(titulos[i]);
  s += "\r\n";
  for (const auto& a : f.alumnos) {
    std::string intentos;
    for (const auto& i : a.intentos) intentos += (intentos.empty() ? "" : " → ") + textoIntento(i);
    s += campoCsv(a.alumno) + ";" + campoCsv(a.grupo) + ";" + std::to_string(a.pa) + ";" +
         std::to_string(a.pf) + ";" + campoCsv(a.fecha) + ";" + std::to_string(a.envios) + ";" +
         campoCsv(textoCategoriaDebil(a)) + ";" + campoCsv(intentos) + ";" + (a.bajoUmbral ? "sí" : "no") +
         "\r\n";
  }
  return s;
}

std::string senasCorreo(const CorreoDescartado& d) {
  std::string s;
  if (!d.remitente.empty()) s = "de " + d.remitente;
  if (!d.fecha.empty()) s += (s.empty() ? "" : ", ") + d.fecha;
  if (!d.origen.empty()) s += (s.empty() ? "" : "; ") + d.origen;
  return s.empty() ? s : " (" + s + ")";
}

std::string resumenLectura(const Informe& informe) {
  const int leidos = informe.leidos(), otros = informe.otros();
  const std::size_t defectuosos = informe.defectuosos().size();
  return std::to_string(leidos) + (leidos == 1 ? " correo leído: " : " correos leídos: ") +
         std::to_string(informe.deResultados()) + " de resultados, " + std::to_string(otros) +
         (otros == 1 ? " de otro asunto (no se usa) y " : " de otros asuntos (no se usan) y ") +
         std::to_string(defectuosos) +
         (defectuosos == 1 ? " que no se pudo leer" : " que no se pudieron leer") +
         (informe.repetidos() == 0   ? std::string()
          : informe.repetidos() == 1 ? "; 1 correo repetido (ya leído) cuenta una sola vez"
                                     : "; " + std::to_string(informe.repetidos()) +
                                           " correos repetidos (ya leídos) cuentan una sola vez") +
         ".";
}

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

std::string carpetaFichero(std::string_view fichero) {
  // Named as the word file is in the attachment's name.
  return parteFicheroResultados(utf8ACp1252(fichero));
}

}  // namespace telvio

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

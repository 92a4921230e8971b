// A person at the provider's pages, for the tests: follows the redirects with
// a cookie jar and fills each form as someone signing in would (any password),
// until the provider sends the browser back to the program's loopback address
// or shows a page without a form.
//   node navegante.mjs URL
// Environment: TELVIO_PRUEBA_CUENTA, the address to sign in as;
// TELVIO_PRUEBA_MODO: "entra" (default), "estado-falso" (the redirect back
// with another state, as a forged request would bring), "niega" (abort at the
// device code's confirmation), "cierra" (the person closes the browser at
// once); TELVIO_PRUEBA_DEMORA, milliseconds to wait before the first page;
// TELVIO_PRUEBA_PAGINA, a file for the last page's text (else printed).
// NODE_EXTRA_CA_CERTS trusts the tests' CA.
import { writeFileSync } from 'node:fs';

const cuenta = process.env.TELVIO_PRUEBA_CUENTA ?? 'profesora@telvio.test';
const modo = process.env.TELVIO_PRUEBA_MODO ?? 'entra';
const galletas = new Map();
let negado = false;  // the abort went: the next page is the last

function guardaGalletas(r) {
  const lista = r.headers.getSetCookie ? r.headers.getSetCookie()
    : (r.headers.get('set-cookie') ?? '').split(/,(?=\s*[^;,\s]+=)/).filter(Boolean);
  for (const g of lista) {
    const [par] = g.split(';');
    const i = par.indexOf('=');
    galletas.set(par.slice(0, i).trim(), par.slice(i + 1));
  }
}

async function pide(url, opciones = {}) {
  const cabeceras = { ...(opciones.headers ?? {}) };
  if (galletas.size) cabeceras.cookie = [...galletas].map(([k, v]) => `${k}=${v}`).join('; ');
  const r = await fetch(url, { ...opciones, headers: cabeceras, redirect: 'manual' });
  guardaGalletas(r);
  return r;
}

function formulario(html) {
  const f = html.match(/<form[^>]*action="([^"]*)"[^>]*>([\s\S]*?)<\/form>/);
  if (!f) return null;
  const campos = {};
  for (const m of f[2].matchAll(/<input([^>]*)>/g)) {
    const nombre = m[1].match(/name="([^"]*)"/)?.[1];
    if (!nombre) continue;
    campos[nombre] = m[1].match(/value="([^"]*)"/)?.[1] ?? '';
  }
  if ('login' in campos) campos.login = cuenta;
  if ('password' in campos) campos.password = 'cualquiera';
  if (modo === 'niega' && 'confirm' in campos) {
    campos.abort = 'yes';
    negado = true;
  }
  return { accion: f[1].replace(/&amp;/g, '&'), campos };
}

function termina(texto) {
  if (process.env.TELVIO_PRUEBA_PAGINA) writeFileSync(process.env.TELVIO_PRUEBA_PAGINA, texto);
  else console.log(texto);
  process.exit(0);
}

if (modo === 'cierra') process.exit(0);
await new Promise((listo) => setTimeout(listo, Number(process.env.TELVIO_PRUEBA_DEMORA ?? 0)));
let url = process.argv[2];
let opciones = {};
for (let paso = 0; paso < 30; ++paso) {
  if (url.startsWith('http://127.0.0.1') && modo === 'estado-falso') {
    const u = new URL(url);
    u.searchParams.set('state', 'falsificado');
    url = u.href;
  }
  const r = await pide(url, opciones);
  opciones = {};
  const destino = r.headers.get('location');
  if (r.status >= 300 && r.status < 400 && destino) {
    url = new URL(destino, url).href;
    continue;
  }
  const html = await r.text();
  const f = url.startsWith('http://127.0.0.1') || negado ? null : formulario(html);
  if (!f) {
    termina(html.replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ').trim());
  }
  url = new URL(f.accion, url).href;
  opciones = {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(f.campos).toString(),
  };
}
console.error('navegante: demasiados pasos');
process.exit(1);

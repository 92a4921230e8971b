// The teacher at a real browser, for the tests: Debian's Chromium, headless,
// driven by puppeteer-core through the provider's own sign-in pages (the
// login form, then the consent), until the provider sends it back to the
// program's loopback address; that last page's text goes to
// $TELVIO_PRUEBA_PAGINA (else printed).
//   node chromium.mjs URL
// Environment: TELVIO_PRUEBA_CUENTA, the address to sign in as; CHROMIUM, the
// browser (/usr/bin/chromium).
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const url = process.argv[2];
const cuenta = process.env.TELVIO_PRUEBA_CUENTA ?? 'profesora@telvio.test';
const perfil = mkdtempSync(join(tmpdir(), 'telvio-chromium-'));
// Without the background-networking flags Chromium keeps trying hosts this
// machine cannot reach; as root it will not start without --no-sandbox.
const opciones = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) opciones.push('--no-sandbox');

const navegador = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: perfil,
  args: opciones,
  // The provider's certificate comes from the tests' own CA, which is not in
  // Chromium's store.
  acceptInsecureCerts: true,
});
let salida = 1;
try {
  const pagina = await navegador.newPage();
  await pagina.goto(url, { waitUntil: 'load' });
  for (let paso = 0; paso < 10; ++paso) {
    if (new URL(pagina.url()).hostname === '127.0.0.1') {
      const texto = await pagina.evaluate(() => document.body.innerText);
      if (process.env.TELVIO_PRUEBA_PAGINA) writeFileSync(process.env.TELVIO_PRUEBA_PAGINA, texto);
      else console.log(texto);
      salida = 0;
      break;
    }
    if (await pagina.$('input[name="login"]')) {
      // The field may come filled from the program's login_hint: written over, as a person would.
      await pagina.$eval('input[name="login"]', (campo) => { campo.value = ''; });
      await pagina.type('input[name="login"]', cuenta);
      await pagina.type('input[name="password"]', 'cualquiera');
    }
    const enviar = await pagina.$('form button[type="submit"], form input[type="submit"]');
    if (!enviar) throw new Error(`una página sin formulario: ${pagina.url()}`);
    await Promise.all([pagina.waitForNavigation({ waitUntil: 'load' }), enviar.click()]);
  }
} catch (e) {
  console.error(e.message);
} finally {
  await navegador.close();
  rmSync(perfil, { recursive: true, force: true });
}
process.exit(salida);

// The mail tests' authorization server: oidc-provider as a school's provider
// would run it, over TLS with the tests' certificate, for one public client.
//   node proveedor.mjs CONFIG.json
// CONFIG: { puerto, cert, clave, cliente, claves (folder of Dovecot's key
// dict), ttlAcceso, ttlDispositivo, intervalo, ralentiza }
// Prints "listo" once it listens. Its login page takes any address as the
// account (the mailbox the token is for) and any password.
//
// What oidc-provider 8 leaves out of the device flow, and a provider such as
// Microsoft's does: an `interval` in the device authorization answer, and
// `slow_down` for a client that polls too fast. With `ralentiza`, the first poll
// of each device code is told to slow down, as a busy provider would, and from
// then on polls closer than the interval plus five seconds are too.
// GET /prueba/sondeos lists every poll: { code, ms, error } (error empty on a
// token).
import { readFileSync, writeFileSync, mkdirSync, chmodSync } from 'node:fs';
import { createServer } from 'node:https';
import { generateKeyPairSync, createHash } from 'node:crypto';
import querystring from 'node:querystring';
import Provider from 'oidc-provider';

const cfg = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const issuer = `https://localhost:${cfg.puerto}`;
const kid = 'prueba1';

const { privateKey, publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
const jwk = { ...privateKey.export({ format: 'jwk' }), kid, use: 'sig', alg: 'RS256' };
// Dovecot's key dict: <azp>/<alg>/<kid>, the PEM public key, readable by
// Dovecot's unprivileged authentication process whatever the umask.
mkdirSync(`${cfg.claves}/${cfg.cliente}/RS256`, { recursive: true });
writeFileSync(`${cfg.claves}/${cfg.cliente}/RS256/${kid}`, publicKey.export({ format: 'pem', type: 'spki' }));
for (const ruta of [cfg.claves, `${cfg.claves}/${cfg.cliente}`, `${cfg.claves}/${cfg.cliente}/RS256`]) {
  chmodSync(ruta, 0o755);
}
chmodSync(`${cfg.claves}/${cfg.cliente}/RS256/${kid}`, 0o644);

const recurso = 'https://correo.telvio.test/';
const provider = new Provider(issuer, {
  clients: [{
    client_id: cfg.cliente,
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    redirect_uris: ['http://127.0.0.1/'],
    response_types: ['code'],
    grant_types: ['authorization_code', 'refresh_token', 'urn:ietf:params:oauth:grant-type:device_code'],
  }],
  jwks: { keys: [jwk] },
  cookies: { keys: [createHash('sha256').update(String(Math.random())).digest('hex')] },
  pkce: { required: () => true, methods: ['S256'] },
  scopes: ['openid', 'offline_access', 'imap', 'smtp'],
  findAccount: async (ctx, id) => ({ accountId: id, claims: async () => ({ sub: id, email: id }) }),
  issueRefreshToken: async (ctx, client) => client.grantTypeAllowed('refresh_token'),
  rotateRefreshToken: true,
  extraTokenClaims: async (ctx, token) => (token.kind === 'AccessToken'
    ? { email: token.accountId, azp: token.clientId } : undefined),
  formats: {
    customizers: {
      // Dovecot 2.3 takes only "typ": "JWT" (as Microsoft's tokens have), not
      // the "at+jwt" of RFC 9068.
      jwt: async (ctx, token, jwt) => { jwt.header = { typ: 'JWT' }; },
    },
  },
  ttl: {
    AccessToken: cfg.ttlAcceso ?? 600,
    DeviceCode: cfg.ttlDispositivo ?? 600,
    RefreshToken: 3600,
    Grant: 3600,
    Interaction: 600,
    Session: 600,
  },
  features: {
    devInteractions: { enabled: true },
    deviceFlow: { enabled: true },
    revocation: { enabled: true },
    resourceIndicators: {
      enabled: true,
      defaultResource: () => recurso,
      useGrantedResource: () => true,
      getResourceServerInfo: () => ({
        scope: 'imap smtp',
        audience: recurso,
        accessTokenFormat: 'jwt',
        jwt: { sign: { alg: 'RS256' } },
      }),
    },
  },
});

const sondeos = [];
const ultimo = new Map();  // device code hash -> { ms, intervalo }
const intervalo = cfg.intervalo ?? 5;

provider.use(async (ctx, next) => {
  if (ctx.path === '/prueba/sondeos') {
    ctx.body = sondeos;
    return;
  }
  if (ctx.path === '/token' && ctx.method === 'POST') {
    const chunks = [];
    for await (const c of ctx.req) chunks.push(c);
    const cuerpo = Buffer.concat(chunks).toString();
    ctx.req.body = cuerpo;
    const p = querystring.parse(cuerpo);
    if (p.grant_type === 'urn:ietf:params:oauth:grant-type:device_code' && p.device_code) {
      const code = createHash('sha256').update(p.device_code).digest('hex').slice(0, 12);
      const ahora = Date.now();
      const antes = ultimo.get(code);
      const vez = { code, ms: ahora, error: '' };
      sondeos.push(vez);
      let exigido = antes ? antes.intervalo : intervalo;
      if (cfg.ralentiza && (!antes || ahora - antes.ms < exigido * 1000)) {
        exigido += 5;
        ultimo.set(code, { ms: ahora, intervalo: exigido });
        vez.error = 'slow_down';
        ctx.status = 400;
        ctx.body = { error: 'slow_down', error_description: 'you are polling too quickly' };
        return;
      }
      ultimo.set(code, { ms: ahora, intervalo: exigido });
      await next();
      vez.error = ctx.status === 200 ? '' : String(ctx.body?.error ?? ctx.status);
      return;
    }
  }
  await next();
  if (ctx.path === '/device/auth' && ctx.status === 200 && ctx.body) ctx.body.interval = intervalo;
});

const servidor = createServer({ cert: readFileSync(cfg.cert), key: readFileSync(cfg.clave) }, provider.callback());
servidor.listen(cfg.puerto, '127.0.0.1', () => console.log('listo'));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

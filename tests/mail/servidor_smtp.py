#!/usr/bin/python3
"""SMTP server with TLS (from the first byte, or after STARTTLS) and AUTH LOGIN,
for the mail tests.

Writes what it received to a JSON file after every session, and prints
"listo" once it accepts connections. Behaviours:
  normal          accepts the message
  rechaza-rcpt    rejects every recipient
  corta-data      closes the connection once the message data has arrived
  retiene-rcpt    holds its reply to RCPT until released
  retiene-250     takes the message, then holds its 250 until released
  sin-auth        lists no AUTH in its EHLO and takes mail from anyone
  auth-sin-login  offers AUTH PLAIN but not LOGIN
  tls-antiguo     speaks TLS 1.0 and 1.1 only
  starttls        greets in plain text, offers STARTTLS and AUTH only inside TLS
  sin-tls         plain text only: offers AUTH but no STARTTLS
  ocupado-rcpt    answers the first --rechazos RCPT commands "451 4.7.1" (busy), then accepts
  ocupado-datos   answers the first --rechazos messages "451 4.3.0" after their final dot,
                  keeping nothing of them, then accepts
  pide-app-password  refuses every login as Google does an account's own password
                  (a reply of two lines, 534-5.7.9)
The busy refusals given are counted as "ocupados" in the record.
A held reply is noted as "retenido" in the record; the test releases it by
creating the record's file name followed by ".suelta".
"""
import argparse
import asyncio
import os
import warnings
import json
import logging
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


# Our test server knowingly requires AUTH over implicit TLS, which aiosmtpd
# does not count as TLS, and reads the deprecated login_data: keep quiet.
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)
logging.getLogger("asyncio").setLevel(logging.CRITICAL)


class ControladorRapido(Controller):
    """Controller that checks it is up with a bare TCP connection: the stock check
    waits a whole second for a greeting over TLS. `al_auth` is told of every AUTH
    command, whether or not the server offers it."""

    al_auth = None

    def _trigger_server(self):
        with socket.create_connection((self.hostname, self.port), 1.0):
            pass

    def factory(self):
        al_auth = self.al_auth

        class SmtpVigilado(SMTP):
            async def smtp_AUTH(self, arg):
                if al_auth:
                    al_auth()
                return await super().smtp_AUTH(arg)

        return SmtpVigilado(self.handler, **self.SMTP_kwargs)


def frente_tls(ctx, puerto, puerto_interno):
    """TLS on `puerto` in front of the plain server on `puerto_interno`, one
    blocking thread per connection. aiosmtpd's own TLS, on asyncio, drops a
    refused handshake without sending its alert; a real server sends it."""
    escucha = socket.socket()
    escucha.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    escucha.bind(("127.0.0.1", puerto))
    escucha.listen(8)

    def bombea(origen, destino):
        try:
            while True:
                datos = origen.recv(4096)
                if not datos:
                    break
                destino.sendall(datos)
        except OSError:
            pass
        for s in (origen, destino):
            try:
                s.close()
            except OSError:
                pass

    def atiende(conexion):
        try:
            tls = ctx.wrap_socket(conexion, server_side=True)
        except (ssl.SSLError, OSError):
            conexion.close()
            return
        interno = socket.create_connection(("127.0.0.1", puerto_interno))
        threading.Thread(target=bombea, args=(interno, tls), daemon=True).start()
        bombea(tls, interno)

    def acepta():
        while True:
            conexion, _ = escucha.accept()
            threading.Thread(target=atiende, args=(conexion,), daemon=True).start()

    threading.Thread(target=acepta, daemon=True).start()


def puerto_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--puerto", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--clave", required=True)
    p.add_argument("--registro", required=True)
    p.add_argument("--usuario", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--modo", default="normal")
    p.add_argument("--rechazos", type=int, default=1,
                   help="how many busy refusals the ocupado-* modes give before accepting")
    p.add_argument("--sin-registro", action="store_true",
                   help="record nothing (for benchmarks sending thousands of messages)")
    a = p.parse_args()

    registro = {"auth": [], "ordenes_auth": 0, "mensajes": [], "quit": 0, "mail": 0,
                "retenido": "", "ocupados": 0}

    def ocupado():
        """True while the busy refusals are not all given; counts this one."""
        with cerrojo:
            if registro["ocupados"] >= a.rechazos:
                return False
            registro["ocupados"] += 1
            guarda()
            return True
    cerrojo = threading.Lock()

    def guarda():
        if a.sin_registro:
            return
        with open(a.registro + ".tmp", "w", encoding="utf-8") as f:
            json.dump(registro, f)
        os.replace(a.registro + ".tmp", a.registro)

    def autentica(server, session, envelope, mecanismo, datos):
        ok = (isinstance(datos, LoginPassword)
              and datos.login.decode() == a.usuario
              and datos.password.decode() == a.password)
        with cerrojo:
            registro["auth"].append({"mecanismo": mecanismo, "ok": ok})
            guarda()
        if a.modo == "pide-app-password":
            return AuthResult(success=False, handled=False, message=(
                "534-5.7.9 Application-specific password required. Learn more at\r\n"
                "534 5.7.9  https://support.google.com/mail/?p=InvalidSecondFactor x1-2026 - gsmtp"))
        # handled=False: aiosmtpd answers 535 itself when the login fails.
        return AuthResult(success=ok, handled=False)

    def orden_auth():
        with cerrojo:
            registro["ordenes_auth"] += 1
            guarda()

    async def retiene(respuesta):
        with cerrojo:
            registro["retenido"] = respuesta
            guarda()
        for _ in range(2000):
            if os.path.exists(a.registro + ".suelta"):
                return
            await asyncio.sleep(0.01)

    class Manejador:
        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            with cerrojo:
                registro["mail"] += 1
                guarda()
            envelope.mail_from = address
            envelope.mail_options.extend(mail_options)
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if a.modo == "rechaza-rcpt":
                return "550 5.1.1 Buzon desconocido"
            if a.modo == "retiene-rcpt":
                await retiene("rcpt")
            if a.modo == "ocupado-rcpt" and ocupado():
                return "451 4.7.1 Servidor ocupado, vuelva a intentarlo"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if a.modo == "ocupado-datos" and ocupado():
                return "451 4.3.0 Cola llena, vuelva a intentarlo"
            with cerrojo:
                registro["mensajes"].append({
                    "de": envelope.mail_from,
                    "para": envelope.rcpt_tos,
                    # latin-1 keeps every byte as one character
                    "datos": envelope.original_content.decode("latin-1"),
                })
                guarda()
            if a.modo == "corta-data":
                server.transport.abort()
                return "250 OK"
            if a.modo == "retiene-250":
                await retiene("250")
            return "250 Message accepted for delivery"

        async def handle_QUIT(self, server, session, envelope):
            with cerrojo:
                registro["quit"] += 1
                guarda()
            return "221 Bye"

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    if a.modo == "tls-antiguo":
        # OpenSSL 3 allows these versions only at security level 0 (this
        # server's own setting; the client under test is left as it is).
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
    ctx.load_cert_chain(a.cert, a.clave)
    opciones = {"auth_required": True, "auth_require_tls": False}
    if a.modo == "sin-auth":
        # aiosmtpd hides AUTH where it requires TLS, as it does not count
        # implicit TLS: an EHLO without AUTH from a server that relays for anyone.
        opciones = {"auth_required": False, "auth_require_tls": True}
    elif a.modo == "auth-sin-login":
        opciones["auth_exclude_mechanism"] = ["LOGIN"]
    elif a.modo == "starttls":
        opciones = {"auth_required": True, "auth_require_tls": True, "require_starttls": True,
                    "tls_context": ctx}
    ControladorRapido.al_auth = staticmethod(orden_auth)
    if a.modo == "tls-antiguo":
        interno = puerto_libre()
        c = ControladorRapido(Manejador(), hostname="127.0.0.1", port=interno,
                              authenticator=autentica, decode_data=False, **opciones)
        c.start()
        frente_tls(ctx, a.puerto, interno)
    else:
        directo = a.modo not in ("starttls", "sin-tls")
        c = ControladorRapido(Manejador(), hostname="127.0.0.1", port=a.puerto,
                              ssl_context=ctx if directo else None,
                              authenticator=autentica, decode_data=False, **opciones)
        c.start()
    guarda()
    print("listo", flush=True)
    try:
        # Ends when the test closes our standard input.
        sys.stdin.read()
    finally:
        c.stop()


if __name__ == "__main__":
    main()

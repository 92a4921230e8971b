#!/usr/bin/python3
"""SMTP server with TLS from the first byte and AUTH LOGIN, for the mail tests.

Writes what it received to a JSON file after every session, and prints
"listo" once it accepts connections. Behaviours:
  normal        accepts the message
  rechaza-rcpt  rejects every recipient
  corta-data    closes the connection once the message data has arrived
"""
import argparse
import warnings
import json
import logging
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


# Our test server knowingly requires AUTH over implicit TLS, which aiosmtpd
# does not count as TLS, and reads the deprecated login_data: keep quiet.
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)


class ControladorRapido(Controller):
    """Controller that checks it is up with a bare TCP connection: the stock check
    waits a whole second for a greeting over TLS."""

    def _trigger_server(self):
        with socket.create_connection((self.hostname, self.port), 1.0):
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--puerto", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--clave", required=True)
    p.add_argument("--registro", required=True)
    p.add_argument("--usuario", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--modo", default="normal")
    p.add_argument("--sin-registro", action="store_true",
                   help="record nothing (for benchmarks sending thousands of messages)")
    a = p.parse_args()

    registro = {"auth": [], "mensajes": [], "quit": 0}
    cerrojo = threading.Lock()

    def guarda():
        if a.sin_registro:
            return
        with open(a.registro + ".tmp", "w", encoding="utf-8") as f:
            json.dump(registro, f)
        import os
        os.replace(a.registro + ".tmp", a.registro)

    def autentica(server, session, envelope, mecanismo, datos):
        ok = (isinstance(datos, LoginPassword)
              and datos.login.decode() == a.usuario
              and datos.password.decode() == a.password)
        with cerrojo:
            registro["auth"].append({"mecanismo": mecanismo, "ok": ok})
            guarda()
        # handled=False: aiosmtpd answers 535 itself when the login fails.
        return AuthResult(success=ok, handled=False)

    class Manejador:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if a.modo == "rechaza-rcpt":
                return "550 5.1.1 Buzon desconocido"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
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
            return "250 Message accepted for delivery"

        async def handle_QUIT(self, server, session, envelope):
            with cerrojo:
                registro["quit"] += 1
                guarda()
            return "221 Bye"

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.clave)
    c = ControladorRapido(Manejador(), hostname="127.0.0.1", port=a.puerto, ssl_context=ctx,
                   authenticator=autentica, auth_required=True, auth_require_tls=False,
                   decode_data=False)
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

#!/usr/bin/python3
"""Reads the program as a screen reader does.

The program (argv[1], with the word file argv[2]) runs under a private X
server with a private session bus and the desktop's accessibility bus
(at-spi2-core); its tree is read over AT-SPI with pyatspi and checked for the
roles, names, states and values of the self-drawn controls and the answer
fields. Everything started here is stopped by its process id.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

PLAZO = 30  # seconds for any one thing to get ready


def espera(condicion, que, plazo=PLAZO):
    fin = time.monotonic() + plazo
    while True:
        valor = condicion()
        if valor:
            return valor
        if time.monotonic() > fin:
            raise TimeoutError(que)
        time.sleep(0.05)


class Entorno:
    """X server, session bus, accessibility bus and the program."""

    def __init__(self, programa, fichero):
        self.procesos = []
        self.dir = tempfile.TemporaryDirectory(prefix="telvio-atspi-")
        d = self.dir.name
        lectura, escritura = os.pipe()
        self.arranca(["Xvfb", "-displayfd", str(escritura), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp"], pass_fds=(escritura,))
        os.close(escritura)
        with os.fdopen(lectura) as f:
            pantalla = f.readline().strip()
        if not pantalla:
            raise RuntimeError("Xvfb gave no display")
        bus = os.path.join(d, "bus")
        self.env = dict(os.environ, DISPLAY=":" + pantalla,
                        DBUS_SESSION_BUS_ADDRESS="unix:path=" + bus,
                        XDG_RUNTIME_DIR=d, XDG_CONFIG_HOME=os.path.join(d, "config"),
                        QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.pop("NO_AT_BRIDGE", None)
        self.env.pop("QT_ACCESSIBILITY", None)
        self.arranca(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + bus])
        espera(lambda: os.path.exists(bus), "session bus")
        self.arranca(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1",
                      "--screen-reader=1"])
        espera(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True).returncode == 0,
            "accessibility bus")
        self.programa = self.arranca([programa, fichero], stdout=subprocess.PIPE, text=True)
        linea = self.programa.stdout.readline().split()
        self.programa.stdout.close()
        if not linea or linea[0] != "listo":
            raise RuntimeError("the program did not get ready: %r" % linea)
        self.aciertos, self.fallos = int(linea[1]), int(linea[2])

    def arranca(self, orden, **opciones):
        p = subprocess.Popen(orden, env=getattr(self, "env", None), **opciones)
        self.procesos.append(p)
        return p

    def cierra(self):
        for p in reversed(self.procesos):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.dir.cleanup()


def nodo(acc):
    """What a screen reader gets of one object."""
    estados = acc.getState()
    n = {"rol": acc.getRoleName(), "nombre": acc.name, "descripcion": acc.description,
         "estados": {pyatspi.stateToString(s) for s in estados.getStates()}, "acc": acc}
    return n


def arbol(acc, profundidad=0):
    yield acc
    if profundidad > 30:
        return
    for i in range(acc.childCount):
        hijo = acc.getChildAtIndex(i)
        if hijo is not None:
            yield from arbol(hijo, profundidad + 1)


class LecturaDePantalla(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.entorno = Entorno(sys.argv[1], sys.argv[2])
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.entorno.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = cls.entorno.env["DISPLAY"]
        global pyatspi
        import pyatspi
        pid = cls.entorno.programa.pid

        def aplicacion():
            escritorio = pyatspi.Registry.getDesktop(0)
            for i in range(escritorio.childCount):
                app = escritorio.getChildAtIndex(i)
                if app is not None and app.get_process_id() == pid:
                    return app
            return None

        app = espera(aplicacion, "the program on the accessibility bus")

        def completo():
            nodos = [nodo(a) for a in arbol(app)]
            return nodos if any(n["rol"] == "list" for n in nodos) else None

        cls.nodos = espera(completo, "the word panel in the tree")

    @classmethod
    def tearDownClass(cls):
        cls.entorno.cierra()

    def busca(self, rol, nombre):
        hallados = [n for n in self.nodos if n["rol"] == rol and n["nombre"] == nombre]
        self.assertEqual(len(hallados), 1, "%s %r: %d found among %s" % (
            rol, nombre, len(hallados),
            sorted({(n["rol"], n["nombre"]) for n in self.nodos})))
        return hallados[0]

    def test_el_panel_es_una_lista_de_palabras_con_la_resaltada_como_actual(self):
        lista = [n for n in self.nodos if n["rol"] == "list"]
        self.assertEqual(len(lista), 1)
        self.assertEqual(lista[0]["nombre"], "Palabras")
        panel = lista[0]["acc"]
        items = [nodo(panel.getChildAtIndex(i)) for i in range(panel.childCount)]
        self.assertEqual([i["nombre"] for i in items], ["niñas", "deshacer"])
        self.assertEqual({i["rol"] for i in items}, {"list item"})
        self.assertIn("focused", lista[0]["estados"])
        self.assertNotIn("selected", items[0]["estados"])
        self.assertIn("selected", items[1]["estados"])
        self.assertIn("focused", items[1]["estados"])

    def test_las_casillas_dicen_que_palabra_esta_elegida(self):
        self.assertIn("checked", self.busca("check box", "niñas")["estados"])
        self.assertNotIn("checked", self.busca("check box", "deshacer")["estados"])

    def test_los_botones_de_la_barra_con_su_tecla(self):
        for nombre, tecla in [("Palabras", "p"), ("Datos Alumno", "d"), ("Información", "i"),
                              ("Enviar correo", "e")]:
            with self.subTest(nombre):
                boton = self.busca("push button", nombre)
                accion = boton["acc"].queryAction()
                nombres = [accion.getName(i).lower() for i in range(accion.nActions)]
                self.assertIn("press", nombres)
                atajo = accion.getKeyBinding(nombres.index("press"))
                self.assertEqual(atajo.lower().replace("<alt>", "alt+"), "alt+" + tecla)

    def test_la_etiqueta_estadistica(self):
        self.assertEqual(len([n for n in self.nodos
                              if n["rol"] == "label" and n["nombre"] == "Estadística"]), 2)

    def test_los_indicadores_dan_el_porcentaje(self):
        self.assertEqual(self.entorno.aciertos + self.entorno.fallos, 100)
        self.assertGreater(self.entorno.fallos, 0)
        for nombre, valor in [("%Aciertos", self.entorno.aciertos), ("%Fallos", self.entorno.fallos)]:
            with self.subTest(nombre):
                indicador = [n for n in self.nodos if n["nombre"] == nombre and n["rol"] == "progress bar"]
                self.assertEqual(len(indicador), 1, nombre)
                v = indicador[0]["acc"].queryValue()
                self.assertEqual(v.currentValue, valor)
                self.assertEqual((v.minimumValue, v.maximumValue), (0, 100))

    def test_los_campos_llevan_el_nombre_de_su_rotulo_y_se_lee_la_correccion(self):
        casos = [("LEXEMA", "nin -> niñ", "Fallo"), ("PREFIJO", "", "Acierto"),
                 ("GÉNERO", "a", "Acierto"), ("NÚMERO", "s", "Acierto")]
        for nombre, texto, resultado in casos:
            with self.subTest(nombre):
                campo = self.busca("text", nombre)
                t = campo["acc"].queryText()
                self.assertEqual(t.getText(0, -1), texto)
                self.assertEqual(campo["descripcion"], resultado)


if __name__ == "__main__":
    warnings.simplefilter("ignore", DeprecationWarning)
    warnings.simplefilter("ignore", ImportWarning)
    if os.environ.get("TELVIO_ATSPI_MUESTRA"):
        # Lists what a screen reader gets, for a look by hand.
        LecturaDePantalla.setUpClass()
        try:
            for n in LecturaDePantalla.nodos:
                if n["nombre"] or n["rol"] in ("list item", "check box"):
                    print(n["rol"], repr(n["nombre"]), repr(n["descripcion"]), sorted(n["estados"]))
        finally:
            LecturaDePantalla.tearDownClass()
        sys.exit(0)
    unittest.main(argv=sys.argv[:1], verbosity=2)

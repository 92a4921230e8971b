#!/usr/bin/env python3
"""Writes Image2.svg, the lesson on lexemes and morphemes of the help page
(601 x 385). The examples table is data below; run again after editing it."""
from xml.sax.saxutils import escape

ANCHO, ALTO = 601, 385
# How much of the picture the help page shows below its text.
VISIBLE = 366
LETRA = "DejaVu Sans"
ESTRECHA = "DejaVu Sans Condensed"
TITULO = "Comic Neue"

C_LEXEMA = "#b8322a"
C_DERIV = "#1d5fa8"
C_FLEX = "#1f7a3d"
C_TEXTO = "#222222"
C_FONDO = "#fffdf5"

# Word, then its parts in the order they are written, each with its kind:
# L lexeme, P prefix, I infix, S suffix, D ending, G gender, N number.
EJEMPLOS = [
    [("niñ", "L"), ("a", "G"), ("s", "N")],
    [("árbol", "L"), ("es", "N")],
    [("pec", "L"), ("es", "N")],
    [("joven", "L"), ("c", "I"), ("it", "S"), ("a", "G"), ("s", "N")],
    [("re", "P"), ("des", "P"), ("cubr", "L"), ("ir", "D")],
    [("cant", "L"), ("ábamos", "D")],
]
COLUMNAS = [("LEXEMA", "L"), ("PREFIJO", "P"), ("INFIJO", "I"), ("SUFIJO", "S"),
            ("DESINENCIA", "D"), ("GÉNERO", "G"), ("NÚMERO", "N")]
COLOR = {"L": C_LEXEMA, "P": C_DERIV, "I": C_DERIV, "S": C_DERIV,
         "D": C_FLEX, "G": C_FLEX, "N": C_FLEX}


def respuesta(partes):
    """What the pupil types in one field: the parts of one kind as they appear
    in the word, joined by a hyphen, with none at the edges."""
    return "-".join(partes)


def texto(x, y, contenido, tam=10, color=C_TEXTO, familia=LETRA, negrita=False,
          ancla="start", cursiva=False, clase=None):
    atributos = (f'x="{x}" y="{y}" font-family="{familia}" font-size="{tam}" fill="{color}"'
                 f' text-anchor="{ancla}"')
    if clase:
        # The table's cells are marked, so that a test can read what the
        # lesson tells the pupil to type.
        atributos = f'class="{clase}" ' + atributos
    if negrita:
        atributos += ' font-weight="bold"'
    if cursiva:
        atributos += ' font-style="italic"'
    return f"<text {atributos}>{contenido}</text>"


def span(contenido, color=None, negrita=False, cursiva=False):
    a = ""
    if color:
        a += f' fill="{color}"'
    if negrita:
        a += ' font-weight="bold"'
    if cursiva:
        a += ' font-style="italic"'
    return f"<tspan{a}>{escape(contenido)}</tspan>"


def palabra_partida(partes):
    """The word with its parts joined by hyphens, each in the colour of its kind."""
    trozos = []
    for i, (parte, clase) in enumerate(partes):
        if i:
            trozos.append(span("-", "#777777"))
        trozos.append(span(parte, COLOR[clase], negrita=clase == "L"))
    return "".join(trozos)


def caja(x, y, w, h, color, titulo):
    return [
        f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="#ffffff" '
        f'stroke="{color}" stroke-width="1.5"/>',
        f'<path d="M{x} {y + 6} a6 6 0 0 1 6 -6 h{w - 12} a6 6 0 0 1 6 6 v12 h-{w} Z" fill="{color}"/>',
        texto(x + w / 2, y + 14, escape(titulo), 11, "#ffffff", LETRA, True, "middle"),
    ]


def lineas(x, y, filas, salto=12.8, tam=10):
    """Lines of mixed spans; each row is a list of (text, colour, bold, italic)."""
    salida = []
    for i, fila in enumerate(filas):
        contenido = "".join(span(t, c, b, k) for t, c, b, k in fila)
        salida.append(texto(x, y + i * salto, contenido, tam, C_TEXTO, ESTRECHA))
    return salida


def t(s, color=None, negrita=False, cursiva=False):
    return (s, color, negrita, cursiva)


def main():
    e = []
    e.append(f'<rect x="0" y="0" width="{ANCHO}" height="{ALTO}" fill="{C_FONDO}"/>')
    # Title band.
    e.append(f'<rect x="0" y="0" width="{ANCHO}" height="26" fill="#008080"/>')
    e.append(texto(12, 20, "LEXEMAS Y MORFEMAS", 19, "#ffffff", TITULO, True))
    e.append(texto(ANCHO - 12, 18, "Las partes de la palabra", 12, "#e6f4f4", LETRA, False,
                   "end", True))

    # Three boxes of definitions.
    y0, alto, salto = 30, 126, 11.6
    e += caja(6, y0, 172, alto, C_LEXEMA, "LEXEMA")
    e += lineas(13, y0 + 29, [
        [t("Es la parte de la palabra que")],
        [t("lleva el "), t("significado principal", None, True)],
        [t("(léxico). Las palabras de una")],
        [t("misma familia comparten el")],
        [t("lexema: "), t("pan", C_LEXEMA, True), t(", "), t("pan", C_LEXEMA, True), t("adero,")],
        [t("   "), t("pan", C_LEXEMA, True), t("ecillo, em"), t("pan", C_LEXEMA, True), t("ar.")],
        [t("Los "), t("morfemas", None, True), t(" se unen al lexema.")],
        [t("Pueden ser "), t("derivativos", C_DERIV, True), t(" o")],
        [t("flexivos", C_FLEX, True), t(".")],
    ], salto)

    # The interfix is not a derivational morpheme: it has a box of its own.
    alto_deriv = 62
    e += caja(184, y0, 222, alto_deriv, C_DERIV, "MORFEMAS DERIVATIVOS")
    e += lineas(191, y0 + 29, [
        [t("Forman palabras nuevas.")],
        [t("Prefijo:", C_DERIV, True), t(" va delante: "), t("des", C_DERIV, True),
         t("-hac-er, "), t("in", C_DERIV, True), t("-útil")],
        [t("Sufijo:", C_DERIV, True), t(" va detrás: gat-"), t("it", C_DERIV, True),
         t("-o, zapat-"), t("er", C_DERIV, True), t("-o")],
    ], salto)
    y_inter = y0 + alto_deriv + 4
    e += caja(184, y_inter, 222, alto - alto_deriv - 4, C_DERIV, "INTERFIJO (en INFIJO)")
    e += lineas(191, y_inter + 29, [
        [t("No tiene significado ni forma palabras")],
        [t("nuevas: une el lexema y el sufijo.")],
        [t("joven-"), t("c", C_DERIV, True), t("-it-o, ladron-"), t("z", C_DERIV, True),
         t("-uel-o")],
    ], salto)

    e += caja(412, y0, 183, alto, C_FLEX, "MORFEMAS FLEXIVOS")
    e += lineas(419, y0 + 29, [
        [t("No forman palabras nuevas:")],
        [t("dan "), t("información gramatical", None, True), t(".")],
        [t("Género:", C_FLEX, True), t(" niñ-"), t("o", C_FLEX, True), t(", niñ-"),
         t("a", C_FLEX, True), t(", solo si")],
        [t("   hay pareja en -o/-a.")],
        [t("Número:", C_FLEX, True), t(" niñ-a-"), t("s", C_FLEX, True), t(", árbol-"),
         t("es", C_FLEX, True), t("; en")],
        [t("   singular queda vacío.")],
        [t("Desinencia:", C_FLEX, True), t(" en los verbos, una")],
        [t("   sola, con su vocal: cant-"), t("ar", C_FLEX, True), t(",")],
        [t("   com-"), t("er", C_FLEX, True), t(", cant-"), t("amos", C_FLEX, True),
         t(", com-"), t("ías", C_FLEX, True)],
    ], salto)

    # The table of analysed words.
    ty = y0 + alto + 3
    e.append(texto(8, ty + 11, "Ejemplos analizados", 12, "#006666", TITULO, True))
    e.append(texto(ANCHO - 8, ty + 11, "En cada recuadro se escribe lo que muestra su rótulo.",
                   10, "#006666", ESTRECHA, False, "end", True))
    x_col = [6, 112]
    ancho_col = (ANCHO - 6 - x_col[1]) / len(COLUMNAS)
    for i in range(1, len(COLUMNAS)):
        x_col.append(x_col[1] + i * ancho_col)
    x_col.append(ANCHO - 6)
    cab_y, cab_h, fila_h = ty + 15, 16, 14
    # Header.
    e.append(f'<rect x="{x_col[0]}" y="{cab_y}" width="{x_col[1] - x_col[0]}" height="{cab_h}" '
             f'fill="#555555"/>')
    e.append(texto((x_col[0] + x_col[1]) / 2, cab_y + 12, "PALABRA", 10, "#ffffff", LETRA, True,
                   "middle"))
    for i, (nombre, clase) in enumerate(COLUMNAS):
        xa, xb = x_col[i + 1], x_col[i + 2]
        e.append(f'<rect x="{xa:.1f}" y="{cab_y}" width="{xb - xa:.1f}" height="{cab_h}" '
                 f'fill="{COLOR[clase]}"/>')
        e.append(texto(f"{(xa + xb) / 2:.1f}", cab_y + 12, escape(nombre), 9.5, "#ffffff", ESTRECHA,
                       True, "middle"))
    # Rows.
    for r, partes in enumerate(EJEMPLOS):
        y = cab_y + cab_h + r * fila_h
        fondo = "#ffffff" if r % 2 == 0 else "#eef5f5"
        e.append(f'<rect x="{x_col[0]}" y="{y:.1f}" width="{x_col[-1] - x_col[0]}" '
                 f'height="{fila_h}" fill="{fondo}"/>')
        e.append(texto(x_col[0] + 6, f"{y + 11:.1f}", palabra_partida(partes), 11, C_TEXTO, LETRA,
                       clase="palabra"))
        por_clase = {}
        for parte, clase in partes:
            por_clase.setdefault(clase, []).append(parte)
        for i, (_, clase) in enumerate(COLUMNAS):
            if clase in por_clase:
                xa, xb = x_col[i + 1], x_col[i + 2]
                e.append(texto(f"{(xa + xb) / 2:.1f}", f"{y + 11:.1f}",
                               escape(respuesta(por_clase[clase])), 11, COLOR[clase], LETRA,
                               clase == "L", "middle", clase="respuesta"))
    fin_y = cab_y + cab_h + len(EJEMPLOS) * fila_h
    # Grid.
    for x in x_col:
        e.append(f'<line x1="{x:.1f}" y1="{cab_y}" x2="{x:.1f}" y2="{fin_y:.1f}" stroke="#9aa5a5" '
                 f'stroke-width="0.8"/>')
    for r in range(len(EJEMPLOS) + 1):
        y = cab_y + cab_h + r * fila_h
        e.append(f'<line x1="{x_col[0]}" y1="{y:.1f}" x2="{x_col[-1]}" y2="{y:.1f}" '
                 f'stroke="#9aa5a5" stroke-width="0.8"/>')
    e.append(f'<rect x="{x_col[0]}" y="{cab_y}" width="{x_col[-1] - x_col[0]}" '
             f'height="{fin_y - cab_y:.1f}" fill="none" stroke="#445555" stroke-width="1.2"/>')

    # How to type the parts, under the table.
    negro = C_TEXTO
    reglas = [
        [t("Cada parte se escribe como está en la palabra", None, True), t(", en "),
         t("minúsculas", None, True), t(" y con sus tildes: árboles \u2192 "),
         t("árbol", C_LEXEMA, True), t("; camiones \u2192 "), t("camion", C_LEXEMA, True), t(",")],
        [t("sin tilde, como está en la palabra. "),
         t("Se escribe la parte misma, no su nombre", None, True), t(": "), t("a", C_FLEX, True),
         t(", no femenino.")],
        [t("La parte que la palabra no tiene se deja vacía", None, True),
         t(". Sin guiones al principio ni al final; un "), t("guion", None, True),
         t(" solo entre dos partes")],
        [t("de la misma categoría, "), t("en el orden de la palabra", None, True), t(": "),
         t("re-des", C_DERIV, True), t(", "), t("al-idad", C_DERIV, True), t(" (no idad-al).")],
        [t("En singular, NÚMERO queda vacío", None, True), t(". "),
         t("GÉNERO solo si hay pareja en -o/-a", None, True), t(" (niño/niña); el sufijo, sin esa vocal: zapat-"),
         t("er", C_DERIV, True), t("-o.")],
        [t("Un verbo es lexema + una sola DESINENCIA", None, True),
         t(", con su vocal temática, también en el infinitivo (cant-ar, cant-amos).")],
        [t("pez \u2192 "), t("pec", C_LEXEMA, True), t("-es es una "), t("regla de ortografía", None, True),
         t(" (c delante de e); tierra \u2192 "), t("terr", C_LEXEMA, True), t("-estre es un "),
         t("cambio del lexema", None, True), t(".")],
    ]
    # The page shows the picture's top VISIBLE pixels; the rest is margin.
    caja_y = fin_y + 4
    e.append(f'<rect x="6" y="{caja_y:.1f}" width="{ANCHO - 12}" height="{VISIBLE - caja_y - 4:.1f}" '
             f'rx="4" fill="#fff6d8" stroke="#d8c27a" stroke-width="1"/>')
    e += lineas(12, caja_y + 12, reglas, 11.4, 10)

    cuerpo = "\n  ".join(e)
    svg = f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- The lesson of the help page: lexemes and morphemes, written by leccion.py. -->
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" xml:space="preserve"
     width="{ANCHO}" height="{ALTO}" viewBox="0 0 {ANCHO} {ALTO}">
  {cuerpo}
</svg>
'''
    with open("Image2.svg", "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()

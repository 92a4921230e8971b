#!/usr/bin/env python3
"""Writes the four parchment strips that frame the main window's pages.

The strips are cut from one sheet laid over the whole window (699 x 601, with
the 33-pixel toolbar on top), so the grain runs on across their joints:

  Image3  top     0,33   699 x 24
  Image1  left    0,57    41 x 527
  Image4  right 687,57    12 x 527
  Image5  bottom  0,584  699 x 17

A brown rule runs 3 pixels outside the page area, and the outer edges darken
as old paper does. Run it again after changing the look; the output is fixed
by the seed.
"""
import random

ANCHO, ALTO = 699, 601
PAGINA = (41, 57, 687, 584)  # left, top, right, bottom of the page area (exclusive)
TIRAS = {
    "Image3": (0, 33, 699, 24),
    "Image1": (0, 57, 41, 527),
    "Image4": (687, 57, 12, 527),
    "Image5": (0, 584, 699, 17),
}
FONDO = "#efe0b4"
TINTA = "#7a5226"
OSCURO = "#6b4a1c"

rnd = random.Random(1967)


def grano():
    """Speckles and fibres over the whole window, in window coordinates."""
    marcas = []
    for _ in range(2600):
        x, y = rnd.uniform(0, ANCHO), rnd.uniform(33, ALTO)
        r = rnd.choice((0.5, 0.6, 0.8, 1.0, 1.3))
        color = rnd.choice(("#a07840", "#8a6530", "#c9a76a", "#fff6dc"))
        op = rnd.uniform(0.15, 0.45)
        marcas.append(("punto", x, y, r, color, op))
    for _ in range(700):
        x, y = rnd.uniform(0, ANCHO), rnd.uniform(33, ALTO)
        largo = rnd.uniform(4, 14)
        inclina = rnd.uniform(-2.5, 2.5)
        color = rnd.choice(("#b08a4c", "#d8bf86", "#fff4d4"))
        op = rnd.uniform(0.2, 0.5)
        marcas.append(("fibra", x, y, largo, inclina, color, op))
    for _ in range(90):
        x, y = rnd.uniform(0, ANCHO), rnd.uniform(33, ALTO)
        marcas.append(("mancha", x, y, rnd.uniform(5, 16), rnd.uniform(3, 9),
                       rnd.choice(("#c9a25e", "#e6cf98", "#b8904f")), rnd.uniform(0.08, 0.2)))
    return marcas


def dentro(m, x0, y0, w, h):
    margen = 18
    return x0 - margen <= m[1] <= x0 + w + margen and y0 - margen <= m[2] <= y0 + h + margen


def pinta_marca(m, x0, y0):
    if m[0] == "punto":
        _, x, y, r, c, op = m
        return f'<circle cx="{x - x0:.1f}" cy="{y - y0:.1f}" r="{r}" fill="{c}" fill-opacity="{op:.2f}"/>'
    if m[0] == "fibra":
        _, x, y, l, k, c, op = m
        return (f'<path d="M{x - x0:.1f} {y - y0:.1f} q{l / 2:.1f} {k:.1f} {l:.1f} 0" stroke="{c}" '
                f'stroke-opacity="{op:.2f}" stroke-width="0.7" fill="none"/>')
    _, x, y, rx, ry, c, op = m
    return (f'<ellipse cx="{x - x0:.1f}" cy="{y - y0:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" '
            f'fill="{c}" fill-opacity="{op:.2f}"/>')


def sombra(ident, x1, y1, x2, y2, opacidad):
    return (f'<linearGradient id="{ident}" gradientUnits="userSpaceOnUse" x1="{x1}" y1="{y1}" '
            f'x2="{x2}" y2="{y2}"><stop offset="0" stop-color="{OSCURO}" stop-opacity="{opacidad}"/>'
            f'<stop offset="1" stop-color="{OSCURO}" stop-opacity="0"/></linearGradient>')


def tira(nombre, x0, y0, w, h, marcas):
    """One strip: paper, grain, darkened outer edges, the brown rule, ornaments."""
    defs, capas = [], []
    capas.append(f'<rect x="0" y="0" width="{w}" height="{h}" fill="{FONDO}"/>')
    capas += [pinta_marca(m, x0, y0) for m in marcas if dentro(m, x0, y0, w, h)]
    # Darkened edges: each window edge darkens over 14 pixels, wherever it
    # passes through this strip, so corners match from strip to strip.
    bordes = [
        ("sup", 0, 33, 0, 47, 0.45),
        ("inf", 0, 601, 0, 587, 0.45),
        ("izq", 0, 0, 14, 0, 0.45),
        ("der", 699, 0, 685, 0, 0.45),
    ]
    for ident, ax, ay, bx, by, op in bordes:
        defs.append(sombra(ident, ax - x0, ay - y0, bx - x0, by - y0, op))
        capas.append(f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#{ident})"/>')
    # The rule around the page area, double: a dark line and a light one inside.
    l, t, r, b = PAGINA
    for d, color, ancho in ((3.5, TINTA, 1.4), (1.5, "#c8a866", 0.8)):
        capas.append(f'<rect x="{l - d - x0}" y="{t - d - y0}" width="{r - l + 2 * d}" '
                     f'height="{b - t + 2 * d}" fill="none" stroke="{color}" stroke-width="{ancho}"/>')
    # Small ink diamonds along the wide left strip.
    if nombre == "Image1":
        for cy in range(40, h - 20, 64):
            capas.append(f'<path d="M19 {cy - 6} L25 {cy} L19 {cy + 6} L13 {cy} Z" fill="{TINTA}" '
                         f'fill-opacity="0.55"/>')
            capas.append(f'<circle cx="19" cy="{cy}" r="1.6" fill="{FONDO}"/>')
            capas.append(f'<circle cx="19" cy="{cy + 32}" r="1.3" fill="{TINTA}" fill-opacity="0.45"/>')
    cuerpo = "\n  ".join(capas)
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- Parchment frame of the main window: {nombre}, written by pergamino.py. -->
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"
     width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <defs>
    {"".join(defs)}
  </defs>
  {cuerpo}
</svg>
'''


def main():
    marcas = grano()
    for nombre, (x0, y0, w, h) in TIRAS.items():
        with open(f"{nombre}.svg", "w", encoding="utf-8") as f:
            f.write(tira(nombre, x0, y0, w, h, marcas))


if __name__ == "__main__":
    main()

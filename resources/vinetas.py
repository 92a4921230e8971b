#!/usr/bin/env python3
"""Writes the word panel's pictures: selpanel_iconos.svg, the strip of 14 row
bullets on white (350 x 28, one every 25 pixels), and selpanel_fondo.svg, the
background gradient (300 x 800) with a bullet already drawn at each 32-pixel
row. The bullets are whole pixels (runs of unit squares), so that they come
out with crisp edges whatever renders them: the panel copies them with white
as the transparent colour, and a blended edge would leave a pale fringe.
Run again after editing."""

ANCHO_TIRA, ALTO_TIRA, PASO_TIRA = 350, 28, 25
ANCHO_FONDO, ALTO_FONDO, ALTO_FILA = 300, 800, 32

# Dark rim, lighter body, yellow gleam up and to the left.
CAPAS = [("#1c4fc4", 0, 0, 6.5), ("#3a78e8", 0, 0, 5.5), ("#ffd21e", -1, -1, 2.5)]


def disco(cx, cy, radio):
    """Runs (x, y, length) of the pixels whose centres lie within `radio` of
    the centre of pixel (cx, cy)."""
    r = int(radio)
    tramos = []
    for dy in range(-r, r + 1):
        dx = 0
        while (dx + 1) ** 2 + dy ** 2 <= radio ** 2:
            dx += 1
        tramos.append((cx - dx, cy + dy, 2 * dx + 1))
    return tramos


def caminos(centros):
    """One path per colour with the bullets centred on the given pixels."""
    salida = []
    for color, ox, oy, radio in CAPAS:
        d = " ".join(f"M{x} {y}h{n}v1h-{n}z" for cx, cy in centros
                     for x, y, n in disco(cx + ox, cy + oy, radio))
        salida.append(f'  <path fill="{color}" d="{d}"/>')
    return "\n".join(salida)


def escribe(nombre, ancho, alto, comentario, fondo, centros):
    with open(nombre, "w", encoding="utf-8") as f:
        f.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- {comentario} Written by vinetas.py. -->
<svg xmlns="http://www.w3.org/2000/svg" width="{ancho}" height="{alto}" viewBox="0 0 {ancho} {alto}">
{fondo}
{caminos(centros)}
</svg>
''')


def main():
    # The strip: bullet k centred on pixel (25k + 12, 14).
    escribe("selpanel_iconos.svg", ANCHO_TIRA, ALTO_TIRA,
            "Word panel icon strip: 14 round blue-and-yellow bullets, 13 px across, one every 25 px, on white.",
            f'  <rect x="0" y="0" width="{ANCHO_TIRA}" height="{ALTO_TIRA}" fill="#ffffff"/>',
            [(PASO_TIRA * k + 12, 14) for k in range(14)])
    # The background: each row's bullet exactly where the panel draws that
    # row's icon over it, at (2, top of the row) from column 1 and row 1 of its
    # strip cell, the cell's row 0 repeating its row 1. The top row starts at
    # y 1, every other one at a multiple of 32.
    filas = ALTO_FONDO // ALTO_FILA
    escribe("selpanel_fondo.svg", ANCHO_FONDO, ALTO_FONDO,
            "Word panel background: 300 x 800, vertical gradient RGB(180,213,246) to RGB(229,241,253), a row bullet every 32 px.",
            f'''  <defs>
    <linearGradient id="degradado" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="rgb(180,213,246)"/>
      <stop offset="1" stop-color="rgb(229,241,253)"/>
    </linearGradient>
  </defs>
  <rect x="0" y="0" width="{ANCHO_FONDO}" height="{ALTO_FONDO}" fill="url(#degradado)"/>''',
            [(13, (1 if i == 0 else ALTO_FILA * i) + 14) for i in range(filas)])


if __name__ == "__main__":
    main()

#!/bin/sh
# teclado_en_X.sh PROGRAMA FICHERO: on a real X server with a window manager
# (run it under `xvfb-run -a -s "-screen 0 1280x1024x24"`), a pupil with only
# the keyboard loses nothing on the way through the word panel. Real keys
# choose the first word and type its answers; on the "Palabras" page Tab
# passes through the word panel to "Ver estadística", Shift+Tab passes back
# through it to the page tabs; back on "Análisis", Alt+C corrects: the word is
# counted. PROGRAMA is tests/app/ProgramaTeclado.cpp, which tells the focus,
# the pages and the totals on its output.
set -eu
programa=$(realpath "$1")
fichero=$(realpath "$2")
. "$(dirname "$0")/escritorio_x.sh"
# The pointer stays out of the window: its entering the word panel would
# start a new choice, as it should, and this test is about the keys.
xdotool mousemove 0 0

salida="$tmp/salida"
(cd "$tmp" && XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=xcb \
   exec "$programa" "$fichero") >"$salida" 2>"$tmp/errores" &
pidPrograma=$!

muestra() { echo "--- salida del programa:"; cat "$salida"; echo "--- errores:"; cat "$tmp/errores"; }
aborta() { echo "FALLO: $*"; muestra; exit 1; }

# The program's lines are read in order: `visto` counts those already used.
visto=0
# Waits (up to 30 s) for the line `$1` after those already used, and uses it
# and every line before it.
espera_linea() {
  j=0
  while :; do
    n=$(sed -n "$((visto + 1)),\$p" "$salida" | grep -n -m 1 -x -F -- "$1" | cut -d: -f1)
    [ -z "$n" ] || { visto=$((visto + n)); return 0; }
    j=$((j + 1)); [ $j -lt 600 ] || return 1; sleep 0.05
  done
}
foco() { grep '^foco ' "$salida" | tail -n 1 | cut -d' ' -f2-; }
# A key, real as the pupil's: what the program tells from then on is its answer.
tecla() {
  visto=$(wc -l <"$salida")
  xdotool key --clearmodifiers "$@"
}
# Presses the key `$1` and waits for control `$2` to take the focus.
tecla_hasta_foco() {
  tecla "$1"
  espera_linea "foco $2" || aborta "$1 no lleva el foco a $2 (lo tiene $(foco))"
}

espera_linea "listo" || aborta "el programa no muestra su ventana"
principal=$(xdotool search --all --onlyvisible --pid "$pidPrograma" --name '^Lexemas y morfemas$' | head -n 1)
[ -n "$principal" ] || aborta "no aparece la ventana principal"
xdotool windowactivate --sync "$principal"
j=0
until [ "$(xdotool getactivewindow 2>/dev/null)" = "$principal" ]; do
  j=$((j + 1)); [ $j -lt 200 ] || aborta "la ventana principal no se activa"; sleep 0.05
done
# The window opens on the "Palabras" page with the focus on the page tabs.
pestanas=qt_tabwidget_tabbar
j=0
until [ "$(foco)" = "$pestanas" ]; do
  j=$((j + 1)); [ $j -lt 200 ] || aborta "las pestañas no tienen el foco al empezar (lo tiene $(foco))"; sleep 0.05
done

# The first word, chosen with the keys: the "Análisis" page, the caret in the first field.
tecla_hasta_foco Tab SelPanel1
tecla Home
tecla Return
# (The focus may reach the field before the page is told.)
espera_linea "pagina TabSheet3" || aborta "elegir la primera palabra no lleva a «Análisis»"
j=0
until [ "$(foco)" = RichEdit1 ]; do
  j=$((j + 1)); [ $j -lt 600 ] || aborta "elegida la palabra, el foco no va al primer campo (lo tiene $(foco))"
  sleep 0.05
done

# Its answers (the lexeme wrong), each field left with Enter, which leads to "Corregir".
k=1
for respuesta in nin - - - - a s; do
  [ "$respuesta" = - ] || xdotool type --delay 20 "$respuesta"
  if [ $k -lt 7 ]; then siguiente=RichEdit$((k + 1)); else siguiente=Corregir; fi
  tecla_hasta_foco Return "$siguiente"
  k=$((k + 1))
done

# On to the page tabs and the "Palabras" page, not yet corrected.
n=0
until [ "$(foco)" = "$pestanas" ]; do
  n=$((n + 1)); [ $n -le 12 ] || aborta "Tab no llega a las pestañas (el foco está en $(foco))"
  desde=$(foco)
  tecla Tab
  j=0
  until [ "$(sed -n "$((visto + 1)),\$p" "$salida" | grep -c '^foco ' || true)" -gt 0 ]; do
    j=$((j + 1)); [ $j -lt 600 ] || aborta "Tab no mueve el foco de $desde"; sleep 0.05
  done
done
tecla Left
espera_linea "pagina TabSheet2" || aborta "la flecha no lleva a «Palabras»"

# Through the word panel and back, without choosing anything.
tecla_hasta_foco Tab SelPanel1
tecla_hasta_foco Tab VerEstadistica
tecla_hasta_foco shift+Tab SelPanel1
tecla_hasta_foco shift+Tab "$pestanas"
tecla Right
espera_linea "pagina TabSheet3" || aborta "la flecha no lleva de vuelta a «Análisis»"

# "Corregir" counts the word chosen at the start.
tecla alt+c
j=0
until corregida=$(sed -n "$((visto + 1)),\$p" "$salida" | grep -m 1 '^corregida '); do
  j=$((j + 1)); [ $j -lt 600 ] || aborta "Alt+C no corrige"; sleep 0.05
done
# The lexeme is wrong, the gender and the number right.
[ "$corregida" = "corregida aciertos=2 fallos=1 resueltas=1" ] ||
  aborta "«Corregir» no cuenta la palabra elegida: $corregida"

echo "con el teclado, pasar por el panel de palabras no pierde la palabra elegida"

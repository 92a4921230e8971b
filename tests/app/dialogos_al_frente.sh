#!/bin/sh
# dialogos_al_frente.sh PROGRAMA: on a real X server with a window manager
# (run it under `xvfb-run -a -s "-screen 0 1280x1024x24"`), the two dialogs of
# the toolbar come to the front with the focus each time their button is
# pressed, also after the pupil has clicked on the main window. The offscreen
# platform can neither stack nor raise windows, so this is checked here.
set -eu
programa=$(realpath "$1")
. "$(dirname "$0")/escritorio_x.sh"

(cd "$tmp" && XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=xcb \
   exec "$programa") >"$tmp/salida" 2>&1 &
pidPrograma=$!

fallos=0
falla() { echo "FALLO: $* (activa $(xdotool getactivewindow 2>/dev/null), diálogo ${dialogo:-?}, principal $principal)"; fallos=$((fallos + 1)); }

# Waits (up to 10 s) until `condicion` succeeds.
espera() {
  j=0
  until "$@"; do
    j=$((j + 1)); [ $j -lt 200 ] || return 1; sleep 0.05
  done
}
ventana() { xdotool search --all --onlyvisible --pid "$pidPrograma" --name "^$1\$" 2>/dev/null | head -n 1; }
activa() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# True when window $1 is stacked above window $2 (the window manager's list
# runs from bottom to top).
encima() {
  pila=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  posA=0 posB=0 n=0
  for w in $pila; do
    n=$((n + 1))
    [ $((w)) -ne $(($1)) ] || posA=$n
    [ $((w)) -ne $(($2)) ] || posB=$n
  done
  [ $posA -gt $posB ] && [ $posB -gt 0 ]
}

# The word file is asked for at once: cancel it.
espera sh -c "[ -n \"\$(xdotool search --all --onlyvisible --pid $pidPrograma --name '.' 2>/dev/null)\" ]" ||
  { echo "el programa no muestra ninguna ventana"; cat "$tmp/salida"; exit 1; }
principal=''
k=0
while [ -z "$principal" ] && [ $k -lt 200 ]; do
  principal=$(ventana 'Lexemas y morfemas')
  if [ -z "$principal" ]; then
    dialogo=$(xdotool search --all --onlyvisible --pid "$pidPrograma" --name '.' 2>/dev/null | head -n 1)
    [ -z "$dialogo" ] || { xdotool windowactivate --sync "$dialogo" key Escape 2>/dev/null || true; }
    sleep 0.1
  fi
  k=$((k + 1))
done
[ -n "$principal" ] || { echo "no aparece la ventana principal"; cat "$tmp/salida"; exit 1; }
espera activa "$principal" || xdotool windowactivate --sync "$principal"

# Button (centre, in the window's client area) and dialog title.
for caso in "164 15 Datos del alumno" "288 15 Información"; do
  x=${caso%% *}; resto=${caso#* }; y=${resto%% *}; titulo=${resto#* }
  for vez in 1 2; do
    # The pupil goes back to the main window (a point no dialog covers)...
    xdotool mousemove --window "$principal" 650 15 click 1
    espera activa "$principal" || falla "$titulo: la ventana principal no toma el foco ($vez)"
    # ...and presses the dialog's button again.
    xdotool mousemove --window "$principal" "$x" "$y" click 1
    espera sh -c "[ -n \"\$(xdotool search --all --onlyvisible --pid $pidPrograma --name '^$titulo\$' 2>/dev/null)\" ]" ||
      { falla "$titulo: no se muestra ($vez)"; continue; }
    dialogo=$(ventana "$titulo")
    espera activa "$dialogo" || falla "$titulo: no tiene el foco tras pulsar el botón ($vez)"
    encima "$dialogo" "$principal" || falla "$titulo: queda detrás de la ventana principal ($vez)"
  done
done

[ "$fallos" -eq 0 ] || exit 1
echo "los diálogos vienen al frente con el foco en cada pulsación"

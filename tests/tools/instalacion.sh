#!/bin/sh
# Installs the build into a throwaway prefix and checks that the tree holds
# what a school computer needs.
#   instalacion.sh BUILD SOURCE WITH_PROGRAM(0|1) BINDIR DATADIR
set -eu
build=$1 fuente=$2 conPrograma=$3 bindir=$4 datadir=$5

destino=$(mktemp -d)
partidas=$(mktemp)
trap 'rm -rf "$destino" "$partidas"' EXIT
cmake --install "$build" --prefix "$destino" >/dev/null

fallos=0
falla() { echo "FALLO: $*"; fallos=$((fallos + 1)); }
hay() { [ -f "$destino/$1" ] || falla "no se instaló $1"; }
ejecutable() { [ -x "$destino/$1" ] || falla "no se instaló $1 como ejecutable"; }

ejecutable "$bindir/telvio-check"
ejecutable "$bindir/telvio-editor"
ejecutable "$bindir/telvio-informe"
ejecutable "$bindir/telvio-autoriza-envio"
if [ "$conPrograma" = 1 ]; then
  ejecutable "$bindir/telvio"
  [ ! -e "$destino/$bindir/PrTelvio" ] || falla "el programa se instaló dos veces (PrTelvio y telvio)"
  # The program loads its mail client at the first sending, from <libdir>/telvio beside bin/.
  ls "$destino"/lib*/telvio/libtelvio_correo.so >/dev/null 2>&1 ||
    falla "no se instaló el módulo de correo en <libdir>/telvio"
fi

# A menu entry: installed, valid, with its own icon, these exact lines and a
# Spanish comment.
entrada() {
  escritorio="$datadir/applications/$1" icono=$2
  shift 2
  hay "$escritorio"
  hay "$datadir/icons/hicolor/scalable/apps/$icono.svg"
  [ -f "$destino/$escritorio" ] || return 0
  for linea in 'Type=Application' "Icon=$icono" 'Categories=Education;Languages;' "$@"; do
    grep -qxF "$linea" "$destino/$escritorio" || falla "$escritorio sin la línea $linea"
  done
  grep -q '^Comment=.*[áéíóúñ]' "$destino/$escritorio" || falla "$escritorio sin comentario en español"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$destino/$escritorio" || falla "desktop-file-validate rechaza $escritorio"
  fi
}
entrada telvio.desktop telvio 'Name=Lexemas y morfemas' 'Exec=telvio'
# The teacher's word editor and class report, under Education, named and
# searchable as Telvio's.
entrada telvio-editor.desktop telvio-editor 'Name=Telvio: editor de lecciones' 'Exec=telvio-editor %f'
entrada telvio-informe.desktop telvio-informe 'Name=Telvio: informe de la clase' 'Exec=telvio-informe'
for e in telvio-editor telvio-informe; do
  grep -q '^Keywords=\(.*;\)\?Telvio;' "$destino/$datadir/applications/$e.desktop" ||
    falla "$e.desktop sin Telvio entre sus palabras clave"
done
"$destino/$bindir/telvio-informe" --help | grep -q '^Uso: telvio-informe ' ||
  falla "telvio-informe instalado no arranca"
"$destino/$bindir/telvio-autoriza-envio" --help | grep -q '^Uso: telvio-autoriza-envio FICHERO' ||
  falla "telvio-autoriza-envio instalado no arranca"

# Pieces drawn or written in other rooms are installed once they exist.
if [ -f "$fuente/packaging/telvio.svg" ]; then
  icono="$datadir/icons/hicolor/scalable/apps/telvio.svg"
  hay "$icono"
  if [ -f "$destino/$icono" ] && ! grep -q '<svg' "$destino/$icono"; then falla "$icono no es un SVG"; fi
fi
# The two example settings: the pupils' computers' and the teacher's own.
for ejemplo in telvio.ini.example telvio-profesor.ini.example; do
  [ -f "$fuente/packaging/$ejemplo" ] || continue
  hay "$datadir/telvio/$ejemplo"
  cmp -s "$fuente/packaging/$ejemplo" "$destino/$datadir/telvio/$ejemplo" ||
    falla "$ejemplo instalado distinto del original"
done

# Every manual page reads without a troff warning: a text line that starts
# with a dot or a quote is taken as a request, and its words are lost.
for manual in $(find "$destino" -name '*.1.gz'); do
  avisos=$(gzip -dc "$manual" | groff -k -man -ww -z -Tutf8 2>&1) || falla "groff no lee ${manual#"$destino"/}"
  [ -z "$avisos" ] || falla "${manual#"$destino"/}: $avisos"
done

# No word of a manual page is broken at a line's end where the text has no
# hyphen: groff's hyphenation patterns are English ones ("pal-abras"). Each
# page is laid out at three widths; a line ending in a hyphen joined with the
# next line's first word must be a word the page itself writes with one.
for manual in $(find "$destino" -name '*.1.gz'); do
  texto=$(gzip -dc "$manual" | sed 's/\\-/-/g')
  for ancho in 50 65 80; do
    gzip -dc "$manual" | groff -man -Tutf8 -rLL=${ancho}n -P-cbou 2>/dev/null |
      LC_ALL=C awk 'partida != "" { split($0, w, " "); print partida "-" w[1] }
        { partida = "" }
        /[[:alpha:]]\342\200\220$/ { n = split($0, w, " "); partida = substr(w[n], 1, length(w[n]) - 3) }'
  done | sort -u >"$partidas"
  while read -r palabra; do
    printf '%s\n' "$texto" | grep -qF -- "$palabra" || falla "${manual#"$destino"/} parte «$palabra» al final de una línea"
  done <"$partidas"
done

for ajustes in telvio.ini.example telvio-profesor.ini.example; do
  cmp -s "$fuente/packaging/$ajustes" "$destino/$datadir/telvio/$ajustes" ||
    falla "$ajustes no instalado en $datadir/telvio o distinto del original"
done
for imagen in "$fuente"/packaging/guia/*.png; do
  cmp -s "$imagen" "$destino/$datadir/telvio/guia/$(basename "$imagen")" ||
    falla "la imagen de la guía $(basename "$imagen") no está en $datadir/telvio/guia"
done

if [ -f "$fuente/packaging/guia.html" ]; then
  # The guide the information dialog opens, found from bin/ as ../<datadir>/telvio.
  cmp -s "$fuente/packaging/guia.html" "$destino/$datadir/telvio/guia.html" ||
    falla "guia.html no instalada en $datadir/telvio o distinta del original"
fi

# Every sample word file and every lesson, byte for byte, and each one loads
# as it is.
for carpeta in ejemplos lecciones; do
  origen="$fuente/ejemplos"
  [ "$carpeta" = lecciones ] && origen="$fuente/ejemplos/lecciones"
  muestras=0
  for f in "$origen"/*.txt; do
    [ -f "$f" ] || continue
    muestras=$((muestras + 1))
    instalado="$destino/$datadir/telvio/$carpeta/$(basename "$f")"
    if cmp -s "$f" "$instalado"; then
      "$destino/$bindir/telvio-check" "$instalado" >/dev/null ||
        falla "el programa no cargaría el fichero instalado $carpeta/$(basename "$f")"
    else
      falla "$carpeta/$(basename "$f") no instalado o distinto"
    fi
  done
  [ "$muestras" -gt 0 ] || falla "no hay ficheros de palabras en $origen"
done

if [ "$fallos" -gt 0 ]; then
  exit 1
fi
echo "instalación completa en un prefijo temporal"

#!/bin/sh
# dibujo_generado.sh CARPETA GENERADOR DIBUJO...: runs the generator script of
# some pictures in a temporary folder and checks that it writes exactly the
# pictures kept in CARPETA, so a picture is never edited apart from its source.
set -eu
carpeta=$1 generador=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && python3 "$carpeta/$generador")
for dibujo in "$@"; do
  cmp "$tmp/$dibujo" "$carpeta/$dibujo"
done

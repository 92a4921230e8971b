#!/bin/sh
# Builds the Debian package from this build tree, unpacks it into a throwaway
# root and checks that it is what `cmake --install` puts under /usr, packed as
# dpkg and apt expect, and that the unpacked checker reads the unpacked samples.
#   paquete.sh CPACK BUILD SOURCE VERSION BINDIR LIBDIR DATADIR MANDIR
set -eu
cpack=$1 build=$2 fuente=$3 version=$4 bindir=$5 libdir=$6 datadir=$7 mandir=$8

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallos=0
falla() { echo "FALLO: $*"; fallos=$((fallos + 1)); }

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FALLO: cpack no construyó el paquete"
  exit 1
fi
deb="$tmp/cpack/telvio_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  ls "$tmp/cpack"
  echo "FALLO: no está $(basename "$deb")"
  exit 1
fi

# Control fields; the dependencies come from both the program and the mail module.
campo() { dpkg-deb -f "$deb" "$1"; }
[ "$(campo Package)" = telvio ] || falla "Package: $(campo Package)"
[ "$(campo Version)" = "$version" ] || falla "Version: $(campo Version)"
[ "$(campo Section)" = education ] || falla "Section: $(campo Section)"
campo Maintainer | grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' || falla "Maintainer: $(campo Maintainer)"
for dependencia in libc6 libqt6widgets6 libqt6svg6 libcurl4 libssl3; do
  campo Depends | tr ',' '\n' | grep -q "^ *$dependencia\( \|$\)" ||
    falla "Depends sin $dependencia: $(campo Depends)"
done
# The long description reaches dpkg word for word (quotes, accents, blank lines).
campo Description | sed '1d; s/^ //; s/^\.$//' >"$tmp/descripcion"
diff -u "$fuente/packaging/descripcion.txt" "$tmp/descripcion" || falla "la descripción del paquete no es la de packaging/descripcion.txt"

# Everything owned by root, directories 755, files 644 or 755.
dpkg-deb -c "$deb" | awk '
  $2 != "root/root" { print "FALLO: dueño " $2 " de " $6; m = 1 }
  $1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ { print "FALLO: permisos " $1 " de " $6; m = 1 }
  END { exit m }' || fallos=$((fallos + 1))

# The package holds exactly what the install rules put under /usr.
raiz="$tmp/raiz" instalado="$tmp/instalado"
dpkg-deb -x "$deb" "$raiz"
DESTDIR="$instalado" cmake --install "$build" --prefix /usr --strip >/dev/null
diff -r "$instalado" "$raiz" || falla "el paquete no es lo que instala cmake --install --strip"

# What a school computer needs today.
hay() { [ -f "$raiz/usr/$1" ] || falla "no está /usr/$1"; }
hay "$libdir/telvio/libtelvio_correo.so"
hay "$datadir/applications/telvio.desktop"
hay "$datadir/icons/hicolor/scalable/apps/telvio.svg"
hay "$datadir/telvio/telvio.ini.example"
hay "$datadir/telvio/telvio-profesor.ini.example"
for f in "$fuente"/ejemplos/*.txt; do hay "$datadir/telvio/ejemplos/$(basename "$f")"; done
doc="$raiz/usr/$datadir/doc/telvio"
hay "$datadir/doc/telvio/copyright"
hay "$datadir/doc/telvio/changelog.gz"
if [ -f "$doc/changelog.gz" ]; then
  gzip -dc "$doc/changelog.gz" | head -n1 | grep -q "^telvio ($version) " ||
    falla "la última entrada del changelog no es la versión $version: $(gzip -dc "$doc/changelog.gz" | head -n1)"
fi
for orden in telvio telvio-check telvio-editor telvio-informe; do
  [ -x "$raiz/usr/$bindir/$orden" ] || falla "no está /usr/$bindir/$orden"
  manual="$raiz/usr/$mandir/man1/$orden.1.gz"
  if [ -f "$manual" ]; then
    gzip -dc "$manual" | grep -q "^$(echo "$orden" | sed 's/-/\\\\-/') \\\\- " ||
      falla "$orden.1 sin línea NOMBRE"
  else
    falla "no está la página de manual de $orden"
  fi
done

# Binaries stripped, and every library they ask for found on this system.
find "$raiz" -type f | while read -r f; do
  tipo=$(file -b "$f")
  case $tipo in
    ELF*)
      case $tipo in *"not stripped"*) echo "FALLO: sin strip: ${f#"$raiz"}" ;; esac
      ldd "$f" | grep 'not found' | sed "s|^|FALLO: ${f#"$raiz"}: |"
      ;;
  esac
done >"$tmp/elf"
if [ -s "$tmp/elf" ]; then cat "$tmp/elf"; fallos=$((fallos + 1)); fi

# The unpacked checker on the unpacked samples: it loads each one, and still
# refuses a file with a bad key.
check="$raiz/usr/$bindir/telvio-check"
muestras=$(find "$raiz/usr/$datadir/telvio/ejemplos" -name "*.txt" 2>/dev/null | wc -l)
[ "$muestras" -gt 0 ] || falla "el paquete no trae ficheros de ejemplo"
if [ -x "$check" ] && [ "$muestras" -gt 0 ]; then
  "$check" "$raiz/usr/$datadir/telvio/ejemplos/"*.txt >"$tmp/check" 2>&1 ||
    { cat "$tmp/check"; falla "telvio-check del paquete rechaza sus ejemplos"; }
  cargados=$(grep -c ': el programa carga [0-9]\+ palabras' "$tmp/check" || true)
  [ "$cargados" -eq "$muestras" ] || { cat "$tmp/check"; falla "telvio-check cargó $cargados de $muestras ejemplos"; }
  estado=0
  "$check" "$fuente/tests/tools/fixtures/claves_erroneas.txt" >/dev/null 2>&1 || estado=$?
  [ "$estado" -eq 1 ] || falla "telvio-check del paquete no rechaza una clave errónea (estado $estado)"
fi

if [ "$fallos" -gt 0 ]; then
  exit 1
fi
echo "paquete $(basename "$deb") completo"

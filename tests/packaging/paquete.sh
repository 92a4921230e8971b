#!/bin/sh
# Builds the two Debian packages from this build tree (telvio for the pupils'
# computers, telvio-profesor for the teacher's), installs each into a throwaway
# root with dpkg and checks that together they are what `cmake --install` puts
# under /usr, each with its own share of it, packed as dpkg and apt expect, and
# that the installed checker reads the installed samples.
#   paquete.sh CPACK BUILD SOURCE VERSION BINDIR LIBDIR DATADIR MANDIR
set -eu
cpack=$1 build=$2 fuente=$3 version=$4 bindir=$5 libdir=$6 datadir=$7 mandir=$8

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallos=0
falla() { echo "FALLO: $*"; fallos=$((fallos + 1)); }
export LC_ALL=C

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FALLO: cpack no construyó los paquetes"
  exit 1
fi
arq=$(dpkg --print-architecture)
alumnos="$tmp/cpack/telvio_${version}_$arq.deb"
profesor="$tmp/cpack/telvio-profesor_${version}_$arq.deb"
for deb in "$alumnos" "$profesor"; do
  if [ ! -f "$deb" ]; then
    ls "$tmp/cpack"
    echo "FALLO: no está $(basename "$deb")"
    exit 1
  fi
done
[ "$(find "$tmp/cpack" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] || falla "cpack hizo más de dos paquetes: $(ls "$tmp/cpack")"

# Control fields; the pupils' dependencies come from both the program and the
# mail module, the teacher's package needs the pupils' one of its version.
campo() { dpkg-deb -f "$1" "$2"; }
depende() {
  campo "$1" Depends | tr ',' '\n' | grep -q "^ *$2\( \|$\)" || falla "$(basename "$1"): Depends sin $2: $(campo "$1" Depends)"
}
for deb in "$alumnos" "$profesor"; do
  [ "$(campo "$deb" Version)" = "$version" ] || falla "Version: $(campo "$deb" Version)"
  [ "$(campo "$deb" Section)" = education ] || falla "Section: $(campo "$deb" Section)"
  campo "$deb" Maintainer | grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' || falla "Maintainer: $(campo "$deb" Maintainer)"
  depende "$deb" libc6
  depende "$deb" libqt6widgets6
  depende "$deb" libqt6svg6
done
[ "$(campo "$alumnos" Package)" = telvio ] || falla "Package: $(campo "$alumnos" Package)"
[ "$(campo "$profesor" Package)" = telvio-profesor ] || falla "Package: $(campo "$profesor" Package)"
for dependencia in libcurl4 libssl3; do depende "$alumnos" $dependencia; done
campo "$profesor" Depends | tr ',' '\n' | grep -qx " *telvio (= $version)" ||
  falla "telvio-profesor no depende de telvio (= $version): $(campo "$profesor" Depends)"
# The long descriptions reach dpkg word for word (quotes, accents, blank lines).
descripcion() {
  campo "$1" Description | sed '1d; s/^ //; s/^\.$//' >"$tmp/descripcion"
  diff -u "$fuente/packaging/$2" "$tmp/descripcion" || falla "la descripción de $(basename "$1") no es la de packaging/$2"
  [ "$(campo "$1" Description | head -n1)" != "$(campo "$3" Description | head -n1)" ] ||
    falla "los dos paquetes tienen el mismo resumen"
}
descripcion "$alumnos" descripcion.txt "$profesor"
descripcion "$profesor" descripcion-profesor.txt "$alumnos"

# Everything owned by root, directories 755, files 644 or 755.
for deb in "$alumnos" "$profesor"; do
  dpkg-deb -c "$deb" | awk -v p="$(basename "$deb")" '
    $2 != "root/root" { print "FALLO: " p ": dueño " $2 " de " $6; m = 1 }
    $1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ { print "FALLO: " p ": permisos " $1 " de " $6; m = 1 }
    END { exit m }' || fallos=$((fallos + 1))
done

# Each package installed by dpkg into a root of its own, the teacher's on top
# of the pupils' one; the libraries of this system are not in those roots.
instala() {
  raiz=$1
  shift
  mkdir -p "$raiz/var/lib/dpkg/info" "$raiz/var/lib/dpkg/updates"
  touch "$raiz/var/lib/dpkg/status"
  for deb in "$@"; do
    dpkg --root="$raiz" --force-depends --force-script-chrootless -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
      { cat "$tmp/dpkg.log"; falla "dpkg no instala $(basename "$deb") en $raiz"; }
  done
}
instala "$tmp/raiz-alumnos" "$alumnos"
instala "$tmp/raiz-profesor" "$alumnos" "$profesor"
for p in telvio telvio-profesor; do
  [ "$(dpkg-query --root="$tmp/raiz-profesor" -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] ||
    falla "$p no queda instalado"
done
# Without the pupils' package, the teacher's one does not install.
mkdir -p "$tmp/solo/var/lib/dpkg/info" "$tmp/solo/var/lib/dpkg/updates"
touch "$tmp/solo/var/lib/dpkg/status"
if dpkg --root="$tmp/solo" --force-script-chrootless -i "$profesor" >"$tmp/solo.log" 2>&1; then
  falla "telvio-profesor se instala sin telvio"
else
  grep -q "depends on telvio (= $version)" "$tmp/solo.log" || { cat "$tmp/solo.log"; falla "dpkg no dice que falta telvio"; }
fi
# apt resolves both packages on this system.
if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  (cd "$tmp/cpack" && apt-get -s -o Debug::NoLocking=1 install "./$(basename "$alumnos")" "./$(basename "$profesor")") \
    >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; falla "apt no instalaría los dos paquetes"; }
fi

# Together they hold exactly what the install rules put under /usr, and no
# file is in both.
lista() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort; }
lista "$alumnos" >"$tmp/lista-alumnos"
lista "$profesor" >"$tmp/lista-profesor"
comm -12 "$tmp/lista-alumnos" "$tmp/lista-profesor" | sed 's/^/FALLO: en los dos paquetes: /' >"$tmp/dobles"
if [ -s "$tmp/dobles" ]; then cat "$tmp/dobles"; fallos=$((fallos + 1)); fi
raiz="$tmp/raiz" instalado="$tmp/instalado"
dpkg-deb -x "$alumnos" "$raiz"
dpkg-deb -x "$profesor" "$raiz"
DESTDIR="$instalado" cmake --install "$build" --prefix /usr --strip >/dev/null
diff -r "$instalado" "$raiz" || falla "los paquetes no son lo que instala cmake --install --strip"

# No installed file names the trees it was built from: the programs find their
# data and their mail module under the prefix they are installed in. Texts are
# looked up as bytes and as UTF-16 (the toolkit's string literals); the file
# names of the toolkit's messages, which a build without NDEBUG may keep, are
# not.
find "$raiz" -type f | sort | while read -r f; do
  { strings -a "$f"; strings -a -el "$f"; } | grep -F -e "$fuente" -e "$build" | grep -vE '\.(cpp|h)$' |
    sed "s|^|FALLO: ${f#"$raiz"/} nombra una carpeta de compilación: |"
done >"$tmp/rutas"
if [ -s "$tmp/rutas" ]; then cat "$tmp/rutas"; fallos=$((fallos + 1)); fi

# What each computer gets.
en() { grep -qx "usr/$2" "$tmp/lista-$1" || falla "telvio${1#alumnos}: no está /usr/$2"; }
fuera() { ! grep -qx "usr/$2" "$tmp/lista-$1" || falla "/usr/$2 no debe ir en el paquete de $1"; }
en alumnos "$bindir/telvio"
en alumnos "$libdir/telvio/libtelvio_correo.so"
en alumnos "$datadir/applications/telvio.desktop"
en alumnos "$datadir/icons/hicolor/scalable/apps/telvio.svg"
en alumnos "$datadir/telvio/telvio.ini.example"
en alumnos "$datadir/telvio/guia.html"
en alumnos "$datadir/telvio/guia-profesorado.html"
for f in "$fuente"/packaging/guia/*.png; do en alumnos "$datadir/telvio/guia/$(basename "$f")"; done
for f in "$fuente"/ejemplos/*.txt; do en alumnos "$datadir/telvio/ejemplos/$(basename "$f")"; done
for f in "$fuente"/ejemplos/lecciones/*.txt; do en alumnos "$datadir/telvio/lecciones/$(basename "$f")"; done
en alumnos "$mandir/man1/telvio.1.gz"
en profesor "$datadir/telvio/telvio-profesor.ini.example"
for programa in telvio-editor telvio-informe; do
  en profesor "$datadir/applications/$programa.desktop"
  en profesor "$datadir/icons/hicolor/scalable/apps/$programa.svg"
  fuera alumnos "$datadir/applications/$programa.desktop"
done
for orden in telvio-check telvio-editor telvio-informe telvio-autoriza-envio; do
  en profesor "$bindir/$orden"
  en profesor "$mandir/man1/$orden.1.gz"
  fuera alumnos "$bindir/$orden"
done
for paquete in telvio telvio-profesor; do
  case $paquete in telvio) quien=alumnos ;; *) quien=profesor ;; esac
  en $quien "$datadir/doc/$paquete/copyright"
  en $quien "$datadir/doc/$paquete/changelog.gz"
  registro="$raiz/usr/$datadir/doc/$paquete/changelog.gz"
  if [ -f "$registro" ]; then
    gzip -dc "$registro" | head -n1 | grep -q "^telvio ($version) " ||
      falla "la última entrada del changelog de $paquete no es la versión $version"
  fi
done
for orden in telvio telvio-check telvio-editor telvio-informe telvio-autoriza-envio; do
  manual="$raiz/usr/$mandir/man1/$orden.1.gz"
  if [ -f "$manual" ]; then
    gzip -dc "$manual" | grep -q "^$(echo "$orden" | sed 's/-/\\\\-/g') \\\\- " ||
      falla "$orden.1 sin línea NOMBRE"
  fi
done

# Binaries stripped as Debian strips them (no compiler notes in .comment,
# which lintian reports), and every library they ask for found on this system.
find "$raiz" -type f | while read -r f; do
  tipo=$(file -b "$f")
  case $tipo in
    ELF*)
      case $tipo in *"not stripped"*) echo "FALLO: sin strip: ${f#"$raiz"}" ;; esac
      if readelf -SW "$f" | grep -q ' \.comment '; then echo "FALLO: con la sección .comment: ${f#"$raiz"}"; fi
      ldd "$f" | grep 'not found' | sed "s|^|FALLO: ${f#"$raiz"}: |"
      ;;
  esac
done >"$tmp/elf"
if [ -s "$tmp/elf" ]; then cat "$tmp/elf"; fallos=$((fallos + 1)); fi

# The checker installed by dpkg on the samples installed by dpkg: it loads
# each one, and still refuses a file with a bad key.
instalada="$tmp/raiz-profesor"
check="$instalada/usr/$bindir/telvio-check"
muestras=$(find "$instalada/usr/$datadir/telvio/ejemplos" "$instalada/usr/$datadir/telvio/lecciones" -name "*.txt" 2>/dev/null | wc -l)
[ "$muestras" -gt 0 ] || falla "el paquete no trae ficheros de ejemplo"
if [ -x "$check" ] && [ "$muestras" -gt 0 ]; then
  "$check" "$instalada/usr/$datadir/telvio/ejemplos/"*.txt "$instalada/usr/$datadir/telvio/lecciones/"*.txt >"$tmp/check" 2>&1 ||
    { cat "$tmp/check"; falla "telvio-check del paquete rechaza sus ejemplos"; }
  cargados=$(grep -c ': el programa carga [0-9]\+ palabras' "$tmp/check" || true)
  [ "$cargados" -eq "$muestras" ] || { cat "$tmp/check"; falla "telvio-check cargó $cargados de $muestras ejemplos"; }
  estado=0
  "$check" "$fuente/tests/tools/fixtures/claves_erroneas.txt" >/dev/null 2>&1 || estado=$?
  [ "$estado" -eq 1 ] || falla "telvio-check del paquete no rechaza una clave errónea (estado $estado)"
else
  falla "dpkg no instaló telvio-check"
fi

if [ "$fallos" -gt 0 ]; then
  exit 1
fi
echo "paquetes $(basename "$alumnos") y $(basename "$profesor") completos"

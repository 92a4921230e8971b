# Sourced by the tests on a real X server (run under `xvfb-run -a -s
# "-screen 0 1280x1024x24"`): a temporary folder $tmp, openbox as the window
# manager, and on exit the program ($pidPrograma, once set), the window
# manager and the folder gone.
[ -n "${DISPLAY:-}" ] || { echo "sin DISPLAY: ejecútese con xvfb-run"; exit 1; }

tmp=$(mktemp -d)
pidWm='' pidPrograma=''
fin() {
  [ -z "$pidPrograma" ] || kill "$pidPrograma" 2>/dev/null || true
  [ -z "$pidWm" ] || kill "$pidWm" 2>/dev/null || true
  rm -rf "$tmp"
}
trap fin EXIT

openbox --sm-disable >/dev/null 2>&1 &
pidWm=$!
# The window manager is up once it owns the root window's _NET_SUPPORTING_WM_CHECK;
# on a machine busy with other tests that can take a while (up to 30 s here).
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1)); [ $i -lt 600 ] || { echo "openbox no arranca"; exit 1; }; sleep 0.05
done

# The program's own settings and runtime folders, empty.
mkdir -p "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"

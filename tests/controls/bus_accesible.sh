# Runs a program (the arguments) as a screen reader's desktop runs it, under
# `xvfb-run -a`: a private session bus with the desktop's accessibility bus on
# it (at-spi2-core), which the toolkit's accessibility layer needs before it
# passes on any event. Both are stopped by their process ids afterwards.
[ -n "${DISPLAY:-}" ] || { echo "sin DISPLAY: ejecútese con xvfb-run"; exit 1; }

tmp=$(mktemp -d)
pidBus='' pidLanzador=''
fin() {
  [ -z "$pidLanzador" ] || kill "$pidLanzador" 2>/dev/null || true
  [ -z "$pidBus" ] || kill "$pidBus" 2>/dev/null || true
  rm -rf "$tmp"
}
trap fin EXIT

export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/bus" XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=xcb \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset NO_AT_BRIDGE QT_ACCESSIBILITY
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" &
pidBus=$!
i=0
until [ -S "$tmp/bus" ]; do
  i=$((i + 1)); [ $i -lt 600 ] || { echo "el bus de sesión no arranca"; exit 1; }; sleep 0.05
done
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 --screen-reader=1 &
pidLanzador=$!
i=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 600 ] || { echo "el bus de accesibilidad no arranca"; exit 1; }; sleep 0.05
done
"$@"

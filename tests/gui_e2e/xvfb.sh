# Sourced by the end-to-end scripts: starts a private Xvfb and exports DISPLAY.
# Xvfb picks a free display itself (-displayfd), so tests running side by side, from this tree
# or another, never share a server. -noreset: the server must not restart when the first client
# disconnects, or a program started after it finds no display.
# Sets xvfb (the server's pid); exits the script with a failure when the server does not start.
# An argument gives the screen (default 1280x800x24).
#
# A first start follows the system locale into any shipped language and the checks compare
# English texts and pixels, so every script runs under one fixed locale, also when started
# by hand (a script about another language sets its own after this).
export LANG=C.UTF-8 LANGUAGE= LC_ALL=C.UTF-8
start_xvfb() {
  local dfile
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800x24}" -nolisten tcp -noreset 3>"$dfile" >/dev/null 2>&1 &
  xvfb=$!
  local display=""
  for _ in $(seq 100); do display=$(tr -dc 0-9 <"$dfile"); [ -n "$display" ] && break; sleep 0.1; done
  rm -f "$dfile"
  [ -n "$display" ] || { echo "FAIL: Xvfb did not start"; kill "$xvfb" 2>/dev/null; exit 1; }
  export DISPLAY=":$display"
}

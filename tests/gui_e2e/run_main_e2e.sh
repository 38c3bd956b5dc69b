#!/bin/bash
# Tavrick's main window under Xvfb with a real window manager (openbox), so that Alt+F4 and
# focus arrive as on a desktop. xdotool drives `Tavrick --emulate`; the checks read the pixels
# of screenshots, the settings databases and the emulator's log of every report:
#   start: the first frame is reported on TAVRICK_PROBE_FD, the window class is "tavrick", the
#   Vela's pages come up and its settings are read back; tabs switch pages; home shows two
#   cards; the Kestrel's card opens its own database, reads it back and hides the lighting tab;
#   the settings page and its language switch (to Chinese and back, by pixels and the stored
#   choice); every mouse unplugged leaves no card, one plugged again is read back;
#   Alt+F4 ends the program with 0; with exit_mode 1 and no tray, Alt+F4 and the close button
#   only minimise it and a second start shows it and exits 0; with exit_mode 0 the close
#   button ends it with 0.
# Everything runs in a display and folders of its own, so it can run beside other tests.
# Usage: run_main_e2e.sh <Tavrick> <screenshot dir>
set -u
app=$1
shots=$2
for tool in Xvfb xdotool xprop import convert openbox sqlite3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$shots"
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1600x1000x24
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# No session bus, so no tray host: a close with exit_mode 1 minimises.
unset DBUS_SESSION_BUS_ADDRESS
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
app_pid=""
wm=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

fail=0
expect() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
differs() { if [ "$2" != "$3" ]; then echo "ok: $1 ($2 -> $3)"; else echo "FAIL: $1: stayed $2"; fail=1; fi; }
more() { if [ "$3" -gt "$2" ]; then echo "ok: $1 ($2 -> $3)"; else echo "FAIL: $1: $2 -> $3"; fail=1; fi; }
shot() { import -window root "$shots/main-$1.png"; }
# A pixel of a screenshot at a point of the window's client area, as r,g,b.
pixel() {
  local x=$((wx + $2)) y=$((wy + $3))
  convert "$shots/main-$1.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info:
}
# The mean brightness (per mille) of a part of the client area: x y width height.
region() {
  convert "$shots/main-$1.png" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage -format '%[fx:int(1000*mean+0.5)]' info:
}
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep "${3:-1.2}"; }
# The main window: the visible window of class tavrick that is 1300 wide.
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --class '^tavrick$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 1300 ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_window() {
  win=""
  for _ in $(seq 200); do win=$(main_window) && break; sleep 0.1; done
  [ -n "$win" ] || { echo "FAIL: no main window"; fail=1; return 1; }
  # Mapped first, then centred by the program and placed by the window manager.
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The place on the screen (the shell form gives it relative to the window manager's frame).
  local pos
  pos=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p')
  wx=${pos% *} wy=${pos#* }
  echo "window $win at $wx,$wy"
}
# Waits up to $2 tenths of a second for the process to end; sets code to its exit code or
# "running" (not in a subshell: only the shell that started it can wait for it).
exit_code() {
  for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then code=running; else wait "$1"; code=$?; fi
}
sent() { grep -c "^-> " "$log"; }
sent_to() { grep -c "^-> emu:1209:$1:" "$log"; }

log="$work/emulator.log"
fifo="$work/control"
mkfifo "$fifo"
probe="$work/probe"
start_app() {
  TAVRICK_PROBE_FD=9 "$app" "$@" 9>"$probe" 2>>"$work/stderr" &
  app_pid=$!
}

# --- First start: every emulated mouse, factory state.
: >"$probe"
start_app --emulate=fresh --emulate-log "$log" --emulate-control "$fifo"
exec 8>"$fifo"  # kept open, so the program's reader never sees the end of the channel
wait_window
for _ in $(seq 100); do [ -s "$probe" ] && break; sleep 0.1; done
expect "the first frame is reported on the probe descriptor" "$(cat "$probe")" "first-frame"
expect "the window class" "$(xprop -id "$win" WM_CLASS | cut -d= -f2)" ' "tavrick", "tavrick"'
expect "the window's size" "$WIDTH x $HEIGHT" "1300 x 788"
db=$(ls -d "$XDG_DATA_HOME"/*/db 2>/dev/null | head -1)
settings=$(ls "$XDG_CONFIG_HOME"/*/settings.ini 2>/dev/null | head -1)
expect "the Vela's database has its four profiles" "$(sqlite3 "$db/vela_data1.db" 'select count(*) from t_profile_data' 2>&1)" 4
vela=$(sent_to 0001)
more "the Vela was read back" 0 "$vela"

# The Vela's pages: the tab strip (x 100 of the client; rows of 61 from y 150: home, buttons,
# DPI, macros, lighting, settings), the buttons page first.
shot device-buttons
click 100 272
shot device-dpi
differs "the DPI tab is selected" "$(pixel device-buttons 100 272)" "$(pixel device-dpi 100 272)"
differs "the buttons tab is not" "$(pixel device-buttons 100 211)" "$(pixel device-dpi 100 211)"
differs "the DPI page replaces the buttons page (its caption)" "$(region device-buttons 215 95 120 30)" "$(region device-dpi 215 95 120 30)"
click 100 394
shot device-lighting
differs "the lighting page" "$(pixel device-dpi 100 394)" "$(pixel device-lighting 100 394)"

# Home: two cards (the Vela wired and through its receiver are one model).
click 100 150
shot home-two-cards
kestrel_card=$(pixel home-two-cards 877 600)
differs "the Kestrel's card stands out from the page" "$(pixel home-two-cards 1150 600)" "$kestrel_card"

# The Kestrel: its own database, its settings read back, no lighting tab.
before=$(sent)
click 877 444 2
shot kestrel-no-lighting
expect "the Kestrel's database" "$(sqlite3 "$db/kestrel_data1.db" 'select count(*) from t_profile_data' 2>&1)" 4
more "the Kestrel was read back" "$before" "$(sent)"
differs "no lighting tab for the Kestrel" "$(pixel device-lighting 40 394)" "$(pixel kestrel-no-lighting 40 394)"

# The settings page from the caption's gear.
click 1201 25
shot settings-placeholder
differs "the settings page covers the tab strip" "$(pixel kestrel-no-lighting 100 211)" "$(pixel settings-placeholder 100 211)"
differs "and shows its caption" "$(region kestrel-no-lighting 40 40 150 30)" "$(region settings-placeholder 40 40 150 30)"
# The language selector: Simplified Chinese is its first item; every text changes at once and
# the choice is stored. English (the fifth item) brings back the very same pixels.
settings_file="$XDG_CONFIG_HOME/Orvell Tavrick/settings.ini"
click 660 130 0.8
xdotool key Up Up Up Up Up Return
sleep 1.2
shot settings-zh
expect "Chinese is stored" "$(grep '^LCID=' "$settings_file")" "LCID=2052"
differs "the language label is Chinese" "$(region settings-placeholder 289 112 200 36)" "$(region settings-zh 289 112 200 36)"
differs "the window title is Chinese" "$(region settings-placeholder 500 10 300 30)" "$(region settings-zh 500 10 300 30)"
xdotool mousemove $((wx + 100)) $((wy + 400)); sleep 0.3
click 660 130 0.8
xdotool key Down Down Down Down Return
sleep 1.2
shot settings-en
expect "English is stored" "$(grep '^LCID=' "$settings_file")" "LCID=1033"
expect "the page is English again" "$(region settings-placeholder 1 50 1298 698)" "$(region settings-en 1 50 1298 698)"
click 100 150

# Every mouse unplugged: no card. One plugged again comes back and is read back.
printf 'unplug vela-wired\nunplug vela-receiver\nunplug kestrel-wired\n' >&8
sleep 2
shot no-device
differs "no Kestrel card" "$kestrel_card" "$(pixel no-device 877 600)"
before=$(sent_to 0001)
printf 'plug vela-wired\n' >&8
sleep 2.5
shot vela-back
more "the Vela plugged again is read back" "$before" "$(sent_to 0001)"
differs "its card is back" "$(pixel no-device 422 600)" "$(pixel vela-back 422 600)"

# Alt+F4 through the window manager: without exit_mode the program ends, with 0.
xdotool windowactivate --sync "$win" >/dev/null 2>&1
sleep 0.5
xdotool key alt+F4
exit_code "$app_pid" 100; expect "Alt+F4 ends the program" "$code" 0
app_pid=""
exec 8>&-

# --- exit_mode 1 and no tray: closing minimises and the program stays.
sed -i '/^exit_mode=/d' "$settings"
echo "exit_mode=1" >>"$settings"
start_app --emulate=vela-wired
wait_window
first=$app_pid
xdotool windowactivate --sync "$win" >/dev/null 2>&1
sleep 0.5
xdotool key alt+F4
sleep 1.5
exit_code "$first" 1; expect "with exit_mode 1, Alt+F4 leaves it running" "$code" running
expect "and minimised" "$(main_window >/dev/null && echo shown || echo minimised)" minimised
"$app" >/dev/null 2>&1 &
second=$!
exit_code "$second" 100; expect "a second start exits 0" "$code" 0
sleep 1
expect "and shows the first" "$(main_window >/dev/null && echo shown || echo minimised)" shown
exit_code "$first" 1; expect "the first keeps running" "$code" running
wait_window
click 1265 25 1.5  # the close button
exit_code "$first" 1; expect "with exit_mode 1, the close button leaves it running" "$code" running
expect "and minimised" "$(main_window >/dev/null && echo shown || echo minimised)" minimised
kill -TERM "$first"
exit_code "$first" 100; expect "SIGTERM ends it with 0" "$code" 0
app_pid=""

# --- exit_mode 0: the close button ends the program with 0.
sed -i 's/^exit_mode=.*/exit_mode=0/' "$settings"
start_app --emulate=vela-wired
wait_window
shot exit-mode-0
click 1265 25 0.1
exit_code "$app_pid" 100; expect "with exit_mode 0, the close button ends it with 0" "$code" 0
app_pid=""

if [ "$fail" -ne 0 ]; then
  echo "--- program stderr"
  tail -20 "$work/stderr"
fi
exit $fail

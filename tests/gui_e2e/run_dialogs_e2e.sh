#!/bin/bash
# The program's dialogs under Xvfb and openbox, with the emulated Vela, a session bus of the
# script's own and a tray host on it (tray_host_tool):
#   the wait box shown after a change never becomes the active window;
#   the profile dialog over the selector: profile 2 renamed by F2, typing and Enter, then made
#   current by Esc (checked in the settings file, in the selector's label by pixels, and in the
#   button map the emulator received: profile 1's disabled back button gives way to profile 2's
#   default);
#   About from the tray menu's "About" entry, centred on the window, one window however often
#   it is asked for, closed by Esc, after which the main window takes input again;
#   a press on the window closes the profile dialog; Restore defaults' question answered by
#   Tab and Esc sends nothing to the mouse.
# Usage: run_dialogs_e2e.sh <Tavrick> <screenshot dir> <tray_host_tool>
set -u
exec 2>&1  # every message reaches the test log
app=$1
shots=$2
tray_tool=$3
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert sqlite3 dbus-daemon
start_screen
bus_pid=""
tray_pid=""
end_all() {
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  cleanup
}
trap end_all EXIT
# The session bus: the program's tray item and the tray host meet on it.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus.txt" >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [ -s "$work/bus.txt" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.txt")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || { echo "FAIL: no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
"$tray_tool" serve >"$work/tray.txt" 2>&1 &
tray_pid=$!
for _ in $(seq 100); do grep -q ready "$work/tray.txt" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/tray.txt"; check "the tray host is on the bus" $?
start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
mark=0
set_mark() { mark=$(wc -l <"$log" 2>/dev/null || echo 0); }
expect_map() {  # what, the slots' hex: the button map (0x09) sent after the last mark
  local found=1
  for _ in $(seq 50); do
    tail -n +$((mark + 1)) "$log" 2>/dev/null |
      grep -q -E -- "-> emu:1209:0001:[^ ]*  00 09 [0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2} $2" && { found=0; break; }
    sleep 0.1
  done
  check "button map $1 ($2)" $found
}
expect_sql() {  # what, query, expected
  local v=""
  for _ in $(seq 50); do v=$(sqlite3 "$db" "$2" 2>/dev/null); [ "$v" = "$3" ] && break; sleep 0.1; done
  [ "$v" = "$3" ]; check "$1 (found '$v')" $?
}
shot() { sleep 0.4; import -window root "$shots/dialogs-$1.png"; }
rgb() {  # shot, x, y → "r g b"
  convert "$shots/dialogs-$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info: 2>/dev/null
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_visible() {  # title: its window id once mapped, empty after 5 s
  local w=""
  for _ in $(seq 50); do w=$(visible "$1"); [ -n "$w" ] && break; sleep 0.1; done
  echo "$w"
}
wait_gone() {  # title: 0 once no window of it is mapped
  for _ in $(seq 50); do [ -z "$(visible "$1")" ] && return 0; sleep 0.1; done
  return 1
}
active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
wait_active() {  # title: 0 once the active window has it
  for _ in $(seq 50); do [ "$(active_name)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
# While the wait box is up, it never takes the focus from the window; it closes by itself.
watch_wait_box() {
  local seen=1 stolen=1
  for _ in $(seq 40); do [ -n "$(visible SaveWaitDlg)" ] && { seen=0; break; }; sleep 0.05; done
  for _ in $(seq 80); do
    [ -z "$(visible SaveWaitDlg)" ] && break
    [ "$(active_name)" = SaveWaitDlg ] && stolen=0
    sleep 0.05
  done
  check "the wait box shows after the change" $seen
  [ $stolen -ne 0 ]; check "the wait box never becomes the active window" $?
  wait_gone SaveWaitDlg; check "the wait box closes by itself" $?
}

wid=""
for _ in $(seq 400); do wid=$(visible "Orvell Tavrick"); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || { echo "FAIL: the window did not show"; cat "$work/out.txt"; exit 1; }
for _ in $(seq 200); do [ -n "$(sqlite3 "$db" 'select 1 from t_light_data where status = 1' 2>/dev/null)" ] && break; sleep 0.1; done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }
registered=1
for _ in $(seq 100); do grep -q "^registered " "$work/tray.txt" && { registered=0; break; }; sleep 0.1; done
check "the program's tray item registered with the host" $registered

# Profile 1's back button disabled on the button page (list rows of 40 from y 194; the
# function panel's Disable at 575, 651), so that profile 2's map tells itself apart.
click $(at 100 211)
click $(at 265 314)
set_mark
click $(at 575 651)
# Watched first: the box stays only two seconds, the log keeps the map.
watch_wait_box
expect_map "profile 1, back disabled" "10 01 00 10 02 00 10 04 00 60 00 00 10 10 00 40 01 00"
expect_sql "profile 1 is current" "select profile from t_profile_data where status = 1" 1

# The selector (client 1130..1280 × 750..776) opens the profile dialog above it, right-aligned
# with it and 210 × 205 (wider than the selector, for its Import and Export buttons).
xdotool mousemove $(at 1205 763); sleep 0.3
click $(at 1205 763)
pdlg=$(wait_visible ProfileDlg)
[ -n "$pdlg" ]; check "the selector opens the profile dialog" $?
if [ -n "$pdlg" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pdlg")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$((ox + 1070)),$((oy + 540)),210,205" ]
  check "the profile dialog sits above the selector ($X,$Y ${WIDTH}x$HEIGHT)" $?
  wait_active ProfileDlg; check "the profile dialog takes the keyboard" $?
  xdotool mousemove $(at 1000 700); sleep 0.3
  shot 01-profile-open
  # Row 2 by the keyboard, renamed in place.
  xdotool key Down; sleep 0.2
  xdotool key F2; sleep 0.3
  xdotool key ctrl+a; sleep 0.1
  xdotool type --delay 40 "Sniper"; sleep 0.3
  shot 02-profile-editing
  xdotool key Return; sleep 0.3
  expect_sql "profile 2 renamed by F2, typing and Enter" "select name from t_profile_data where profile = 2" Sniper
  [ -n "$(visible ProfileDlg)" ]; check "Enter ends the rename, not the dialog" $?
  shot 03-profile-renamed
  set_mark
  xdotool key Escape
  wait_gone ProfileDlg; check "Esc closes the profile dialog" $?
  expect_sql "Esc after the rename makes profile 2 current" "select profile from t_profile_data where status = 1" 2
  expect_map "profile 2's own map" "10 01 00 10 02 00 10 04 00 10 08 00 10 10 00 40 01 00"
  expect_sql "profile 1 keeps its name" "select name from t_profile_data where profile = 1" "Profile 1"
  sleep 0.5
  xdotool mousemove $(at 1000 700); sleep 0.3
  shot 04-profile-current
  # The selector's label now reads "Sniper": its light text fills a little of the button's
  # left half, where "Profile 1" filled more. Counted, not matched to a font.
  lit=$(convert "$shots/dialogs-04-profile-current.png" -crop 150x26+$((ox + 1130))+$((oy + 750)) +repage \
    -colorspace Gray -threshold 70% -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
  [ -n "$lit" ] && [ "$lit" -gt 20 ]; check "the selector shows a label ($lit light pixels)" $?
fi

# About from the tray menu: a modal window of 500 × 300 centred on the main window.
out=$("$tray_tool" click About 2>&1); rc=$?
check "the tray menu has an About entry that takes the click ($out)" $rc
about=$(wait_visible "About Window")
[ -n "$about" ]; check "About opens from the tray" $?
if [ -n "$about" ]; then
  eval "$(xdotool getwindowgeometry --shell "$about")"
  [ "$WIDTH,$HEIGHT" = "500,300" ] && [ $((X - ox)) -eq 400 ] && [ $((Y - oy)) -eq 244 ]
  check "About is 500 × 300 and centred on the window ($X,$Y ${WIDTH}x$HEIGHT)" $?
  wait_active "About Window"; check "About takes the keyboard" $?
  shot 05-about
  # Asked for again from the tray while it is open: still one About.
  "$tray_tool" click About >/dev/null 2>&1; sleep 0.5
  n=$(xdotool search --onlyvisible --name "About Window" 2>/dev/null | wc -l)
  [ "$n" -eq 1 ]; check "a second About from the tray opens no second window ($n)" $?
  wait_active "About Window"; check "About keeps the keyboard" $?
  # The window is disabled behind it: a press on the selector opens nothing.
  click $(at 1205 763)
  [ -z "$(visible ProfileDlg)" ]; check "the main window takes no press behind About" $?
  xdotool key Escape
  wait_gone "About Window"; check "Esc closes About" $?
fi
# The main window takes input again.
sleep 0.3
click $(at 1205 763)
pdlg=$(wait_visible ProfileDlg)
[ -n "$pdlg" ]; check "after About the window takes a press again" $?
shot 06-after-about
# A press on the window deactivates the profile dialog, which closes choosing nothing.
if [ -n "$pdlg" ]; then
  click $(at 1000 700)
  wait_gone ProfileDlg; check "a press on the window closes the profile dialog" $?
fi
expect_sql "profile 2 is still current" "select profile from t_profile_data where status = 1" 2

# Restore defaults asks first; Esc on the box, with the focus moved to its second button by
# Tab, is a no: no reset reaches the mouse.
set_mark
xdotool mousemove $(at 1045 763); sleep 0.3
click $(at 1045 763)
box=$(wait_visible MessageBox)
[ -n "$box" ]; check "Restore defaults asks first" $?
if [ -n "$box" ]; then
  wait_active MessageBox; check "the box takes the keyboard" $?
  xdotool key Tab; sleep 0.3
  shot 07-restore-box
  xdotool key Escape
  wait_gone MessageBox; check "Esc closes the box" $?
  sleep 1
  tail -n +$((mark + 1)) "$log" 2>/dev/null | grep -q -E -- "-> emu:1209:0001:[^ ]*  00 0F"
  [ $? -ne 0 ]; check "Esc sent no reset to the mouse" $?
fi
kill -0 "$app_pid" 2>/dev/null; check "the program is still running" $?

exit $fail

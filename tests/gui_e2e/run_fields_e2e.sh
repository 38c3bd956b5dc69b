#!/bin/bash
# The gallery's device pages (lumet-widgets --page choices|devices) under Xvfb: a choice in a
# combo list, a list closed by a click elsewhere, text typed, copied and pasted between two
# fields, a check group, steppers at their bounds, cards clicked and added.
# Usage: run_fields_e2e.sh <lumet-widgets> <screenshot dir>
set -u
app=$1
shots=$2
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$shots"
. "$(dirname "$0")/xvfb.sh"
start_xvfb
work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail=0
state="$work/state.txt"
start_app() {
  [ -n "$app_pid" ] && { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; }
  rm -f "$state"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$app" --page "$1" --state-file "$state" \
    --x 40 --y 60 --exit-after 60000 &
  app_pid=$!
  # The page writes its state file as it is built; on a loaded machine that can take a while.
  for _ in $(seq 200); do [ -s "$state" ] && break; sleep 0.1; done
  [ -s "$state" ] || { echo "FAIL: lumet-widgets --page $1 did not start"; fail=1; }
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Lumet Widgets$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
}
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}
shot() { import -window root "$shots/lumet-gallery-$1.png"; }
expect() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
differs() { if [ "$2" != "$3" ]; then echo "ok: $1 ($2 -> $3)"; else echo "FAIL: $1: stayed $2"; fail=1; fi; }
# A chord held long enough for a loaded machine: Ctrl is down before the key arrives.
chord() { xdotool keydown ctrl; sleep 0.2; xdotool key "$1"; sleep 0.2; xdotool keyup ctrl; sleep 0.3; }
value() { grep "^$1=" "$state" | head -1 | cut -d= -f2-; }
notes() { grep -c "^note $1 " "$state"; }
list_open() { xdotool search --onlyvisible --name '^ComboWnd$' >/dev/null 2>&1 && echo open || echo closed; }

# --- Choices. Window at (100, 100); the 20-item combo is (30, 76)-(250, 108) of the client,
# its list opens below it at screen y 210, rows of 30 from y 216.
start_app choices
shot choices
before=$(pixel "$shots/lumet-gallery-choices.png" 340 400)
xdotool mousemove 380 152 click 1
sleep 0.7
xdotool mousemove 380 371
sleep 0.5
shot choices-open
expect "the list is open" "$(list_open)" open
differs "the list covers the page below the combo" "$before" "$(pixel "$shots/lumet-gallery-choices-open.png" 340 400)"
expect "the row under the pointer is drawn in the accent" \
  "$(convert "$shots/lumet-gallery-choices-open.png" -crop 100x20+280+361 -format '%[fx:maxima.g>0.9 && maxima.b>0.85 ? 1 : 0]' info:)" 1
xdotool click 1
sleep 0.7
expect "the list closed on the choice" "$(list_open)" closed
expect "the combo shows the choice" "$(value combo301)" "6 2800 DPI"
expect "one choice notification" "$(grep -c '^note 301 2 6$' "$state")" 1

xdotool mousemove 380 152 click 1
sleep 0.7
expect "the list opens again" "$(list_open)" open
xdotool mousemove 1040 560 click 1
sleep 0.7
expect "a click elsewhere closes the list" "$(list_open)" closed
expect "and notifies nothing" "$(notes 301)" 1
expect "the choice stays" "$(value combo301)" "6 2800 DPI"

# The name field (30, 160)-(330, 196) and the paste field (360, 160)-(660, 196).
xdotool mousemove 420 238 click 1
sleep 0.5
# Characters outside the keymap are typed through a remapped key: slowly enough for it.
xdotool type --delay 150 'Tavrick Grüße'
sleep 0.5
chord a
sleep 0.3
shot choices-editing
chord c
sleep 0.8
xdotool mousemove 750 238 click 1
sleep 0.8
chord v
sleep 1
xdotool key Return
sleep 0.8
expect "typed into the name field" "$(value edit401)" "Tavrick Grüße"
expect "pasted into the second field" "$(value edit402)" "Tavrick Grüße"
expect "one close code per field" "$(grep -c '^note 401 29 ' "$state"),$(grep -c '^note 402 29 ' "$state")" "1,1"

# The check group in the panel below (its top at client y 290): the buttons at (30, 324) and
# (180, 324), 140 x 32, the group combo at (330, 324)-(530, 356).
xdotool mousemove 570 400 click 1
sleep 0.7
expect "the group combo takes the check from the button" "$(value check501),$(value check503)" "0,1"
expect "and opens its list" "$(list_open)" open
xdotool mousemove 490 400 click 1
sleep 0.7
expect "a click on the other button takes the check back" "$(value check502),$(value check503)" "1,0"

# Steppers at (30, 404), (170, 404), (310, 404), 110 x 28: + at the left, - at the right.
xdotool mousemove 279 478 click 1
sleep 0.5
xdotool mousemove 279 478 click 1
sleep 0.5
expect "+ stops at 20" "$(value stepper601)" 20
expect "one change notified" "$(grep -c '^note 601 2 ' "$state")" 1
xdotool mousemove 510 478 click 1
sleep 0.5
expect "- stops at 1" "$(value stepper602)" 1
expect "nothing notified" "$(grep -c '^note 602 ' "$state")" 0
shot choices-steppers

# --- Devices. Two cards: Vela (15, 20)-(490, 490) and Kestrel (510, 20)-(985, 490) inside the
# list at (10, 48) of the client.
start_app devices
expect "two cards" "$(value cards)" 2
expect "the first is selected" "$(value selected_device)" 1
xdotool mousemove 990 360
outlined() {  # 1 when the 40 x 6 strip at screen (x, 125) of the last shot holds the accent
  convert "$shots/lumet-gallery-devices.png" -crop "40x6+$1+125" -format '%[fx:maxima.g>0.9 && maxima.b>0.85 && maxima.r<0.4 ? 1 : 0]' info:
}
# A loaded machine may repaint the hover late: shoot until it shows, for up to five seconds.
for _ in $(seq 20); do
  sleep 0.25
  shot devices
  [ "$(outlined 970)" = 1 ] && break
done
expect "the hovered card is outlined in the accent" "$(outlined 970)" 1
expect "the other card is not" "$(outlined 470)" 0
xdotool click 1
sleep 0.5
expect "a click selects the card" "$(value selected_device)" 2
expect "and notifies once" "$(grep -c '^note 57 2 0$' "$state")" 1
for _ in 1 2; do xdotool mousemove 300 649 click 1; sleep 0.4; done
xdotool mousemove 840 20
sleep 0.5
expect "four cards" "$(value cards)" 4
shot devices-4
exit $fail

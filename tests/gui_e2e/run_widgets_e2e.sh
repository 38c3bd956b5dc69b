#!/bin/bash
# The control gallery (lumet-widgets) under Xvfb, driven by xdotool: tabs switch pages (the
# selected title turns to the accent), a check box and a radio by the pointer, Tab then Space,
# a press held on a button (pressed frame) and released outside (no click), then a click, the
# help button's balloon, the running bar, "Disable all", the status line, the context menu.
# Screenshots lumet-gallery-<page>.png for every page plus the hover, pressed and balloon shots.
# Usage: run_widgets_e2e.sh <lumet-widgets> <screenshot dir>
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
# The window's client area starts at (40, 60) on the screen (no window manager, no frame); the
# coordinates below are the client's. The tab column is x 0-190, one tab per 60 pixels from
# y 40; pages start at x 200.
wx=40
wy=60
start_app() {
  rm -f "$state"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$app" --page "$1" --state-file "$state" \
    --x $wx --y $wy --exit-after 90000 &
  app_pid=$!
  # The gallery writes its state file once it is built; on a loaded machine that can take a while.
  for _ in $(seq 200); do [ -s "$state" ] && break; sleep 0.1; done
  [ -s "$state" ] || { echo "FAIL: lumet-widgets --page $1 did not start"; fail=1; }
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Lumet Widgets$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
}
move() { xdotool mousemove $((wx + $1)) $((wy + $2)); }
click() { move "$1" "$2"; xdotool click 1; sleep 0.6; }
shot() { import -window root "$shots/lumet-gallery-$1.png"; }
# 1 when some pixel of the client rectangle (x, y, w, h) is the accent (73, 255, 230), else 0.
accent_in() {
  convert "$shots/lumet-gallery-$1.png" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage \
    -fuzz 12% -fill black +opaque '#49FFE6' -format '%[fx:maxima.g>0.5 ? 1 : 0]' info:
}
# The client rectangle's pixels as one checksum (two shots of it differ or not).
region() {
  convert "$shots/lumet-gallery-$1.png" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage rgb:- | md5sum | cut -d' ' -f1
}
expect() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
differs() { if [ "$2" != "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: stayed $2"; fail=1; fi; }
value() { grep "^$1=" "$state" | head -1 | cut -d= -f2-; }
count() { grep -c "$1" "$state"; }
quit_app() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

start_app buttons
expect "the gallery opens on the page asked for" "$(value page)" buttons
shot buttons

# --- Tabs: the title of the selected tab turns to the accent. Checks is tab 1 (y 100-160).
expect "the Checks title is not the accent yet" "$(accent_in buttons 100 115 80 30)" 0
click 150 130
shot checks
expect "the page follows the tab" "$(value page)" checks
expect "the Checks title is the accent" "$(accent_in checks 100 115 80 30)" 1
expect "the Buttons title is not any more" "$(accent_in checks 100 55 80 30)" 0
expect "the tab's selection is on the status line" "$(value status)" \
  "Last notification: control 80, code 2 (click / change), wParam 1"

# --- A check box: "Motion sync" at page (30, 110); its box at client (230-248, 113-131).
expect "Motion sync starts unchecked" "$(value check1103)" 0
click 300 122
shot checks-box
expect "a click checks it" "$(value check1103)" 1
expect "its box shows the accent" "$(accent_in checks-box 232 115 14 14)" 1
expect "one notification" "$(count '^note 1103 2 ')" 1

# --- Radios: "1 mm" is checked; a click on "2 mm" (page (330, 110)) takes the dot from it.
expect "the first radio's dot" "$(accent_in checks-box 533 81 12 12)" 1
click 600 122
shot checks-radio
expect "the second radio is checked" "$(value check1112),$(value check1111)" "1,0"
expect "the first radio lost its dot" "$(accent_in checks-radio 533 81 12 12)" 0
expect "the second radio shows its dot" "$(accent_in checks-radio 533 115 12 12)" 1

# --- The keyboard: Tab moves the focus to a box or radio, Space toggles it (code 7).
move 700 600
sleep 0.3
before=$(count '^note [0-9]* 7 ')
xdotool key Tab
sleep 0.4
xdotool key space
sleep 0.6
shot checks-keyboard
expect "Tab then Space toggled the focused control" "$(( $(count '^note [0-9]* 7 ') - before ))" 1

# --- Buttons. "Apply" is page (30, 72)-(170, 104): client (230, 72)-(370, 104).
click 150 70
expect "back on Buttons" "$(value page)" buttons
move 510 88
sleep 0.5
shot buttons-hover
expect "the hovered button has an accent outline" "$(accent_in buttons-hover 390 72 160 32)" 1
expect "the other does not" "$(accent_in buttons-hover 230 72 140 32)" 0
move 300 88
sleep 0.3
xdotool mousedown 1
sleep 0.6
shot buttons-pressed
expect "the held button shows its pressed frame (accent)" "$(accent_in buttons-pressed 230 72 140 32)" 1
move 300 500
sleep 0.3
xdotool mouseup 1
sleep 0.6
expect "a release outside is no click" "$(count '^note 1002 2 ')" 0
click 300 88
expect "a click inside is one" "$(count '^note 1002 2 ')" 1
expect "and the status line names it" "$(value status)" \
  "Last notification: control 1002, code 2 (click / change), wParam 0"

# The help button (page (30, 382), 18 x 18): resting on it shows its balloon to the right.
shot buttons-before-balloon
move 239 391
sleep 1.2
shot buttons-balloon
differs "the help button's balloon appears" "$(region buttons-before-balloon 250 340 500 100)" \
  "$(region buttons-balloon 250 340 500 100)"
move 700 600
sleep 0.8
shot buttons-balloon-gone
expect "leaving the button hides it" "$(region buttons-balloon-gone 250 340 500 100)" \
  "$(region buttons-before-balloon 250 340 500 100)"

# "Disable all" (page (840, 622)) disables every control of the page; a click on Apply is then
# ignored; unchecking it gives back exactly what it took (the Disabled button stays so).
click 1060 634
shot buttons-disabled
expect "Apply is disabled" "$(value disabled1002)" 1
expect "the checked button is disabled" "$(value disabled1011)" 1
click 300 88
expect "a disabled button sends nothing" "$(count '^note 1002 2 ')" 1
click 1060 634
expect "Apply is enabled again" "$(value disabled1002)" ""
expect "the button that was disabled from the start stays so" "$(value disabled1004)" 1

# --- The other pages, each once.
click 150 190
shot text
expect "Text and pictures" "$(value page)" text
click 150 250
shot progress
sleep 1
shot progress-later
expect "Progress" "$(value page)" progress
differs "the running bar moves" "$(region progress 230 356 500 24)" "$(region progress-later 230 356 500 24)"
click 150 310
shot tabs
expect "Tabs" "$(value page)" tabs
# The horizontal strip at page (30, 74), tabs 130 wide: the second one shows the Keys page.
click 425 94
shot tabs-keys
expect "the strip selects its second tab" "$(value tab1402)" 1
click 150 370
shot devices
expect "Devices" "$(value page)" devices
click 150 430
shot choices
expect "Choices" "$(value page)" choices
click 150 490
sleep 0.5
shot states
expect "States" "$(value page)" states

# The context menu of the window: a right click opens it, a click elsewhere closes it.
move 1100 600
xdotool click 3
sleep 0.7
shot menu
differs "the menu opens" "$(region states 1000 600 190 80)" "$(region menu 1000 600 190 80)"
move 300 690
xdotool click 1
sleep 0.5
quit_app
expect "the state file is written at exit" "$(value page)" states

# A page name it does not know is refused with a message and exit 2.
"$app" --page nothing >/dev/null 2>"$work/err"
expect "an unknown page exits 2" "$?" 2
expect "and says which pages there are" "$(grep -c 'buttons, checks, text, progress, tabs, devices, choices, states' "$work/err")" 1
exit $fail

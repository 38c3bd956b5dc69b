#!/bin/bash
# The lighting page of the real program under Xvfb and openbox, with the emulated Vela: a mode
# chosen in the list, brightness and speed dragged, a colour swatch, a pick in the colour field,
# typed colour values, one of seven colours picked, the reset closed by the window manager and
# then confirmed, each checked in the settings file (sqlite3), in the emulator's log of reports
# (--emulate-log) and in the pixels of a screenshot.
# Usage: run_lighting_page_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1  # every message reaches the test log
app=$1
shots=$2
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert sqlite3
start_screen
start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
light() {  # column, mode: the row of the active profile
  sqlite3 "$db" "select l.$1 from t_light_data l join t_profile_data p on l.profile = p.profile where p.status = 1 and l.mode = $2;" 2>/dev/null
}
expect_light() {  # column, mode, value
  local v=""
  for _ in $(seq 50); do v=$(light "$1" "$2"); [ "$v" = "$3" ] && break; sleep 0.1; done
  [ "$v" = "$3" ]; check "mode $2: $1 = $3 (found '$v')" $?
}
# Only reports written after the last mark count, so a frame left from an earlier step never
# passes for the one a step must send.
mark=0
set_mark() { mark=$(wc -l <"$log" 2>/dev/null || echo 0); }
expect_frame() {  # what, hex of a written report after the report id
  local found=1
  for _ in $(seq 50); do
    tail -n +$((mark + 1)) "$log" 2>/dev/null | grep -q -- "-> emu:1209:0001:[^ ]*  00 $2" && { found=0; break; }
    sleep 0.1
  done
  check "frame $1 ($2)" $found
}
shot() { sleep 0.4; import -window root "$shots/lighting-$1.png"; }
rgb() {  # shot, x, y → "r g b"
  convert "$shots/lighting-$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info: 2>/dev/null
}
near() {  # shot, x, y, r, g, b: the pixel is that colour within a few steps
  local r g b
  read -r r g b <<<"$(rgb "$1" "$2" "$3")"
  local dr=$((r - $4)) dg=$((g - $5)) db=$((b - $6))
  [ $((dr * dr + dg * dg + db * db)) -le 300 ]
}
near_accent() { near "$1" "$2" "$3" 73 255 230; }  # the accent, #49FFE6
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
key() { xdotool key "$@"; sleep 0.3; }
# The wait box shown after every change closes by itself: the next step starts once it is gone.
settle() {
  sleep 0.3
  for _ in $(seq 60); do xdotool search --onlyvisible --name SaveWaitDlg >/dev/null 2>&1 || break; sleep 0.1; done
}
# A message box's button once the box is mapped: the pointer moves there first, so the box
# knows what is under it before the press.
box_click() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousemove $(($1 + 1)) "$2"; sleep 0.3
  xdotool click 1; sleep 0.5
}
drag() {  # from x, y, to x (client): the thumb pressed, moved off the track and back, released
  local fx fy tx
  read -r fx fy <<<"$(at "$1" "$2")"
  tx=$(($3 + ox))
  xdotool mousemove "$fx" "$fy" mousedown 1; sleep 0.2
  xdotool mousemove $(((fx + tx) / 2)) $((fy + 30)); sleep 0.2
  xdotool mousemove "$tx" "$fy"; sleep 0.2
  xdotool mouseup 1; sleep 0.4
}

# A loaded machine may take a while to map the window.
wid=""
for _ in $(seq 400); do wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || { echo "FAIL: the window did not show"; cat "$work/out.txt"; xdotool search --name "" getwindowname %@ 2>/dev/null; exit 1; }
# The mouse is read back before the page shows its rows.
for _ in $(seq 200); do [ "$(light status 4)" = 1 ] && break; sleep 0.1; done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }
# The page's frame starts at (200, 80) of the client; the sliders' tracks run from x 310 to
# 580, a fifth of 54 pixels per level; the thumb stands at 310 + 67 × level. The brightness
# slider's middle is at y 320; the speed slider's, below it, at 445. The colour panel follows
# the last shown panel: Steady's swatches are at y 438, its preview at 450; Breathing's
# swatches at 563, its row of seven at 635.

# The lighting tab: the mouse's own mode 4 (brightness 3, speed 3), no colour panel.
click $(at 100 394)
xdotool mousemove $(at 1000 700); settle
shot 01-page
expect_light brightness 4 3
near_accent 01-page $(at 511 320); check "the brightness thumb stands at 75 %" $?
near 01-page $(at 249 563) 255 0 0; [ $? -ne 0 ]; check "no colour swatches in mode 4" $?

# Steady (the third row): stored active, sent with its brightness 4 and red.
set_mark
click $(at 386 204)
for _ in 1 2 3 4 5 6; do key Up; done
key Down; key Down; key Return
expect_light status 3 1
expect_light status 4 0
expect_frame "Steady" "05 00 01 05 03 42 FF 00 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 02-steady
near 02-steady $(at 249 438) 255 0 0; check "the first swatch is red" $?
near 02-steady $(at 877 450) 255 0 0; check "the preview shows the mode's red" $?

# Brightness dragged to 50 %: stored and sent once, on the release.
set_mark
drag 578 320 445
expect_light brightness 3 2
expect_frame "brightness 50 %" "05 00 01 05 03 22 FF 00 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 03-brightness
near_accent 03-brightness $(at 445 320); check "the thumb stands at 50 %" $?
near_accent 03-brightness $(at 540 320); [ $? -ne 0 ]; check "the track right of the thumb is unlit" $?
n=$(tail -n +$((mark + 1)) "$log" | grep -c -- "-> emu:1209:0001:[^ ]*  00 05 ")
[ "$n" = 1 ]; check "one lighting frame for the drag (found $n)" $?

# The fourth swatch (yellow, 0xFCFF00 as stored: blue 252, green 255, red 0).
set_mark
click $(at 354 438)
expect_light color_value1 3 $((0xFCFF00))
expect_frame "yellow" "05 00 01 05 03 22 00 FF FC"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 04-swatch
near 04-swatch $(at 877 450) 0 255 252; check "the preview is the swatch's colour" $?

# The colour field's left edge half way down: hue 0, lightness 0.55 → 255, 25, 25.
set_mark
click $(at 560 500)
expect_light color_value1 3 $((0x1919FF))
expect_frame "palette pick" "05 00 01 05 03 22 FF 19 19"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 05-palette
near 05-palette $(at 877 450) 255 25 25; check "the preview is the picked colour" $?

# Typed values: green 128, then 300 into blue, which keeps 255 and shows it.
retype() {  # field centre x, y (client), text
  click $(at "$1" "$2")
  key BackSpace BackSpace BackSpace
  xdotool type --delay 120 "$3"; sleep 0.5
}
set_mark
retype 888 530 128
expect_light color_value1 3 $((0x1980FF))
expect_frame "green 128" "05 00 01 05 03 22 FF 80 19"
settle
retype 888 562 300
expect_light color_value1 3 $((0xFF80FF))
expect_frame "blue 300 as 255" "05 00 01 05 03 22 FF 80 FF"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 06-typed
near 06-typed $(at 877 450) 255 128 255; check "the preview is the typed colour" $?

# Breathing (the second row): its speed dragged to the end.
set_mark
click $(at 386 204)
for _ in 1 2 3 4 5 6; do key Up; done
key Down; key Return
expect_light status 2 1
settle
set_mark
drag 445 445 553
expect_light speed 2 4
expect_frame "speed 4" "05 00 01 18 02 44 07 FF 00 00 00 FF 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 07-speed
near_accent 07-speed $(at 553 445); check "the speed thumb stands at the end" $?

# The third of the seven colours checked, then a pick at the colour field's left edge half way
# down (255, 25, 25): only that colour changes, the other six go along as they were.
click $(at 319 635)
set_mark
click $(at 560 625)
expect_light color_value3 2 $((0x1919FF))
expect_light color_value1 2 255
expect_light color_value2 2 $((0x00FF00))
expect_frame "third colour picked" "05 00 01 18 02 44 07 FF 00 00 00 FF 00 FF 19 19 00 FF FF"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 08-third-colour
near 08-third-colour $(at 319 635) 255 25 25; check "the third swatch shows the pick" $?
near 08-third-colour $(at 249 635) 255 0 0; check "the first swatch keeps red" $?
near 08-third-colour $(at 877 575) 255 25 25; check "the preview shows the pick" $?

# The reset closed by the window manager (Alt+F4 on the box): nothing changes, nothing is sent.
set_mark
click $(at 648 166)
for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
shot 09-reset-box
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; check "the reset asks first" $?
xdotool key alt+F4; sleep 1
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; [ $? -ne 0 ]; check "Alt+F4 closes the box" $?
sleep 1
expect_light status 2 1
expect_light speed 2 4
expect_light color_value3 2 $((0x1919FF))
n=$(tail -n +$((mark + 1)) "$log" | grep -c -- "-> emu:1209:0001:[^ ]*  00 05 ")
[ "$n" = 0 ]; check "no lighting frame after the box was closed (found $n)" $?

# Confirmed: its first button restores every row, and the default mode 4 is current again.
set_mark
click $(at 648 166)
# The 430 × 230 box is centred on the window; its first button (OK) is at (145, 198) in it.
box_click $(at $(((1300 - 430) / 2 + 145)) $(((788 - 230) / 2 + 198)))
expect_light status 4 1
expect_light speed 2 2
expect_light color_value1 3 255
expect_light brightness 3 4
expect_frame "reset to mode 4" "05 00 01 02 04 42"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 10-reset

exit $fail

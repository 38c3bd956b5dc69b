#!/bin/bash
# The DPI page of the real program under Xvfb and openbox, with the emulated Vela: each step
# is driven with xdotool and checked in the settings file (sqlite3), in the emulator's log of
# reports (--emulate-log) and in the pixels of a screenshot. Last, the colour dialog is open
# when the mouse reports its link down through the emulator's FIFO.
# Usage: run_dpi_page_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1  # every message reaches the test log
app=$1
shots=$2
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert sqlite3
start_screen
start_program
db() { echo "$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"; }
setting() {
  sqlite3 "$(db)" "select c.value from t_configdata c join t_profile_data p on c.profile = p.profile where p.status = 1 and c.key = '$1';" 2>/dev/null
}
expect_setting() {  # key, value
  local v
  for _ in $(seq 30); do v=$(setting "$1"); [ "$v" = "$2" ] && break; sleep 0.1; done
  [ "$v" = "$2" ]; check "$1 = $2 (found '$v')" $?
}
expect_frame() {  # what, hex prefix of a written report after the report id
  local found=1
  for _ in $(seq 30); do grep -q -- "-> emu:1209:0001:[^ ]*  00 $2" "$log" && { found=0; break; }; sleep 0.1; done
  check "frame $1 ($2)" $found
}
shot() { sleep 0.4; import -window root "$shots/dpi-$1.png"; }
pixel() { convert "$shots/dpi-$1.png" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
near_accent() {  # shot, x, y: the pixel is the accent (#49FFE6) within a few steps
  local p r g b
  p=$(convert "$shots/dpi-$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:)
  read -r r g b <<<"$p"
  [ $((r > 50 && r < 100 && g > 230 && b > 200)) -eq 1 ]
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
# A click in the message box once it is mapped.
box_click() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.3
  click "$1" "$2"
}
key() { xdotool key "$@"; sleep 0.4; }

for _ in $(seq 100); do xdotool search --onlyvisible --name "Orvell Tavrick" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
# The window's client origin (it is centred on the screen).
wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }

# The DPI tab.
click $(at 83 272)
shot 01-page
near_accent 01-page $(at 347 230); check "level 2 is outlined in the accent" $?

# Level 3: stored and sent (count 4, index 2 → 0x24).
click $(at 488 248)
expect_setting dpi_index 2
expect_frame "level 3" "03 00 01 25 24"
xdotool mousemove $(at 700 30); sleep 0.3
shot 02-level3
near_accent 02-level3 $(at 477 230); check "level 3 is outlined in the accent" $?

# 1234 typed into level 2's value: 1200 on the card, code 12 twice.
click $(at 402 233)
xdotool type --delay 60 1234; key Return
expect_setting dpi_group1_value 1200
expect_frame "1200 DPI" "03 00 01 25 14 04 00 04 00 0C 00 0C 00"
shot 03-typed

# The slider dragged to the right: a value on the sensor's scale, one level send at the end.
read -r tx ty <<<"$(at 348 336)"
xdotool mousemove "$tx" "$ty" mousedown 1; sleep 0.2
for x in 400 450 500 560 620; do xdotool mousemove $((x + ox)) "$ty"; sleep 0.1; done
xdotool mouseup 1; sleep 0.6
v=$(setting dpi_group1_value)
[ "$v" -gt 1200 ] && [ $((v % 100)) -eq 0 ]; check "slider stored $v (above 1200, a multiple of 100)" $?
shot 04-slider

# Three levels through the selector's keys.
click $(at 1195 191)
key Up; key Return
expect_setting dpi_count 3
shot 05-levels

# 2000 Hz.
click $(at 746 452)
expect_setting report_rate 16
expect_frame "2000 Hz" "02 00 01 01 10"

# 1.0 mm, then 2.0 mm.
click $(at 225 547)
expect_setting liftoff_height 1
click $(at 359 547)
expect_setting liftoff_height 2

# A sensor option on by a click, off again with Space.
before=$(setting sensor_flag)
click $(at 225 668)
expect_setting sensor_flag $((before | 4))
key space
expect_setting sensor_flag "$before"

# Sleep after 5 minutes (not the default 10).
click $(at 1140 547)
key Up; key Up; key Return
expect_setting sleep_light 30
expect_frame "sleep 5 min" "07 00 01 04 1E"

# The response time stepped down below 4 stops at 4.
for _ in 1 2 3 4 5 6; do click $(at 688 550); done
expect_setting button_respondtime 4
shot 06-settings

# Level 1's colour: the palette with a preset and OK.
click $(at 271 190)
for _ in $(seq 30); do xdotool search --name PaletteDlg >/dev/null 2>&1 && break; sleep 0.1; done
pal=$(xdotool search --name PaletteDlg | head -1)
if [ -n "$pal" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pal")"
  shot 07-palette
  click $((X + 113)) $((Y + 243))
  click $((X + 255)) $((Y + 289))
fi
expect_setting dpi_group0_rgb 65280
xdotool mousemove $(at 700 30); sleep 0.3
shot 08-colour
# The band of level 1 is green now.
p=$(pixel 08-colour $(at 230 190))
[ "$p" = "srgb(0,255,0)" ]; check "level 1's band is green ($p)" $?

# The DPI reset: closing the box through the window manager changes nothing; its first
# button confirms.
before=$(setting dpi_group1_value)
click $(at 1250 150)
for _ in $(seq 30); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
shot 09-reset-box
box=$(xdotool search --onlyvisible --name MessageBox | head -1)
[ -n "$box" ]; check "the reset asks first" $?
for _ in $(seq 30); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] && break; sleep 0.1; done
xdotool key alt+F4
for _ in $(seq 30); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; [ $? -ne 0 ]; check "Alt+F4 closed the box" $?
kill -0 "$app_pid" 2>/dev/null; check "Alt+F4 on the box left the window open" $?
[ "$(setting dpi_group1_value)" = "$before" ]; check "closing the box reset nothing" $?
# A second press where the pointer still rests, without a move after the box, asks again.
xdotool click 1
for _ in $(seq 30); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; check "a second press at the same spot asks again" $?
# The 430 x 230 box is centred on the window; its first button (OK) is at (145, 198) in it.
box_click $(at $(((1300 - 430) / 2 + 145)) $(((788 - 230) / 2 + 198)))
expect_setting dpi_group1_value 800
expect_setting dpi_count 4  # the description's dpi_info (data/device/vela.xml)

# The mouse changes level by itself (level 3 of 4): card, slider and tip follow.
echo "dpi vela-wired 0x24" >&4
# The tip hides itself after two seconds: look for it first, before the slower checks.
tip=""
for _ in $(seq 30); do
  tip=$(xdotool search --onlyvisible --name DPIMsgDlg 2>/dev/null | head -1)
  [ -n "$tip" ] && break
  sleep 0.05
done
[ -n "$tip" ]; check "the DPI tip shows" $?
expect_setting dpi_index 2
sleep 0.5
shot 10-mouse-level
near_accent 10-mouse-level $(at 477 230); check "level 3 outlined after the mouse's change" $?
echo "dump" >&4
sleep 0.5
grep -q "^dump vela-wired" "$log" 2>/dev/null || grep -q "dump vela-wired" "$log"; check "dump of the emulated mouse" $?

# The colour dialog is open when the mouse reports its link down (the emulator's FIFO): the
# dialog ends as cancelled, nothing is stored, and once the link is back the main window takes
# clicks again (the DPI tab shows level 1's band in its stored colour, red since the reset).
xdotool mousemove $(at 700 30); sleep 2.5  # the tip has gone
before=$(setting dpi_group0_rgb)
click $(at 271 190)
pal=""
for _ in $(seq 30); do pal=$(xdotool search --onlyvisible --name PaletteDlg 2>/dev/null | head -1); [ -n "$pal" ] && break; sleep 0.1; done
[ -n "$pal" ]; check "the colour dialog is open" $?
shot 11-palette-link
echo "link vela-wired 0" >&4
for _ in $(seq 50); do xdotool search --onlyvisible --name PaletteDlg >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name PaletteDlg >/dev/null 2>&1; [ $? -ne 0 ]; check "the link report closed the colour dialog" $?
v=$(setting dpi_group0_rgb); [ "$v" = "$before" ]; check "the dialog's end stored nothing ($before, found '$v')" $?
echo "link vela-wired 1" >&4
sleep 2
# The link down took the window to its mouse cards: the card is clicked, then the DPI tab.
click $(at 650 438)
sleep 1
click $(at 100 272)
xdotool mousemove $(at 700 30); sleep 0.5
shot 12-after-link
p=$(pixel 12-after-link $(at 230 190))
want="srgb($((before & 255)),$(((before >> 8) & 255)),$(((before >> 16) & 255)))"
[ "$p" = "$want" ]; check "the window took the clicks: level 1's band is shown ($p, $want)" $?

exit $fail

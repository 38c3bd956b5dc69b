#!/bin/bash
# The button page of the real program under Xvfb and openbox, with the emulated Vela: a button
# chosen by its label on the picture, a DPI function and a multimedia function from the function
# panel's lists, Disable, the panel's reset, the left button refused, a repeated click typed out
# of range, a captured key with two modifiers and Restore all (first closed with Alt+F4 through
# the window manager) and a macro that sqlite3 put into the settings file between two starts,
# each checked in the settings file (sqlite3), in the button map and macro reports the emulator
# logged (--emulate-log) and in the pixels of a screenshot.
# Usage: run_button_page_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1  # every message reaches the test log
app=$1
shots=$2
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert sqlite3
start_screen
start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
assigned() {  # the stored assignments of the active profile: "key type value desc" per line
  sqlite3 -separator ' ' "$db" "select k.key_code, k.macro_type, k.macro_value, k.macro_desc from t_key_macro_data k join t_profile_data p on k.profile = p.profile where p.status = 1 and k.fn_layer = 0 order by k.key_code;" 2>/dev/null
}
expect_assigned() {  # what, the expected lines (empty: no row)
  local v=""
  for _ in $(seq 50); do v=$(assigned); [ "$v" = "$2" ] && break; sleep 0.1; done
  [ "$v" = "$2" ]; check "stored: $1 (found '$(echo $v)')" $?
}
# Only reports written after the last mark count, so a map left from an earlier step never
# passes for the one a step must send.
mark=0
set_mark() { mark=$(wc -l <"$log" 2>/dev/null || echo 0); }
# The button map (0x09): after the command and three header bytes, three bytes per button.
expect_map() {  # what, the slots' hex
  local found=1
  for _ in $(seq 50); do
    tail -n +$((mark + 1)) "$log" 2>/dev/null |
      grep -q -E -- "-> emu:1209:0001:[^ ]*  00 09 [0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2} $2" && { found=0; break; }
    sleep 0.1
  done
  check "button map $1 ($2)" $found
}
shot() { sleep 0.4; import -window root "$shots/buttons-$1.png"; }
rgb() {  # shot, x, y → "r g b"
  convert "$shots/buttons-$1.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info: 2>/dev/null
}
near_accent() {  # shot, x, y: the accent (#49FFE6) within a few steps
  local r g b
  read -r r g b <<<"$(rgb "$1" "$2" "$3")"
  local dr=$((r - 73)) dg=$((g - 255)) db=$((b - 230))
  [ $((dr * dr + dg * dg + db * db)) -le 300 ]
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
settle() {  # the wait box shown after every change closes by itself
  sleep 0.3
  for _ in $(seq 60); do xdotool search --onlyvisible --name SaveWaitDlg >/dev/null 2>&1 || break; sleep 0.1; done
}
box_click() {  # a message box's button once the box is mapped, the pointer there first
  for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousemove $(($1 + 1)) "$2"; sleep 0.3
  xdotool click 1; sleep 0.5
}

# The first start makes the settings file; the program is closed with Alt+F4 and a macro is
# added to the file with sqlite3 before the second start, which must offer it.
wid=""
for _ in $(seq 400); do wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ]; check "the first start shows the window" $?
for _ in $(seq 200); do [ -n "$(sqlite3 "$db" 'select 1 from t_light_data where status = 1' 2>/dev/null)" ] && break; sleep 0.1; done
sleep 1
xdotool windowactivate --sync "$wid" 2>/dev/null; sleep 0.3
xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null; [ $? -ne 0 ]; check "Alt+F4 ends the first start" $?
wait "$app_pid" 2>/dev/null
exec 4>&-
sqlite3 "$db" "insert into t_macro_data(name, play_type, play_times, delay_type, delay_time) values ('Burst', 0, 2, 1, 0);
  insert into t_macrorecord(macro_id, type, record_index, desc, value, delay_time)
    select macro_id, 2, 0, '', 65, 0 from t_macro_data where name = 'Burst';
  insert into t_macrorecord(macro_id, type, record_index, desc, value, delay_time)
    select macro_id, 3, 1, '', 65, 0 from t_macro_data where name = 'Burst';"
macro=$(sqlite3 "$db" "select macro_id from t_macro_data where name = 'Burst';")
[ -n "$macro" ]; check "the macro is in the settings file ($macro)" $?
start_program

# A loaded machine may take a while to map the window.
wid=""
for _ in $(seq 400); do wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || { echo "FAIL: the window did not show"; cat "$work/out.txt"; xdotool search --name "" getwindowname %@ 2>/dev/null; exit 1; }
# The mouse is read back first (its lighting rows are the last thing stored).
for _ in $(seq 200); do [ -n "$(sqlite3 "$db" 'select 1 from t_light_data where status = 1' 2>/dev/null)" ] && break; sleep 0.1; done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }
# In the client: the list's rows of 40 from y 194 (left, right, middle, back, forward, DPI
# button); the picture's labels, left of their text at x 760: left click at y 340, forward at
# 374; the middle button's at y 284 grows leftwards for a long function name, so it is read in
# the padding at its right end (x 812), which stays where its line begins.
default_map="10 01 00 10 02 00 10 04 00 10 08 00 10 10 00 40 01 00"

click $(at 100 211)
xdotool mousemove $(at 1000 700); sleep 0.3
shot 01-page
expect_assigned "nothing before a change" ""
near_accent 01-page $(at 760 340); check "the left button's label is lit" $?

# The forward button, chosen by its label on the picture: the label is lit, the panel opens.
click $(at 785 374)
xdotool mousemove $(at 1000 700); sleep 0.3
shot 02-panel
near_accent 02-panel $(at 760 374); check "the forward button's label is lit" $?
near_accent 02-panel $(at 760 340); [ $? -ne 0 ]; check "the left button's label is not" $?

# DPI + from the DPI function list (its second row; rows of 30 from 6 in the list).
set_mark
click $(at 575 434)
pop=""
for _ in $(seq 50); do pop=$(xdotool search --onlyvisible --name ComboWnd 2>/dev/null | head -1); [ -n "$pop" ] && break; sleep 0.1; done
[ -n "$pop" ]; check "the DPI function list opens" $?
if [ -n "$pop" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pop")"
  shot 03-dpi-list
  xdotool mousemove $((X + 40)) $((Y + 6 + 45)); sleep 0.3
  click $((X + 40)) $((Y + 6 + 45))
fi
expect_assigned "forward → DPI +" "4 5 1 DPI +"
expect_map "forward → DPI +" "10 01 00 10 02 00 10 04 00 10 08 00 40 02 00 40 01 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 04-dpi-plus

# The back button gets Volume up from the Multimedia list (its first row).
click $(at 265 314)
set_mark
click $(at 575 271)
pop=""
for _ in $(seq 50); do pop=$(xdotool search --onlyvisible --name ComboWnd 2>/dev/null | head -1); [ -n "$pop" ] && break; sleep 0.1; done
[ -n "$pop" ]; check "the Multimedia list opens" $?
if [ -n "$pop" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pop")"
  xdotool mousemove $((X + 40)) $((Y + 6 + 15)); sleep 0.3
  click $((X + 40)) $((Y + 6 + 15))
fi
expect_assigned "back → volume up" "$(printf '3 3 6 Volume up\n4 5 1 DPI +')"
expect_map "back → volume up" "10 01 00 10 02 00 10 04 00 80 E9 00 40 02 00 40 01 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 05-volume-up

# The back button disabled.
set_mark
click $(at 575 651)
expect_assigned "back disabled" "$(printf '3 9 1 Disable\n4 5 1 DPI +')"
expect_map "back disabled" "10 01 00 10 02 00 10 04 00 60 00 00 40 02 00 40 01 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 06-disabled

# The panel's reset asks first; its first button gives the back button its default again.
set_mark
click $(at 677 161)
shot 07-reset-box
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; check "the reset asks first" $?
# The 430 × 230 box is centred on the window; its first button (OK) is at (145, 198) in it.
box_click $(at $(((1300 - 430) / 2 + 145)) $(((788 - 230) / 2 + 198)))
expect_assigned "back restored" "4 5 1 DPI +"
expect_map "back restored" "10 01 00 10 02 00 10 04 00 10 08 00 40 02 00 40 01 00"
settle

# The left button is never reassigned: Disable brings the notice, and nothing is stored or sent.
click $(at 265 194)
set_mark
click $(at 575 651)
for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
shot 08-left-button
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; check "the left button's notice shows" $?
xdotool key Return; sleep 0.8
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; [ $? -ne 0 ]; check "Enter closes the notice" $?
expect_assigned "the left button unchanged" "4 5 1 DPI +"
n=$(tail -n +$((mark + 1)) "$log" | grep -c -- "-> emu:1209:0001:[^ ]*  00 09 ")
[ "$n" = 0 ]; check "no button map for the left button (found $n)" $?

# A repeated click for the right button: 3 typed as the interval shows 5 (its least), 2 clicks.
click $(at 265 234)
click $(at 575 596)
retype() {  # field centre x, y (client), text; Tab ends the edit
  click $(at "$1" "$2")
  xdotool key End BackSpace BackSpace BackSpace BackSpace; sleep 0.2
  xdotool type --delay 120 "$3"; sleep 0.3
  xdotool key Tab; sleep 0.5
}
retype 614 561 3
retype 614 601 2
xdotool mousemove $(at 1000 700); sleep 0.3
shot 09-repeated-click
set_mark
click $(at 575 653)
expect_assigned "right → repeated click 5/2" "$(printf '1 7 5 Repeated click\n4 5 1 DPI +')"
expect_map "right → repeated click 5/2" "10 01 00 30 05 02 10 04 00 10 08 00 40 02 00 40 01 00"
settle

# A captured key: the middle button gets Ctrl + Alt + A (the two toggles, then A pressed in
# the key field): type 2, usage 4, modifier mask 5.
click $(at 265 274)
click $(at 575 543)
click $(at 498 606)
click $(at 599 606)
click $(at 575 562)
xdotool key a; sleep 0.4
xdotool mousemove $(at 1000 700); sleep 0.3
shot 10-custom-key
set_mark
click $(at 575 652)
expect_assigned "middle → Ctrl + Alt + A" "$(printf '1 7 5 Repeated click\n2 2 4 Ctrl + Alt + A\n4 5 1 DPI +')"
expect_map "middle → Ctrl + Alt + A" "10 01 00 30 05 02 70 05 04 10 08 00 40 02 00 40 01 00"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 11-ctrl-alt-a
near_accent 11-ctrl-alt-a $(at 501 543); check "the custom key category is lit" $?
near_accent 11-ctrl-alt-a $(at 812 284); check "the middle button's label is lit" $?

# Restore all, first closed with Alt+F4 through the window manager: nothing changes.
set_mark
click $(at 330 696)
for _ in $(seq 50); do xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
xdotool key alt+F4; sleep 1
xdotool search --onlyvisible --name MessageBox >/dev/null 2>&1; [ $? -ne 0 ]; check "Alt+F4 closes the box" $?
sleep 0.5
expect_assigned "kept after Alt+F4" "$(printf '1 7 5 Repeated click\n2 2 4 Ctrl + Alt + A\n4 5 1 DPI +')"
n=$(tail -n +$((mark + 1)) "$log" | grep -c -- "-> emu:1209:0001:[^ ]*  00 09 ")
[ "$n" = 0 ]; check "no button map after Alt+F4 (found $n)" $?

# Then confirmed, pressed where the pointer rests: no rows, the default map.
set_mark
xdotool click 1; sleep 0.4
box_click $(at $(((1300 - 430) / 2 + 145)) $(((788 - 230) / 2 + 198)))
expect_assigned "all restored" ""
expect_map "all restored" "$default_map"
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 12-restored
near_accent 12-restored $(at 760 374); [ $? -ne 0 ]; check "the forward label is no longer lit" $?

# The macro put into the file between the two starts, for the forward button: its events go to
# the mouse first (0x08, the slot leading), then the map with the macro's slot and its two plays.
click $(at 785 374)
set_mark
click $(at 575 325)
pop=""
for _ in $(seq 50); do pop=$(xdotool search --onlyvisible --name ComboWnd 2>/dev/null | head -1); [ -n "$pop" ] && break; sleep 0.1; done
[ -n "$pop" ]; check "the Macro list opens" $?
if [ -n "$pop" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pop")"
  xdotool mousemove $((X + 40)) $((Y + 6 + 15)); sleep 0.3
  click $((X + 40)) $((Y + 6 + 15))
fi
expect_assigned "forward → the macro" "4 4 $macro Burst"
expect_map "forward → the macro" "10 01 00 10 02 00 10 04 00 10 08 00 90 24 02 40 01 00"
# Its two events for slot 4: A down (0x30, usage 4), A up (0xB0), each followed by 1 ms.
first08=$(tail -n +$((mark + 1)) "$log" | grep -n -- "-> emu:1209:0001:[^ ]*  00 08 00 01 09 04 30 01 00 04 B0 01 00 04 " | head -1 | cut -d: -f1)
first09=$(tail -n +$((mark + 1)) "$log" | grep -n -- "-> emu:1209:0001:[^ ]*  00 09 " | head -1 | cut -d: -f1)
[ -n "$first08" ] && [ -n "$first09" ] && [ "$first08" -lt "$first09" ]
check "the macro's events (0x08, slot 4) go before the map (lines $first08, $first09)" $?
settle
xdotool mousemove $(at 1000 700); sleep 0.3
shot 13-macro
near_accent 13-macro $(at 760 374); check "the forward label is lit" $?
lit_row() {  # shot, x, y: the selected row's teal fill, not the plain row's grey
  local r g b
  read -r r g b <<<"$(rgb "$1" "$2" "$3")"
  [ $((g - r)) -gt 25 ]
}
lit_row 13-macro $(at 240 345); check "the forward button's row is lit" $?
lit_row 13-macro $(at 240 305); [ $? -ne 0 ]; check "the back button's row is not" $?
# What the emulated mouse holds now, by the FIFO's dump: the map with the macro's slot, and
# the macro itself.
echo "dump vela-wired" >&4
found=1
for _ in $(seq 50); do
  grep -q -- "dump vela-wired: .* buttons=10 01 00 10 02 00 10 04 00 10 08 00 90 24 02 40 01 00.* macros=1 " "$log" && { found=0; break; }
  sleep 0.1
done
check "the mouse holds the map and the macro (dump)" $found

exit $fail

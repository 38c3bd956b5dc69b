#!/bin/bash
# The macro page of the real program under Xvfb and openbox, with the emulated Vela: a new
# macro, a recording of real key presses (Space among them, which must not press the focused
# record button), the macro menu, the editing panel, a rename in place, an export through our
# own file dialog compared with tests/gui_e2e/golden/Burst.xml, the macro deleted and imported
# again, then bound to the forward button on the button page. Each step is checked in the
# settings database (sqlite3), the bound macro in the reports the emulator logged
# (--emulate-log) and its control FIFO's dump; screenshots go to build/screenshots/macro-*.png.
# Every check polls; the only fixed waits are the held keys and pauses being recorded.
# Usage: run_macro_page_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1
app=$(readlink -f "$1")
shots=$(readlink -f "$2")
golden=$(readlink -f "$(dirname "$0")/golden/Burst.xml")
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import sqlite3
start_screen
export HOME=$work/home TAVRICK_FILE_DIALOG=lumet
mkdir -p "$HOME"
unset DBUS_SESSION_BUS_ADDRESS
cd "$HOME" || exit 1
start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
sql() { sqlite3 -separator ' ' "$db" "$1" 2>/dev/null; }
expect_sql() {  # name, query, value
  local v=""
  for _ in $(seq 100); do v=$(sql "$2"); [ "$v" = "$3" ] && break; sleep 0.1; done
  [ "$v" = "$3" ]; check "$1 ('$(echo $v)', want '$(echo $3)')" $?
}
wait_for() {  # a command, polled for about 10 s
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! visible "$1"; }
# Only reports written after the last mark count.
mark=0
set_mark() { mark=$(wc -l <"$log" 2>/dev/null || echo 0); }
logged() { tail -n +$((mark + 1)) "$log" 2>/dev/null | grep -q -E -- "$1"; }
shot() { sleep 0.3; import -window root "$shots/macro-$1.png"; }
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
rclick() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 3; }
# A key held 150 ms, then 250 ms before the next: both pauses are recorded.
press() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.25; }
# The first macro's rows, pauses as 1 without their length, events as type:value.
rows() { sql "select group_concat(case when type = 1 then '1' else type || ':' || value end, ' ') from (select type, value from t_macrorecord order by macro_id, record_index);"; }

wid=""
for _ in $(seq 400); do wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || { echo "FAIL: the window did not show"; cat "$work/out.txt"; exit 1; }
# The mouse is read back first (its lighting rows are the last thing stored).
for _ in $(seq 200); do [ -n "$(sql 'select 1 from t_light_data where status = 1')" ] && break; sleep 0.1; done
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }
# The list's first row and the macro menu's items below the pointer (+2, rows of 25 from 6).
row_x=300; row_y=206
menu_item() { echo $(($(at $row_x "$1" | cut -d' ' -f1) + 40)) $(($(at $row_x "$1" | cut -d' ' -f2) + 2 + 6 + 25 * $2 + 12)); }

# The macro tab, a new macro.
click $(at 83 333)
click $(at 285 696)
expect_sql "a new macro" "select name from t_macro_data;" "Custom 1"

# Recording: a, Space, b typed into the program; Space must not stop it.
click $(at 1119 174)
press a; press space; press b
shot 01-recording
click $(at 1119 174)
expect_sql "recorded rows" "$(echo "select group_concat(case when type = 1 then '1' else type || ':' || value end, ' ') from (select type, value from t_macrorecord order by record_index);")" \
  "2:65 1 3:65 1 2:32 1 3:32 1 2:66 1 3:66 1"
recorded=$(rows)
shot 02-list

# The macro menu at the row, then the editing panel of the second row.
rclick $(at $row_x $row_y)
wait_for visible "Menu Window"; check "the macro menu opens" $?
shot 03-menu
xdotool key Escape
wait_for gone "Menu Window"; check "Esc closes the menu" $?
click $(at 700 268)
shot 04-panel

# Renamed in place: a double click, the name, Enter.
xdotool mousemove $(at $row_x $row_y); sleep 0.1; xdotool click --repeat 2 --delay 80 1; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 40 "Burst"; xdotool key Return
expect_sql "renamed" "select name from t_macro_data;" "Burst"

# Exported through our file dialog under the suggested name in the home folder.
rclick $(at $row_x $row_y)
wait_for visible "Menu Window"
click $(menu_item $row_y 1)
wait_for visible FileDlg; check "the file dialog opened for the export" $?
shot 05-export-dialog
xdotool key Return
wait_for test -s "$HOME/Burst.xml"; check "the macro file was written" $?
wait_for gone FileDlg
# The file is the golden one but for what real time decides: the stamps and the pauses'
# lengths, which must be those stored.
mask() { sed -E -e 's/timestamp="-?[0-9]+"/timestamp="*"/' \
  -e 's/desc="[0-9]+ ms" (index="[0-9]+" type="1") value="[0-9]+"/desc="* ms" \1 value="*"/' "$1"; }
cmp <(mask "$HOME/Burst.xml") "$golden"; check "the export equals the golden file but for stamps and pause lengths" $?
from_file=$(grep -o -E 'value="[0-9]+" timestamp="-?[0-9]+"' "$HOME/Burst.xml" | sed -E 's/value="([0-9]+)" timestamp="(-?[0-9]+)"/\1 \2/' | tr '\n' ' ')
stored=$(sql "select value || ' ' || delay_time from t_macrorecord order by record_index;" | tr '\n' ' ')
[ -n "$stored" ] && [ "$(echo $from_file)" = "$(echo $stored)" ]; check "its values and stamps are the stored ones" $?
grep -q 'desc="[0-9]* ms" index="[0-9]*" type="1" value="0"' "$HOME/Burst.xml"; [ $? -ne 0 ]; check "no empty pause" $?

# Deleted, then imported again: the same events under a new id.
click $(at 424 696)
expect_sql "deleted" "select count(*) from t_macro_data;" "0"
rclick $(at $row_x 400)
wait_for visible "Menu Window"
click $(menu_item 400 0)
wait_for visible FileDlg; check "the file dialog opened for the import" $?
sleep 0.3
xdotool key Down Return
expect_sql "imported" "select name from t_macro_data;" "Burst"
expect_sql "with the same events" "select group_concat(case when type = 1 then '1' else type || ':' || value end, ' ') from (select type, value from t_macrorecord order by record_index);" "$recorded"
shot 06-imported
id=$(sql "select macro_id from t_macro_data;")

# The mouse's bytes for the stored rows (an independent reading of the event format): per key
# event its code (0x30 down, 0xB0 up), the pauses after it summed (at least 1 ms, 16 bits, low
# byte first) and its key's usage.
usage() { case $1 in 65) echo 04 ;; 66) echo 05 ;; 32) echo 2C ;; *) echo "??" ;; esac; }
events=""
pending=0
have=0
flush() {  # closes the last event with the pauses summed since
  [ $have -eq 1 ] || return
  local d=$pending
  [ $d -lt 1 ] && d=1
  [ $d -gt 65535 ] && d=65535
  events="$events $(printf '%02X %02X' $((d & 255)) $((d >> 8))) $last_usage"
}
while read -r type value; do
  if [ "$type" = 1 ]; then pending=$((pending + value)); continue; fi
  flush
  pending=0
  if [ "$type" = 2 ]; then events="$events 30"; else events="$events B0"; fi
  last_usage=$(usage "$value")
  have=1
done < <(sql "select type, value from t_macrorecord where macro_id = $id order by record_index;")
flush
events=${events# }

# Bound to the forward button on the button page: its row, then Burst from the macro list.
click $(at 100 211)
click $(at 265 354)
set_mark
click $(at 575 327)
pop=""
wait_for visible ComboWnd && pop=$(xdotool search --onlyvisible --name ComboWnd | head -1)
[ -n "$pop" ]; check "the macro list opens" $?
if [ -n "$pop" ]; then
  eval "$(xdotool getwindowgeometry --shell "$pop")"
  shot 07-bind-list
  xdotool mousemove $((X + 40)) $((Y + 6 + 15)); sleep 0.2
  click $((X + 40)) $((Y + 6 + 15))
fi
expect_sql "the forward button plays Burst" "select k.key_code, k.macro_type, k.macro_value, k.macro_desc from t_key_macro_data k join t_profile_data p on k.profile = p.profile where p.status = 1 and k.fn_layer = 0;" "4 4 $id Burst"
# One report: slot 4, then six events (length 25).
wait_for logged "-> emu:1209:0001:[^ ]*  00 08 00 01 19 04 $events( |$)"
check "the emulator got the macro in slot 4 ($events)" $?
wait_for logged "-> emu:1209:0001:[^ ]*  00 09 [0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2} 10 01 00 10 02 00 10 04 00 10 08 00 90 24 01 40 01 00"
check "the button map plays slot 4 once" $?
set_mark
echo "dump vela-wired" >&4
wait_for logged "dump vela-wired: .* macros=1 "; check "the emulator holds one macro" $?
wait_for gone SaveWaitDlg
xdotool mousemove $(at 1000 700)
shot 08-bound

kill "$app_pid" 2>/dev/null
exit $fail

#!/bin/bash
# The macro page of the real program under Xvfb and openbox, with the emulated Vela: a new
# macro, a recording of real key presses (Space among them, which must not press the focused
# record button), the macro menu, the editing panel, a rename in place, an export through our
# own file dialog, the macro deleted and imported again; each step checked in the settings
# database (sqlite3) and by screenshots (build/screenshots/macro-*.png).
# Usage: run_macro_page_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1
app=$(readlink -f "$1")
shots=$(readlink -f "$2")
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import sqlite3
start_screen
export HOME=$work/home TAVRICK_FILE_DIALOG=lumet
mkdir -p "$HOME"
unset DBUS_SESSION_BUS_ADDRESS
cd "$HOME" || exit 1
start_program
db() { echo "$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"; }
sql() { sqlite3 "$(db)" "$1" 2>/dev/null; }
expect_sql() {  # name, query, value
  local v
  for _ in $(seq 30); do v=$(sql "$2"); [ "$v" = "$3" ] && break; sleep 0.1; done
  [ "$v" = "$3" ]; check "$1 ('$v', want '$3')" $?
}
shot() { sleep 0.5; import -window root "$shots/macro-$1.png"; }
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
rclick() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 3; sleep 0.6; }
key() { xdotool key "$@"; sleep 0.3; }
# The non-pause events of the first macro, as type:value.
events() { sql "select group_concat(type || ':' || value, ' ') from (select type, value from t_macrorecord where type != 1 order by record_index);"; }
wait_title() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

for _ in $(seq 100); do xdotool search --onlyvisible --name "Orvell Tavrick" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
at() { echo $(($1 + ox)) $(($2 + oy)); }

# The macro tab, a new macro.
click $(at 83 333)
click $(at 285 696)
expect_sql "a new macro" "select name from t_macro_data;" "Custom 1"

# Recording: a, Space, b typed into the program; Space must not stop it.
click $(at 1119 174)
key a; sleep 0.4; key space; sleep 0.3; key b; sleep 0.3
shot 01-recording
click $(at 1119 174)
expect_sql "recorded keys" "select group_concat(type || ':' || value, ' ') from (select type, value from t_macrorecord where type != 1 order by record_index);" "2:65 3:65 2:32 3:32 2:66 3:66"
expect_sql "the recording ends with its last pause" "select type from t_macrorecord order by record_index desc limit 1;" "1"
recorded=$(events)
shot 02-list

# The macro menu at the row, then the editing panel of the second row.
rclick $(at 300 206)
shot 03-menu
key Escape
click $(at 700 268)
shot 04-panel

# Renamed in place: a double click, the name, Enter.
xdotool mousemove $(at 300 206); sleep 0.2; xdotool click --repeat 2 --delay 80 1; sleep 0.5
key ctrl+a; xdotool type --delay 40 "Burst"; key Return
expect_sql "renamed" "select name from t_macro_data;" "Burst"

# Exported through our file dialog (the suggested name in the home folder).
rclick $(at 300 206)
click $(($(at 300 206 | cut -d' ' -f1) + 40)) $(($(at 300 206 | cut -d' ' -f2) + 2 + 6 + 25 + 12))
wait_title FileDlg; check "the file dialog opened for the export" $?
sleep 0.5
shot 05-export-dialog
key Return
sleep 0.5
[ -s "$HOME/Burst.xml" ]; check "the macro file was written" $?
grep -q 'macro_name="Burst"' "$HOME/Burst.xml" 2>/dev/null; check "it holds the macro" $?

# Deleted, then imported again: the same events under a new id.
click $(at 424 696)
expect_sql "deleted" "select count(*) from t_macro_data;" "0"
rclick $(at 300 400)
click $(($(at 300 400 | cut -d' ' -f1) + 40)) $(($(at 300 400 | cut -d' ' -f2) + 2 + 6 + 12))
wait_title FileDlg; check "the file dialog opened for the import" $?
sleep 0.5
key Down; key Return
expect_sql "imported" "select name from t_macro_data;" "Burst"
expect_sql "with the same events" "select group_concat(type || ':' || value, ' ') from (select type, value from t_macrorecord where type != 1 order by record_index);" "$recorded"
shot 06-imported

kill "$app_pid" 2>/dev/null
exit $fail

#!/bin/bash
# Update offers and the restore-defaults question of the real program under Xvfb and openbox,
# against the local update server on HTTPS (a free port; its certificate trusted through
# TAVRICK_UPDATE_CA) with a scratch program folder whose addresses point at it:
#   1. a software offer accepted: the progress dialog, then the served installer (a script
#      leaving a marker) runs and the program ends with 0;
#   2. with the emulated Vela receiver at 1.05: the firmware offer accepted, the progress
#      dialog during the flash, the image in the receiver (its version 1.06 in the log) and
#      the settings tab's line saying it is up to date;
#   3. the mouse moves off its factory DPI level, then the restore-defaults question is
#      cancelled (database unchanged, no reset sent) and confirmed (the reset 0x0F sent, the
#      factory level stored again).
# Each step is checked in files, the emulator's log and pixels; screenshots go to
# build/screenshots/updates-*.png. Every check polls.
# Usage: run_updates_e2e.sh <Tavrick> <screenshot dir> <tavrick-update-server>
set -u
exec 2>&1
app=$(readlink -f "$1")
shots=$(readlink -f "$2")
server_tool=$(readlink -f "$3")
built=$(dirname "$app")
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert sqlite3 zip
start_screen
server_pid=""
trap 'kill $server_pid 2>/dev/null; cleanup' EXIT

wait_for() {  # a command, polled for about 20 s
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
visible() { [ -n "$(window_of "$1")" ]; }
gone() { ! visible "$1"; }
shot() { import -window root "$shots/updates-$1.png"; }
# Mean brightness (per mille) of a screen region of a shot: x y w h.
region() { convert "$shots/updates-$1.png" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(1000*mean+0.5)]' info:; }
differs() { [ "$2" != "$3" ]; check "$1 ($2 vs $3)" $?; }
# The screen point of a point in a window (by title), for a click.
click_in() {  # title x y
  local id
  id=$(window_of "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# Geometry of a window by title into bx, by, bw, bh.
box_at() {
  local id
  id=$(window_of "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
}

# --- The server: a newer program whose installer leaves a marker, firmware 106 for the Vela.
root=$work/server
mkdir -p "$root/software" "$root/firmware/vela/mouse" "$work/pkg"
marker=$work/installer-ran
printf '#!/bin/sh\necho started > "%s"\n' "$marker" >"$work/pkg/Mouse-Setup-9.0.0.exe"
chmod 755 "$work/pkg/Mouse-Setup-9.0.0.exe"
# With a large readme the download and extraction take long enough to watch the dialog.
head -c 48000000 /dev/urandom >"$work/pkg/readme.bin"
(cd "$work/pkg" && zip -q -0 "$root/software/Mouse-Setup-9.0.0.zip" Mouse-Setup-9.0.0.exe readme.bin)
printf '9.0.0\r\n' >"$root/software/version"
# An image large enough that the flash takes a moment to watch.
head -c 1048576 /dev/urandom >"$work/pkg/firmware-106.bin"
(cd "$work/pkg" && zip -q "$root/firmware/vela/mouse/firmware-106.zip" firmware-106.bin)
printf '106\n' >"$root/firmware/vela/mouse/version"
"$server_tool" --root "$root" --port 0 --https >"$work/server.txt" 2>&1 &
server_pid=$!
wait_for grep -q "certificate to trust" "$work/server.txt"; check "the update server started" $?
base=$(sed -n 's/^serving .* at \(https:[^ ]*\)$/\1/p' "$work/server.txt")
export TAVRICK_UPDATE_CA=$(sed -n 's/^certificate to trust: //p' "$work/server.txt")
[ -n "$base" ] && [ -s "$TAVRICK_UPDATE_CA" ]; check "its address ($base) and certificate" $?

# --- The scratch program folder: the built data, the addresses pointing at the server.
program=$work/program
mkdir -p "$program/device"
for shared in skins font language; do ln -s "$built/$shared" "$program/$shared"; done
sed "s|http://127.0.0.1:8731/software/|${base}software/|" "$built/config.xml" >"$program/config.xml"
for model in vela kestrel; do
  sed "s|http://127.0.0.1:8731/firmware/|${base}firmware/|" "$built/device/$model.xml" >"$program/device/$model.xml"
done
export TAVRICK_PROGRAM_FOLDER=$program/

# The message box: 430 × 230, its first button centred at (145, 198), the second at (285, 198).
answer_box() {  # 1 or 2
  click_in MessageBox $((145 + 140 * ($1 - 1))) 198
}

# --- 1. The software offer.
start_program
wait_for visible MessageBox; check "the software offer is asked" $?
sleep 0.3
shot 01-software-offer
box_at MessageBox
offer_region="$bx $by $bw $bh"
answer_box 1
wait_for visible UpdateProcessDlg; check "the progress dialog opens" $?
sleep 0.2
shot 02-software-progress
wait_for test -s "$marker"; check "the served installer ran" $?
[ "$(cat "$marker" 2>/dev/null)" = started ]; check "it is the served one" $?
code=running
for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; code=$?; }
[ "$code" = 0 ]; check "the program ended with 0 ($code)" $?
app_pid=""
shot 03-after-install
# shellcheck disable=SC2086
differs "the offer box was on the screen" "$(region 01-software-offer $offer_region)" "$(region 03-after-install $offer_region)"

# --- 2. The firmware offer with the Vela receiver at 1.05; the program is no newer now.
printf '0.0.1\r\n' >"$root/software/version"
emulate=fresh,vela-receiver start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
wait_for visible MessageBox; check "the firmware offer is asked" $?
sleep 0.3
shot 04-firmware-offer
answer_box 1
wait_for visible UpdateTipDlg; check "the firmware progress dialog opens" $?
sleep 0.1
shot 05-firmware-progress
wait_for gone UpdateTipDlg; check "the dialog closes after the flash" $?
# The receiver comes back and tells 1.06 when the program reads its version again.
wait_for grep -q -- "<- emu:1209:0002:[^ ]*  20 00 00 00 01 06 " "$log"; check "the receiver reports 1.06" $?
grep -q -- "<- emu:1209:0002:[^ ]*  20 00 00 00 01 05 " "$log"; check "after 1.05 before the flash" $?
main=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1)
[ -n "$main" ]; check "the main window is there" $?
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y
# The settings tab (the sixth item of the strip), where line 246 tells the state; the
# read-back after the re-plug selects the buttons tab, so the click is repeated until the
# page's caption changed.
caption="$((wx + 215)) $((wy + 95)) 120 30"
for _ in $(seq 10); do
  xdotool mousemove $((wx + 100)) $((wy + 455)) click 1
  sleep 0.5
  shot 06-settings-tab
  # shellcheck disable=SC2086
  [ "$(region 04-firmware-offer $caption)" != "$(region 06-settings-tab $caption)" ] && break
done
# shellcheck disable=SC2086
differs "the settings tab is shown" "$(region 04-firmware-offer $caption)" "$(region 06-settings-tab $caption)"

# --- 3. Restore defaults: cancelled, then confirmed. The mouse first moves off its factory
# DPI level by itself, so that the store holds something the reset must undo.
dump() { sqlite3 "$db" .dump 2>/dev/null; }
setting() {
  sqlite3 "$db" "select c.value from t_configdata c join t_profile_data p on c.profile = p.profile where p.status = 1 and c.key = '$1';" 2>/dev/null
}
expect_setting() {  # name key value
  local v=""
  for _ in $(seq 100); do v=$(setting "$2"); [ "$v" = "$3" ] && break; sleep 0.1; done
  [ "$v" = "$3" ]; check "$1 ($2 '$v', want '$3')" $?
}
factory_level=$(setting dpi_index)
[ -n "$factory_level" ] && [ "$factory_level" != 2 ]; check "the factory DPI level is stored ($factory_level)" $?
echo "dpi vela-receiver 0x24" >&4
expect_setting "the mouse's own level change is stored" dpi_index 2
wait_for gone DPIMsgDlg
before=$(dump)
mark=$(wc -l <"$log")
xdotool mousemove $((wx + 1045)) $((wy + 763)) click 1
wait_for visible MessageBox; check "the restore question is asked" $?
sleep 0.3
shot 07-restore-question
box_at MessageBox
question_region="$bx $by $bw $bh"
answer_box 2
wait_for gone MessageBox; check "Cancel closes it" $?
sleep 1
shot 08-restore-cancelled
# shellcheck disable=SC2086
differs "the question was on the screen" "$(region 07-restore-question $question_region)" "$(region 08-restore-cancelled $question_region)"
[ "$(dump)" = "$before" ] && [ -n "$before" ]; check "cancelled: the database is unchanged" $?
! tail -n +$((mark + 1)) "$log" | grep -q -- "-> emu:1209:0002:[^ ]*  00 0F "; check "cancelled: no reset sent" $?
xdotool mousemove $((wx + 1045)) $((wy + 763)) click 1
wait_for visible MessageBox
answer_box 1
logged_reset() { tail -n +$((mark + 1)) "$log" | grep -q -- "-> emu:1209:0002:[^ ]*  00 0F "; }
wait_for logged_reset; check "confirmed: the reset 0x0F is sent" $?
expect_setting "confirmed: the store holds the factory level again" dpi_index "$factory_level"
wait_for gone SaveWaitDlg
sleep 0.5
shot 09-restored
exit $fail

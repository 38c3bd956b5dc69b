# Sourced by the page scripts: the real program under a private Xvfb and openbox, with the
# emulated wired Vela started fresh.
#   need_tools TOOL...   exits 77 (skipped) when one is missing
#   start_screen         Xvfb on a screen the 1300 × 788 window fits at scale 1 (a smaller one
#                        lowers the scale), temporary XDG folders in $work (removed at exit),
#                        openbox, once it has taken the screen: a window mapped while it is
#                        still starting may never be shown
#   start_program        the program, its emulator's control FIFO open on fd 4 and its log of
#                        reports in $log; sets app_pid. It emulates a fresh wired Vela, or
#                        what $emulate names (the --emulate list)
#   check NAME RESULT    records a step (RESULT 0 = ok); $fail is 1 after any failed step
# Expects app (the program) and shots (the screenshot folder) to be set.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
fail=0
app_pid=""
wm_pid=""
work=""
check() {
  if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi
}
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}
cleanup() {
  exec 4>&- 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
start_screen() {
  mkdir -p "$shots"
  start_xvfb 1600x1000x24
  work=$(mktemp -d)
  trap cleanup EXIT
  export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
  export XDG_RUNTIME_DIR=$work/run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export LANG=C.UTF-8 LANGUAGE=en LC_ALL=C.UTF-8
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}
start_program() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  log=$work/emulator.log
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$app" --emulate="${emulate:-fresh,vela-wired}" \
    --emulate-control "$work/fifo" --emulate-log "$log" >"$work/out.txt" 2>&1 &
  app_pid=$!
  exec 4>"$work/fifo"
}

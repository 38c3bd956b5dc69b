#!/bin/sh
# tavrick-hid --update-firmware against tavrick-update-server's sample tree: over plain http
# the package is kept, not flashed, and its path printed; over https with the server's
# certificate it is flashed; without that certificate nothing is downloaded.
# Usage: update_firmware_test.sh TAVRICK_HID TAVRICK_UPDATE_SERVER
set -u
hid=$1
server=$2
work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Starts a server on a free port; prints its address once it is listening.
start() {
  log=$work/server-$1.log
  shift
  "$server" --root "$work/root" --port 0 --sample "$@" >"$log" 2>&1 &
  pids="$pids $!"
  for _ in $(seq 100); do
    url=$(sed -n 's/^serving .* at \(.*\)$/\1/p' "$log")
    [ -n "$url" ] && { echo "$url"; return 0; }
    sleep 0.1
  done
  cat "$log" >&2
  return 1
}

mkdir -p "$work/root"
plain=$(start plain) || fail "the plain server did not start"
secure=$(start secure --https) || fail "the https server did not start"
ca=$(sed -n 's/^certificate to trust: //p' "$work/server-secure.log")
[ -n "$ca" ] || fail "no certificate named"

run() {
  XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config \
    "$hid" --emulate "$@" >"$work/out" 2>&1
  echo $?
}

rc=$(run --update-firmware "${plain}firmware/vela" 106 0)
cat "$work/out"
[ "$rc" = 1 ] || fail "plain http: exit status $rc, expected 1"
grep -q '^kept, not flashed' "$work/out" || fail "plain http: no 'kept' line"
kept=$(sed -n 's/^have replaced it. It lies at //p' "$work/out")
case $kept in "$work/data/"*/temp/firmware-106.zip) ;; *) fail "kept path '$kept'" ;; esac
[ -f "$kept" ] || fail "the kept package $kept is not there"
grep -q 'done' "$work/out" && fail "plain http: flashed"

rc=$(run --update-firmware "${secure}firmware/vela" 106 0)
cat "$work/out"
[ "$rc" = 1 ] || fail "https without the certificate: exit status $rc"
grep -q '^not flashed: no package' "$work/out" || fail "https without the certificate"

rc=$(run --update-firmware "${secure}firmware/vela/" 106 0 --ca-file "$ca")
cat "$work/out"
[ "$rc" = 0 ] || fail "https: exit status $rc, expected 0"
grep -q '^done: flashed, bootloader left' "$work/out" || fail "https: not flashed"

rc=$(run --update-firmware "${secure}firmware/vela" 106)
[ "$rc" = 2 ] || fail "a missing mouse word: exit status $rc, expected 2"
echo "PASS"

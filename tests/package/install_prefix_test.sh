#!/bin/sh
# `cmake --install` to a prefix udev does not read says where the rule went and how to apply
# it, and lays out the desktop files there; a staged install (DESTDIR) says nothing.
# Usage: install_prefix_test.sh CMAKE BUILD_DIR
set -u
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >"$work/out" 2>&1 || { cat "$work/out"; fail "install"; }
rule=$prefix/lib/udev/rules.d/70-tavrick.rules
[ -f "$rule" ] || fail "no rule at $rule"
grep -qF "$rule" "$work/out" || fail "the note does not name $rule"
grep -q "udev does not read rules there" "$work/out" || fail "no word that udev does not read it there"
grep -qF "sudo cp '$rule' /etc/udev/rules.d/" "$work/out" || fail "no copy command"
grep -qx "  sudo udevadm control --reload-rules" "$work/out" || fail "no reload command"
grep -qx "  sudo udevadm trigger --subsystem-match=hidraw" "$work/out" || fail "no trigger command"
for f in share/applications/tavrick.desktop share/metainfo/org.example.tavrick.metainfo.xml \
         share/icons/hicolor/scalable/apps/tavrick.svg share/icons/hicolor/48x48/apps/tavrick.png \
         share/icons/hicolor/128x128/apps/tavrick.png share/icons/hicolor/256x256/apps/tavrick.png \
         bin/tavrick bin/tavrick-hid; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done

# Another prefix gets copies of the fonts: the system's may not be there.
for font in OpenSans-Regular.ttf OpenSans-Semibold.ttf; do
  f=$prefix/lib/tavrick/font/$font
  [ -f "$f" ] && [ ! -L "$f" ] || fail "$f is not a copy"
done

DESTDIR=$work/staged "$cmake" --install "$build" --prefix /usr >"$work/staged.out" 2>&1 || fail "staged install"
grep -q "udevadm" "$work/staged.out" && fail "a staged install printed the note"
[ -f "$work/staged/usr/lib/udev/rules.d/70-tavrick.rules" ] || fail "staged rule"
echo "PASS"

#!/bin/sh
# Contact sheets of the language screenshots that the text-fit test writes
# (build/screenshots/lang-<id>-<page>.png): one sheet per page, every language side by side,
# each labelled with its file name. Usage: scripts/language-sheets.sh [screenshot folder]
set -eu
dir=${1:-build/screenshots}
for page in home dpi buttons program-settings; do
  set -- "$dir"/lang-*-"$page".png
  [ -e "$1" ] || { echo "no lang-*-$page.png in $dir: run tests_ui's TextFit first" >&2; exit 1; }
  montage -label '%t' "$@" -tile 5x -geometry 520x315+4+4 -background '#101214' -fill white \
    "$dir/sheet-$page.png"
  echo "$dir/sheet-$page.png"
done

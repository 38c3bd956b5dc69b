#!/bin/bash
# Every offered language in a row, switched the way a user does it: on the settings page the
# language selector is opened by a click and moved by a key, from English up to the first
# item, then one item down per language. For each language: the choice is stored; the window
# goes back from the settings page, shows home and the Vela's DPI page, and both are taken
# (build/screenshots/languages-<id>-home.png and -dpi.png, the window's client area); the DPI
# page's tab labels differ from the previous language's. Last, one contact sheet per page
# (languages-sheet-home.png, languages-sheet-dpi.png), each picture under its file name.
# For Chinese, Arabic, Japanese, Korean and Thai the tab labels must be drawn glyphs, not the
# boxes pango draws for a character no font has: a row of boxes is closed outlines side by
# side, so the top and bottom rows and the left column of the label's ink are ink almost
# throughout (over 90 % where fonts are missing), which letters never are (at most 69 % for
# both rows of these labels). With FONTCONFIG_FILE at a configuration without fonts the
# check fails for all six languages.
# Every wait polls a mark of the page in the screen; it has its own display and folders.
# Usage: run_languages_e2e.sh <Tavrick> <screenshot dir>
set -u
exec 2>&1
app=$(readlink -f "$1")
shots=$(readlink -f "$2")
. "$(dirname "$0")/program.sh"
need_tools Xvfb xprop openbox xdotool import convert montage sqlite3
# The selector's items: the list in the program's config.xml, in its order.
languages=$(sed -n 's/.*<lan value="\([0-9]*\)".*/\1/p' "$(dirname "$app")/config.xml" 2>/dev/null)
count=$(echo "$languages" | grep -c .)
[ "$count" -ge 2 ] || { echo "FAIL: no language list beside $app"; exit 1; }
start_screen
# Shots of an earlier run must not pass for this one's.
rm -f "$shots"/languages-*.png
export HOME=$work/home XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME"
unset DBUS_SESSION_BUS_ADDRESS
cd "$HOME" || exit 1
start_program
db="$XDG_DATA_HOME/Orvell Tavrick Files/db/vela_data1.db"
settings="$XDG_CONFIG_HOME/Orvell Tavrick/settings.ini"

wid=""
for _ in $(seq 400); do wid=$(xdotool search --onlyvisible --name "Orvell Tavrick" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || { echo "FAIL: the window did not show"; cat "$work/out.txt"; exit 1; }
# The mouse is read back first (its lighting rows are the last thing stored).
for _ in $(seq 200); do [ -n "$(sqlite3 "$db" 'select 1 from t_light_data where status = 1' 2>/dev/null)" ] && break; sleep 0.1; done
eval "$(xdotool getwindowgeometry --shell "$wid")"
ox=$X; oy=$Y
# A shot is grabbed uncompressed into $work (the checks read that copy); beside the run it is
# written as PNG into the screenshot folder and made small for the sheets.
writers=()
shot() {  # name
  import -window root -crop "1300x788+$ox+$oy" +repage "$work/$1.ppm"
  convert "$work/$1.ppm" -write "$shots/$1.png" -resize 520x315 "$work/$1-small.ppm" &
  writers+=($!)
}
# A click at a point of the client area; the pointer leaves the window at once, so no hover
# or tooltip shows in a shot.
click() { xdotool mousemove $(($1 + ox)) $(($2 + oy)) click 1 mousemove 0 0; }
# Which page the window shows, by an accent pixel (#49FFE6) each page draws in the same frame as
# its texts: the DPI tab's bar at the strip's left edge, the card's underline on home, the
# chosen close option's radio on the settings page. One grab: "dpi", "home", "settings", or
# "other" (another device page, or none yet).
page() {
  local lit='%[fx:p{X}.g>0.9 && p{X}.r<0.4 ? 1 : 0]'
  case $(import -window root -crop "1300x788+$ox+$oy" +repage \
      -format "${lit//X/3,272}${lit//X/650,673}${lit//X/528,362}" info: 2>/dev/null) in
    100) echo dpi ;; 010) echo home ;; 001) echo settings ;; *) echo other ;;
  esac
}
on() { [ "$(page)" = "$1" ]; }
# Waits until the window shows one of the pages named (reach) or any but the one named
# (leave); sets shown to the page it shows then.
reach() {
  for _ in $(seq 100); do shown=$(page); case " $* " in *" $shown "*) return 0 ;; esac; sleep 0.05; done
  return 1
}
leave() { for _ in $(seq 100); do shown=$(page); [ "$shown" != "$1" ] && return 0; sleep 0.05; done; return 1; }
wait_for() { for _ in $(seq 100); do "$@" && return 0; sleep 0.05; done; return 1; }
# Clicks a tab and waits for its page. Under heavy load a click now and then shows no effect
# (the window is seen hovered, no press arrives; not yet explained): then it says so in the log
# and clicks once more, so that one lost click does not end the run through every language.
click_to() {  # page x y
  click "$2" "$3"
  wait_for on "$1" && return 0
  echo "note: the click at $2,$3 did not show $1 (now $(page)); clicking again"
  click "$2" "$3"
  wait_for on "$1"
}
stored() { sed -n 's/^LCID=//p' "$settings" 2>/dev/null; }
# The tab labels: client x 55-195, 28 rows around each of y 150, 211, 272, 333, 394, 455 (home,
# buttons, DPI, macros, lighting, settings), read from one crop of the strip (y 136-469).
# Per label a line "<y> <top> <bottom> <left> <height>": how much of the top and bottom row of
# its ink's bounding box is ink, in per cent of the box's width, and of its leftmost column, in
# per cent of its height (each the fuller of two neighbouring lines, since a one-pixel line may
# fall between two); last a line of the ink per row of the whole strip, which tells one
# language's labels from another's.
labels() {  # shot
  convert "$1" -crop 140x334+55+136 +repage -colorspace gray -threshold 45% -compress none pgm:- |
    tr -s ' \n' '\n\n' | awk '
      NR == 1 { next } NR == 2 { w = $1; next } NR == 3 { next } NR == 4 { next }
      { i = NR - 5; x = i % w; y = int(i / w); b = int(y / 61); r = y - 61 * b
        if ($1 > 0 && r < 28) { ink[y]++; col[b, x]++
          if (x0[b] == "" || x < x0[b]) x0[b] = x; if (x > x1[b]) x1[b] = x
          if (y0[b] == "" || r < y0[b]) y0[b] = r; if (r > y1[b]) y1[b] = r } }
      function fuller(a, b) { return a > b ? a : b }
      END {
        for (b = 0; b < 6; b++) {
          if (y0[b] == "") { printf "%d 0 0 0 0\n", 150 + 61 * b; continue }
          width = x1[b] - x0[b] + 1; height = y1[b] - y0[b] + 1; top = 61 * b
          printf "%d %d %d %d %d\n", 150 + 61 * b,
            100 * fuller(ink[top + y0[b]], ink[top + y0[b] + 1]) / width,
            100 * fuller(ink[top + y1[b]], ink[top + y1[b] - 1]) / width,
            100 * fuller(col[b, x0[b]], col[b, x0[b] + 1]) / height, height }
        for (y = 0; y < 334; y++) printf "%d ", ink[y]; print "" }'
}
# Every tab label has ink of a letter's height and is no row of boxes.
glyphs_drawn() {  # labels() output, language
  local y top bottom left height bad=0
  while read -r y top bottom left height; do
    if [ "$height" -lt 6 ]; then
      echo "  $2: the tab label at y $y has no text"; bad=1
    elif [ "$top" -ge 85 ] && [ "$bottom" -ge 85 ] && [ "$left" -ge 85 ]; then
      echo "  $2: the tab label at y $y is box outlines (ink lines: top $top %, bottom $bottom %, left $left %)"; bad=1
    fi
  done <<<"$(echo "$1" | head -6)"
  return $bad
}

# Home, then the settings page; the selector steps from English up to the first language.
# Every language: chosen, back from the settings page (to the page it was opened from),
# home and the DPI page of the Vela in either order, then the settings page again.
click_to home 100 150; check "home" $?
click_to settings 1201 25; check "the settings page" $?
english_index=$(($(echo "$languages" | grep -n '^1033$' | cut -d: -f1) - 1))
previous=""
index=0
for id in $languages; do
  click 660 130
  wait_for xdotool search --onlyvisible --name ComboWnd >/dev/null 2>&1
  if [ $index -eq 0 ]; then
    for _ in $(seq "$english_index"); do xdotool key Up; done
  else
    xdotool key Down
  fi
  xdotool key Return
  v=""
  for _ in $(seq 100); do v=$(stored); [ "$v" = "$id" ] && break; sleep 0.05; done
  [ "$v" = "$id" ]; check "$id is chosen and stored (LCID=$v)" $?
  click 37 77
  reach dpi home || { echo "note: the return click did not leave $shown; clicking again"; click 37 77; reach dpi home; }
  if [ "$shown" = dpi ]; then
    shot "languages-$id-dpi"
    click_to home 100 150; check "$id: home" $?
    shot "languages-$id-home"
  else
    [ "$shown" = home ]; check "$id: home" $?
    shot "languages-$id-home"
    click 650 440
    leave home
    [ "$shown" = dpi ] || click_to dpi 100 272
    on dpi; check "$id: the DPI page" $?
    shot "languages-$id-dpi"
  fi
  click_to settings 1201 25; check "$id: the settings page again" $?
  found=$(labels "$work/languages-$id-dpi.ppm")
  now=$(echo "$found" | tail -1)
  if [ -n "$previous" ]; then
    [ "$now" != "$previous" ]; check "$id: the tab labels changed from the previous language's" $?
  fi
  previous=$now
  case $id in
    2052 | 1028 | 1025 | 1041 | 1042 | 1054)
      glyphs_drawn "$found" "$id"; check "$id: the tab labels are drawn glyphs" $? ;;
  esac
  index=$((index + 1))
done

echo "the window is up and through $count languages after ${SECONDS} s"

# One contact sheet per page, each picture under its file name; the two are made side by side.
kill "$app_pid" 2>/dev/null
wait "${writers[@]}"
for id in $languages; do
  [ -s "$shots/languages-$id-home.png" ] && [ -s "$shots/languages-$id-dpi.png" ]
  check "$id: both shots written" $?
done
sheets=()
for page in home dpi; do
  files=()
  for id in $languages; do files+=(-label "languages-$id-$page" "$work/languages-$id-$page-small.ppm"); done
  montage "${files[@]}" -tile 5x -geometry +4+4 -background '#101214' -fill white \
    -depth 8 "$shots/languages-sheet-$page.png" &
  sheets+=($!)
done
wait "${sheets[@]}"
for page in home dpi; do
  [ -s "$shots/languages-sheet-$page.png" ]; check "the $page contact sheet" $?
done
echo "and the sheets after ${SECONDS} s"
exit $fail

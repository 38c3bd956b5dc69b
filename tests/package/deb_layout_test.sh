#!/bin/sh
# Checks the Debian package that `make deb` builds: unpacked with dpkg -x into a throwaway
# root, every file lies where Debian and the desktop look for it, the unpacked program runs,
# the maintainer script asks udev to apply the rule, lintian finds no error, and the desktop
# entry and AppStream metadata pass their validators.
# Usage: deb_layout_test.sh PACKAGE.deb
set -u
deb=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has() { [ -e "$root/$1" ] || fail "missing /$1"; }

[ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
echo "checking $deb"

# The control data: name, architecture, and dependencies found from the shared libraries.
info=$(dpkg-deb --field "$deb" Package Architecture Depends)
echo "$info"
echo "$info" | grep -q '^Package: tavrick$' || fail "package name"
for lib in fonts-open-sans libc6 libsdl2-2.0-0 libsqlite3-0 libcurl4 libhidapi-hidraw0 libcairo2 libpango-1.0-0; do
  echo "$info" | grep '^Depends:' | grep -q "$lib" || fail "Depends lacks $lib"
done
# The fonts of the scripts Open Sans lacks (Chinese, Japanese, Korean, Arabic, Thai).
recommends=$(dpkg-deb --field "$deb" Recommends)
for font in fonts-wqy-microhei fonts-vlgothic fonts-kacst-one fonts-tlwg-loma-ttf; do
  echo "$recommends" | grep -q "$font" || fail "Recommends lacks $font"
done
dpkg-deb --ctrl-tarfile "$deb" >/dev/null || fail "control archive"
mkdir "$root/control"
dpkg-deb -e "$deb" "$root/control"
[ -x "$root/control/postinst" ] || fail "postinst is missing or not executable"
grep -q 'udevadm control --reload-rules' "$root/control/postinst" || fail "postinst does not reload the rules"
grep -q 'udevadm trigger --subsystem-match=hidraw' "$root/control/postinst" || fail "postinst does not trigger hidraw"
grep -q 'ldconfig' "$root/control/postrm" && fail "postrm runs ldconfig for a private library"

mkdir "$root/fs"
dpkg -x "$deb" "$root/fs" || { echo "FAIL: dpkg -x"; exit 1; }
root=$root/fs

# Nothing outside the places a package may use.
outside=$(cd "$root" && find . \( -type f -o -type l \) | grep -v \
  -e '^\./usr/bin/' -e '^\./usr/lib/tavrick/' -e '^\./usr/lib/udev/rules\.d/' \
  -e '^\./usr/share/applications/' -e '^\./usr/share/icons/hicolor/' \
  -e '^\./usr/share/metainfo/' -e '^\./usr/share/doc/tavrick/' -e '^\./usr/share/man/man1/')
[ -z "$outside" ] || fail "files in unexpected places: $outside"

for f in usr/lib/tavrick/Tavrick usr/lib/tavrick/tavrick-hid usr/lib/tavrick/libLumet.so.0 \
         usr/lib/tavrick/config.xml usr/lib/tavrick/device/vela.xml usr/lib/tavrick/device/kestrel.xml \
         usr/lib/tavrick/language/1033.lan usr/lib/tavrick/language/2052.lan \
         usr/lib/tavrick/skins/theme1/img_menu_bk.png \
         usr/lib/udev/rules.d/70-tavrick.rules usr/share/applications/tavrick.desktop \
         usr/share/icons/hicolor/scalable/apps/tavrick.svg usr/share/metainfo/org.example.tavrick.metainfo.xml \
         usr/share/doc/tavrick/copyright usr/share/doc/tavrick/changelog.gz \
         usr/share/man/man1/tavrick.1.gz usr/share/man/man1/tavrick-hid.1.gz; do
  has "$f"
done
for link in tavrick tavrick-hid; do
  target=$(readlink "$root/usr/bin/$link")
  case $target in /*) fail "/usr/bin/$link is an absolute link ($target)" ;; esac
  [ -x "$root/usr/bin/$link" ] || fail "/usr/bin/$link does not lead to a program"
done
[ ! -e "$root/usr/lib/tavrick/libLumet.so" ] || fail "a development link of the private library"

# The fonts the program loads from its folder are relative links to fonts-open-sans's files,
# never copies of them.
for font in OpenSans-Regular.ttf OpenSans-Semibold.ttf; do
  link=$root/usr/lib/tavrick/font/$font
  [ -L "$link" ] || fail "/usr/lib/tavrick/font/$font is no link"
  target=$(readlink "$link")
  case $target in /*) fail "$font links absolutely ($target)" ;; esac
  resolved=$(cd "$(dirname "$link")" && realpath -m "$target")
  [ "$resolved" = "$root/usr/share/fonts/truetype/open-sans/$font" ] || fail "$font links to $resolved"
  [ -f "/usr/share/fonts/truetype/open-sans/$font" ] || fail "fonts-open-sans has no $font"
done
copies=$(find "$root" -type f -name '*.ttf')
[ -z "$copies" ] || fail "font files copied into the package: $copies"

# The rule: the logged-in user's access to each supported id, never a mode for everyone.
rule=$root/usr/lib/udev/rules.d/70-tavrick.rules
grep -q 'SUBSYSTEM=="hidraw".*ATTRS{idVendor}=="1209".*TAG+="uaccess"' "$rule" || fail "rule content"
grep -q 'MODE="0666"' "$rule" && fail "rule opens the nodes to everyone"

# Icons: the SVG and the three PNG sizes, each really that size.
for size in 48 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/tavrick.png
  has "usr/share/icons/hicolor/${size}x${size}/apps/tavrick.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done

# The desktop entry: the device name of config.xml, our icon and window class.
desktop=$root/usr/share/applications/tavrick.desktop
name=$(sed -n 's/.*<software caption="\([^"]*\)".*/\1/p' "$root/usr/lib/tavrick/config.xml")
[ -n "$name" ] || fail "no caption in config.xml"
grep -qx "Name=$name" "$desktop" || fail "desktop Name is not the device name '$name'"
grep -qx 'Icon=tavrick' "$desktop" || fail "desktop Icon"
grep -qx 'StartupWMClass=tavrick' "$desktop" || fail "desktop StartupWMClass"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "desktop Exec=$exec_name is no program of the package"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -q '<launchable type="desktop-id">tavrick.desktop</launchable>' \
  "$root/usr/share/metainfo/org.example.tavrick.metainfo.xml" || fail "metainfo launchable"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.tavrick.metainfo.xml" \
  || fail "appstreamcli validate"

# The unpacked programs run from where they lie: data beside them, the library by $ORIGIN.
out=$(env -u LD_LIBRARY_PATH XDG_STATE_HOME="$root/state" "$root/usr/bin/tavrick-hid" --emulate list 2>&1)
echo "$out" | grep -q '1209 0001.*settings *yes' || fail "tavrick-hid from the package: $out"
out=$(env -u LD_LIBRARY_PATH "$root/usr/bin/tavrick" --version 2>&1)
echo "$out" | grep -q '^Tavrick ' || fail "tavrick --version from the package: $out"

# The manual pages are the programs' --help.
zcat "$root/usr/share/man/man1/tavrick-hid.1.gz" | grep -q -- '--update-firmware' || fail "tavrick-hid(1) lacks the options"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"

#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Tavrick
# needs. Does nothing when all of them are present; safe to run any number of times.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config ccache
  libsqlite3-dev sqlite3 libhidapi-dev zlib1g-dev
  libsdl2-dev libx11-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  libcurl4-openssl-dev libssl-dev libudev-dev libsystemd-dev
  librsvg2-bin fonts-open-sans
  # the scripts Open Sans lacks, through fontconfig's fallback, each by its smallest
  # package: Chinese in both scripts and Korean (WenQuanYi Micro Hei), Japanese glyph
  # forms (VL Gothic), Arabic (KACST One), Thai (Loma)
  fonts-wqy-microhei fonts-vlgothic fonts-kacst-one fonts-tlwg-loma-ttf
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev libcpp-httplib-dev
  xvfb xauth imagemagick xdotool openssl zip unzip
  # the autostart entry is checked with the desktop-entry validator and read back with
  # GLib's key-file reader and shell-argument splitter
  desktop-file-utils libglib2.0-dev
  # a message bus (the private buses of the tray and notification tests start dbus-daemon
  # themselves) and a real window manager for the end-to-end tests (Alt+F4, close, focus)
  dbus dbus-daemon openbox
  # the Debian package and its checks (make deb)
  dpkg-dev file lintian appstream
  # fuzzing
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

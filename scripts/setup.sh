#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need; only what is missing.
set -euo pipefail
pkgs=(
  cmake g++ ninja-build ccache pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev
  libsqlite3-dev sqlite3 libzxing-dev qtkeychain-qt6-dev libsecret-1-0 zlib1g-dev zint imagemagick exiv2
  gstreamer1.0-plugins-base fonts-dejavu-core poppler-utils xvfb xauth
  # The barcode benchmark's second reader to compare with; the program does not use it.
  zbar-tools
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
# --no-install-recommends: the recommends pull in a desktop keyring that blocks headless runs.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Morvane.
# Idempotent: asks dpkg what is missing and only then touches apt.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config g++ ccache
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev libqt6opengl6-dev
  qt6-translations-l10n
  libxkbcommon-dev libgl-dev
  libsqlcipher-dev libssl-dev libhpdf-dev libjpeg-dev zlib1g-dev
  libopencv-dev libsane-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev
  fonts-noto-cjk fonts-ipafont-gothic fonts-ipafont-mincho fonts-ipamj-mincho fonts-dejavu-core
  libfontconfig-dev locales
  python3-onnx python3-numpy
  zbar-tools poppler-utils poppler-data qpdf
  xvfb xauth x11-utils openbox xdotool imagemagick
  onboard dbus-daemon
  libreoffice-calc-nogui python3
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)"
  if [ "$status" != "installed" ]; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Locales: Japanese for the user interface, German to prove that number
# output does not follow the process locale.
need_gen=0
for loc in ja_JP.UTF-8 de_DE.UTF-8; do
  norm="$(echo "$loc" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')"
  if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$norm"; then
    $SUDO sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    need_gen=1
  fi
done
if [ "$need_gen" -eq 1 ]; then
  $SUDO locale-gen >/dev/null
fi

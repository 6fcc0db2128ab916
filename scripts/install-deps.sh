#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Does nothing when they are all present; otherwise installs the missing ones
# with apt-get (as root, or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins qt6-wayland
  libudev-dev libdbus-1-dev libx11-dev libxcb1-dev libxtst-dev libxi-dev
  libjpeg62-turbo-dev libturbojpeg0-dev
  libsimpleini-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  xvfb trayer
  libwayland-dev wayland-protocols sway grim dbus-daemon
  umockdev libumockdev-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core fonts-noto-cjk
  desktop-file-utils dpkg-dev file libfontconfig-dev
  libxkbcommon-dev libglib2.0-dev gsettings-desktop-schemas
  at-spi2-core libatspi2.0-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

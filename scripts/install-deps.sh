#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running VESK need,
# when any of them is missing, and the packages named as arguments (those that
# building the Debian package or checking it needs). Uses apt-get as root, or
# through sudo.
set -euo pipefail
packages=(cmake make g++ clang pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xterm
          libsqlite3-dev zlib1g-dev qt6-charts-dev libqt6opengl6-dev libxml2-utils ccache "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

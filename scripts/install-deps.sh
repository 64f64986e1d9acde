#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent and quiet when
# everything is already there. With --list it prints the package names, one a line, and
# installs nothing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev libqt6sql6-sqlite qt6-qpa-plugins
  libssl-dev zlib1g-dev libjpeg-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat poppler-utils unrtf openssl sqlite3 python3 xvfb xauth fonts-dejavu-core locales-all
)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

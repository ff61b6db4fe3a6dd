#!/usr/bin/env bash
# Builds twad (installing the compiler and CMake first when run as root on
# Debian, otherwise saying what to install) and runs it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "twad needs: ${missing[*]}"
    echo "Install them with: sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

cmake --preset run > /dev/null
cmake --build --preset run -j "$(nproc)" > /dev/null
exec ./build/run/twad

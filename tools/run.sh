#!/usr/bin/env bash
# Builds twad (installing the compiler and CMake first when run as root on
# Debian, otherwise saying what to install) and runs it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
need_packages cmake g++ make

cmake --preset run > /dev/null
cmake --build --preset run -j "$(nproc)" > /dev/null
exec ./build/run/twad

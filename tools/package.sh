#!/usr/bin/env bash
# Builds the Debian package and the source tarball (installing what cpack
# needs first when run as root on Debian, otherwise saying what to install):
# build/run/twad_VERSION-1_ARCH.deb and build/run/twad-VERSION.tar.gz. Built
# reproducibly: the files are dated by SOURCE_DATE_EPOCH, by default the
# last commit's time.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
need_packages cmake g++ make dpkg-dev file
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2> /dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

cmake --preset run > /dev/null
cmake --build --preset run -j "$(nproc)" > /dev/null
cd build/run
cpack -G DEB > /dev/null
cpack --config CPackSourceConfig.cmake > /dev/null
ls "$PWD"/twad_*.deb "$PWD"/twad-*.tar.gz

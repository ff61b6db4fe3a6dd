#!/usr/bin/env bash
# Builds the Debian package and the source tarball (installing what cpack
# needs first when run as root on Debian, otherwise saying what to install):
# build/run/twad_VERSION-1_ARCH.deb and build/run/twad-VERSION.tar.gz. Built
# reproducibly: the files are dated by SOURCE_DATE_EPOCH, by default the
# release's date (TWAD_RELEASE_DATE in CMakeLists.txt), with git or without;
# the tarball holds what git tracks, or what an unpacked tarball's MANIFEST
# lists.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
need_packages cmake g++ make dpkg-dev file
# In a checkout, git says what the tarball holds.
if [ -e .git ]; then need_packages git; fi
cmake --preset run > /dev/null
cmake --build --preset run -j "$(nproc)" > /dev/null
tools/source_tarball.sh build/run > /dev/null
cd build/run
cpack -G DEB > /dev/null
ls "$PWD"/twad_*.deb "$PWD"/twad-*.tar.gz

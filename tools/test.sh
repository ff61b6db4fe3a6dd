#!/usr/bin/env bash
# Installs what the tests need (as root, with apt-get; otherwise it says
# what to install), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
# The 32-bit twad.exe runs under Debian's wine32, an i386 package.
if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update
fi
need_packages cmake g++ make ncurses-bin libgtest-dev libvterm-dev binutils dosbox python3 clang \
  nodejs screen man-db dpkg-dev file lintian git python3-debian emscripten node-acorn chromium firefox-esr console-data mingw-w64 wine wine64 wine32:i386
# WebKitGTK, Safari's engine, for the page beside chromium and firefox-esr.
need_packages python3-gi gir1.2-webkit2-4.1 xvfb
# The door's: a BBS caller's telnet, the ANSI art renderer, and the ways
# boards put a door on a line: telnetd from inetd, sshd with a
# ForceCommand, a socket of its own (systemd-socket-activate).
need_packages telnet ansilove telnetd openssh-server openssh-client systemd
# luit for code page 437 is Debian's luit package, which conflicts with the
# x11-utils chromium needs (whose older luit has no code page 437): it is
# unpacked into the door tests' folder rather than installed.
if [ ! -x tests/door/luit/usr/bin/luit ]; then
  download=$(mktemp -d)
  (cd "$download" && apt-get download luit > /dev/null)
  dpkg-deb -x "$download"/luit_*.deb tests/door/luit
  rm -rf "$download"
fi
# The sanitizer and fuzzer runtimes of the clang that is installed.
need_packages "libclang-rt-$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)-dev"
# Some Node.js builds bring npm with them, and Debian's npm would conflict.
command -v npm > /dev/null || need_packages npm
# xterm.js, the second terminal emulator the end-to-end runs are replayed in,
# and DOSBox-X as WebAssembly, for TWAD.COM on a 386 without a coprocessor.
npm install --no-audit --no-fund --prefix tests/xterm > /dev/null
npm install --no-audit --no-fund --prefix tests/dos/dosbox_x > /dev/null
# puppeteer-core, which drives Debian's chromium and firefox-esr for the page's tests.
npm install --no-audit --no-fund --prefix tests/web > /dev/null

# default: the terminal program and its tests; asan: every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer; fuzz: the fuzz targets,
# each for a fixed number of inputs; dos: TWAD.COM and its DOSBox tests;
# web: twad.html and its tests in chromium and firefox-esr; windows and
# windows-32: twad.exe, 64- and 32-bit, and its tests under wine.
for preset in default asan fuzz dos web windows windows-32; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done

#!/usr/bin/env bash
# The manual page renders without warnings, and the packages hold what they
# should: the Debian package the installed files with their library
# dependencies, the source tarball the sources without build trees.
# Exits 77 (skipped) where man, dpkg-deb or dpkg-shlibdeps are missing.
# usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
for tool in man dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" > /dev/null || { echo "skipped: no $tool"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$build/twad.6" 2>&1 > /dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/deb" > "$work/deb.log") || fail "cpack -G DEB: $(cat "$work/deb.log")"
deb=$(ls "$work"/deb/*.deb)
echo "$(basename "$deb"):"
dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/twad ./usr/bin/twad-door ./usr/share/doc/twad/README.md ./usr/share/man/man6/twad.6 " ] ||
  fail "the package's files: $files"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libtinfo* ]] || fail "Depends: $depends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/twad" --version)" = "twad $version" ] || fail "the packaged program's version"

(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$work/source" > "$work/source.log") ||
  fail "the source package: $(cat "$work/source.log")"
sources=$(tar tzf "$work/source/twad-$version.tar.gz")
grep -qx "twad-$version/CMakeLists.txt" <<< "$sources" || fail "no CMakeLists.txt in the source tarball"
grep -qx "twad-$version/man/twad.6.in" <<< "$sources" || fail "no manual page in the source tarball"
if grep -E "/(build|node_modules|\.git)/" <<< "$sources" | head -3 | grep -q .; then
  fail "the source tarball holds build trees or repository data"
fi
echo "source tarball: $(wc -l <<< "$sources") entries"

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
# Built twice, as a reproducible build is: the same bytes both times.
export SOURCE_DATE_EPOCH=1798200000
for round in 1 2; do
  (cd "$build" && cpack -G DEB -B "$work/deb$round" > "$work/deb.log") || fail "cpack -G DEB: $(cat "$work/deb.log")"
done
deb=$(ls "$work"/deb1/*.deb)
cmp -s "$deb" "$work/deb2/$(basename "$deb")" || fail "the package is not the same bytes when built again"
echo "$(basename "$deb"):"
dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
wanted="./usr/games/twad ./usr/games/twad-door ./usr/share/doc/twad/README.md ./usr/share/doc/twad/changelog.Debian.gz"
wanted+=" ./usr/share/doc/twad/copyright ./usr/share/doc/twad/examples/twad-door.socket"
wanted+=" ./usr/share/doc/twad/examples/twad-door@.service ./usr/share/lintian/overrides/twad ./usr/share/man/man6/twad-door.6.gz"
wanted+=" ./usr/share/man/man6/twad.6.gz ./usr/share/twad/TWAD.ANS "
[ "$files" = "$wanted" ] || fail "the package's files: $files"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
# As Debian's own checker sees it: no error, no warning.
if command -v lintian > /dev/null; then
  said=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> /dev/null) || fail "lintian: $said"
  echo "lintian: ${said:-nothing to say}"
fi
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends: $depends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/games/twad" --version | head -n 1)" = "twad $version" ] || fail "the packaged program's version"

(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$work/source" > "$work/source.log") ||
  fail "the source package: $(cat "$work/source.log")"
sources=$(tar tzf "$work/source/twad-$version.tar.gz")
grep -qx "twad-$version/CMakeLists.txt" <<< "$sources" || fail "no CMakeLists.txt in the source tarball"
grep -qx "twad-$version/man/twad.6.in" <<< "$sources" || fail "no manual page in the source tarball"
if grep -E "/(build|node_modules|\.git|__pycache__)/|\.pyc$" <<< "$sources" | head -3 | grep -q .; then
  fail "the source tarball holds build trees, byproducts or repository data"
fi
grep -qx "twad-$version/LICENSE" <<< "$sources" || fail "no licence in the source tarball"
echo "source tarball: $(wc -l <<< "$sources") entries"

#!/usr/bin/env bash
# The manual page renders without warnings, and the packages hold what they
# should: the Debian package the installed files with their library
# dependencies, dated by the release's date unless SOURCE_DATE_EPOCH says
# otherwise; the source tarball what git tracks, never a stray file, the
# same bytes when made again from the tarball itself.
# usage: package_test.sh BUILD_DIR VERSION with|without
# (with: the build has Debian's hardening, and lintian -I must find nothing
# to say at all; without, a sanitizer's build, which has its own.)
set -euo pipefail
build=$1 version=$2 hardening=$3
source=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAILED: $*"; exit 1; }
for tool in man dpkg-deb dpkg-shlibdeps cpack lintian git; do
  command -v "$tool" > /dev/null ||
    fail "no $tool: install man-db, dpkg-dev, cmake, lintian and git (tools/test.sh installs them)"
done

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$build/twad.6" 2>&1 > /dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Built twice, as a reproducible build is: the same bytes both times; by
# default dated by the release's date, with no git to ask.
unset SOURCE_DATE_EPOCH
for round in 1 2; do
  (cd "$build" && cpack -G DEB -B "$work/deb$round" > "$work/deb.log") || fail "cpack -G DEB: $(cat "$work/deb.log")"
done
deb=$(ls "$work"/deb1/*.deb)
cmp -s "$deb" "$work/deb2/$(basename "$deb")" || fail "the package is not the same bytes when built again"
echo "$(basename "$deb"):"
dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
wanted="./usr/games/twad ./usr/lib/twad/twad-door ./usr/share/doc/twad/README.md.gz ./usr/share/doc/twad/changelog.Debian.gz"
wanted+=" ./usr/share/doc/twad/copyright ./usr/share/doc/twad/examples/twad-door.socket"
wanted+=" ./usr/share/doc/twad/examples/twad-door@.service ./usr/share/lintian/overrides/twad"
wanted+=" ./usr/share/man/man6/twad.6.gz ./usr/share/twad/TWAD.ANS "
[ "$files" = "$wanted" ] || fail "the package's files: $files"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
released=$(sed -n 's/^set(TWAD_RELEASE_DATE \([0-9]*\))$/\1/p' "$source/CMakeLists.txt")
dated=$(dpkg-deb --fsys-tarfile "$deb" | tar tv --full-time | awk '{print $4 " " $5}' | sort -u)
[ "$dated" = "$(date -u -d "@$released" '+%Y-%m-%d %H:%M:%S')" ] || fail "the package's files are dated $dated"
# As Debian's own checker sees it: no error, no warning.
said=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> /dev/null) || fail "lintian: $said"
echo "lintian: ${said:-nothing to say}"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends: $depends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/games/twad" --version | head -n 1)" = "twad $version" ] || fail "the packaged program's version"
# The packaged twad finds its door in /usr/lib/twad: the door's own answer
# to a drop file that is not there.
said=$("$work/root/usr/games/twad" --door "$work/no-such-door32.sys" 2>&1 < /dev/null) && fail "a missing drop file ran"
[[ $said == *"cannot read the drop file"* ]] || fail "the packaged twad --door: $said"
# Not even an informational tag: Debian's hardening in both programs
# (hardening-no-*), nothing left unstripped.
informed=$(lintian -I --tag-display-limit 0 "$deb" 2> /dev/null || true)
if [ "$hardening" = without ]; then
  informed=$(grep -v -E "hardening-no-" <<< "$informed" || true)
fi
[ -z "$informed" ] || fail "lintian -I: $informed"

# The source tarball, made in a clone with stray files about (an editor's
# swap file, a patch's leftovers, an editor's settings): what git tracks.
git clone -q "$source" "$work/clone"
touch "$work/clone/CMakeLists.txt.orig" "$work/clone/.README.md.swp"
mkdir "$work/clone/.vscode" && touch "$work/clone/.vscode/settings.json"
"$work/clone/tools/source_tarball.sh" "$work/source" > /dev/null || fail "tools/source_tarball.sh in a checkout"
tarball=$work/source/twad-$version.tar.gz
sources=$(tar tzf "$tarball" | sed "s,^twad-$version/,,")
tracked=$( (git -C "$work/clone" ls-files; echo MANIFEST) | LC_ALL=C sort)
[ "$(LC_ALL=C sort <<< "$sources")" = "$tracked" ] ||
  fail "the source tarball is not what git tracks: $(diff <(LC_ALL=C sort <<< "$sources") <(echo "$tracked") | head -5)"
grep -qx "LICENSE" <<< "$sources" || fail "no licence in the source tarball"
# Made again from the tarball itself, with no git and stray files about:
# its MANIFEST, the same bytes.
mkdir "$work/unpacked"
tar xzf "$tarball" -C "$work/unpacked"
touch "$work/unpacked/twad-$version/stray.orig"
(cd "$work/unpacked/twad-$version" && tools/source_tarball.sh "$work/again") > /dev/null ||
  fail "tools/source_tarball.sh in the unpacked tarball"
cmp -s "$tarball" "$work/again/twad-$version.tar.gz" || fail "the tarball made from the tarball is not the same bytes"
echo "source tarball: $(wc -l <<< "$sources") entries"

#!/usr/bin/env bash
# Writes DIR/twad-VERSION.tar.gz, the source tarball: the files git tracks
# (in a checkout) or that MANIFEST lists (in an unpacked tarball), and
# nothing else, with MANIFEST, which lists them; dated by SOURCE_DATE_EPOCH
# or else the release's date, owned by root, in name order, so that a
# checkout and the tarball it made give the same bytes.
# usage: tools/source_tarball.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(twad VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
date=${SOURCE_DATE_EPOCH:-$(sed -n 's/^set(TWAD_RELEASE_DATE \([0-9]*\))$/\1/p' CMakeLists.txt)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -e .git ]; then
  command -v git > /dev/null || { echo "$0: a checkout's tracked files need git: install git" >&2; exit 1; }
  git ls-files > "$work/tracked"
elif [ -f MANIFEST ]; then
  cp MANIFEST "$work/tracked"
else
  echo "$0: neither a git checkout nor an unpacked tarball with its MANIFEST" >&2
  exit 1
fi
# What is there of it (a tracked file deleted in the checkout is not), MANIFEST aside.
while IFS= read -r file; do
  [ "$file" != MANIFEST ] && [ -f "$file" ] && printf '%s\n' "$file"
done < "$work/tracked" | LC_ALL=C sort > "$work/MANIFEST"
tar --create --format=gnu --no-recursion --mtime="@$date" --owner=0 --group=0 --numeric-owner \
  --mode='u+rw,go+r,go-w' --transform="s,^,twad-$version/," \
  --file="$work/twad.tar" --files-from="$work/MANIFEST" -C "$work" MANIFEST
gzip -9n < "$work/twad.tar" > "$out/twad-$version.tar.gz"
echo "$out/twad-$version.tar.gz"

#!/usr/bin/env bash
# Runs one command in a clone of this checkout inside a fresh minimal Debian
# root, as a new user's bare machine would have it:
#
#   tools/fresh_root.sh ./tools/run.sh
#   tools/fresh_root.sh ./tools/test.sh
#
# The root is made with mmdebstrap (minbase, the host's Debian release), the
# committed checkout is cloned into /root/twad, and the command runs there
# as root with /proc, /sys, /dev and /dev/pts bound from the host. A
# certificate bundle named by NODE_EXTRA_CA_CERTS or SSL_CERT_FILE is
# carried in and named there the same way. The root is unmounted and
# removed afterwards, whether the command passed, failed or was interrupted.
# The command's exit status is the script's.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: a root of its own needs root (mmdebstrap, mount and chroot)" >&2
  exit 1
fi
. tools/packages.sh
need_packages mmdebstrap git > /dev/null

checkout=$PWD
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
root=$(mktemp -d /tmp/twad-root.XXXXXX)
child=

# Mounts under the root, deepest first.
mounts_under_root() {
  findmnt -rn -o TARGET | awk -v root="$root" '$0 == root || index($0, root "/") == 1' | sort -r
}

clean_up() {
  local status=$? target
  trap - EXIT INT TERM HUP
  if [ -n "$child" ] && kill -0 "$child" 2> /dev/null; then
    kill -TERM "$child" 2> /dev/null || true
    wait "$child" 2> /dev/null || true
  fi
  for target in $(mounts_under_root); do
    umount "$target" 2> /dev/null || umount -l "$target" || true
  done
  # Never remove through a mount: that would reach the host's /dev or /proc.
  if [ -n "$(mounts_under_root)" ]; then
    echo "$0: still mounted under $root, left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

started=$(date +%s)
mmdebstrap --quiet --variant=minbase "$suite" "$root" > /dev/null
echo "fresh root: $suite made in $(($(date +%s) - started)) s"

git clone --quiet "$checkout" "$root/root/twad"

environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  "TERM=${TERM:-xterm}" LANG=C.UTF-8)
for variable in NODE_EXTRA_CA_CERTS SSL_CERT_FILE; do
  bundle=${!variable:-}
  [ -n "$bundle" ] && [ -f "$bundle" ] || continue
  # Apart from /etc/ssl, which the root's ca-certificates package rewrites.
  mkdir -p "$root/usr/local/share/host-certificates"
  cp "$bundle" "$root/usr/local/share/host-certificates/$variable.crt"
  environment+=("$variable=/usr/local/share/host-certificates/$variable.crt")
done

for target in proc sys dev dev/pts; do
  mount --bind "/$target" "$root/$target"
done

chroot "$root" /usr/bin/env -i "${environment[@]}" \
  /bin/bash -c 'cd /root/twad && exec "$@"' fresh-root "$@" <&0 &
child=$!
status=0
wait "$child" || status=$?
child=
# Said only on failure: after a passing run the terminal shows what the
# command left there.
[ "$status" -eq 0 ] || echo "fresh root: the command ended with status $status" >&2
exit "$status"

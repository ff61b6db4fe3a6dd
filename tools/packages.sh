# need_packages PACKAGE...: installs the Debian packages that are missing,
# with apt-get when run as root (only those, without the packages they
# recommend); otherwise says what to install and fails.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Needed: ${missing[*]}"
    echo "Install them with: sudo apt-get install -y --no-install-recommends ${missing[*]}"
    return 1
  fi
}

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, and with the
# build's list the static archives built from Debian's sources (scripts/build-static-libs.sh).
# Usage: install-deps.sh [list ...]   (default: every list in scripts/packages/)
# Each list in scripts/packages/ names the packages of one area; "#" starts a comment.
set -euo pipefail
lists_dir="$(dirname "$0")/packages"
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=($(cd "$lists_dir" && ls *.txt | sed 's/\.txt$//'))
packages=()
for list in "${lists[@]}"; do
  packages+=($(sed 's/#.*//' "$lists_dir/$list.txt"))
done
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
  apt_options=(-o DPkg::Lock::Timeout=900)
  "${as_root[@]}" apt-get "${apt_options[@]}" update -qq
  "${as_root[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# libsystemd and libwayland-client as static archives, which Debian does not ship.
if [[ " ${lists[*]} " == *" build "* ]]; then
  bash "$(dirname "$0")/build-static-libs.sh"
fi

#!/usr/bin/env bash
# Builds the static archives, position-independent, of the two libraries every request of the
# real Linux helper maps and Debian ships as shared libraries only: libsystemd (sd-bus and
# sd-login) and libwayland-client. Mapping the shared ones with what they need (libcap,
# libgcrypt, libgpg-error, liblzma, libzstd and liblz4 for libsystemd; libffi for
# libwayland-client) took most of a request's start; linked statically, the linker keeps only
# the code the helper calls. Each is built from Debian's own source package, of the version of
# the installed -dev package whose headers the helper's build includes; apt verifies the source
# against the archive's signed indexes. The archives go to build/static-libs/, shared by every
# preset, and each is built again only for another version.
# Needs the packages of scripts/packages/build.txt (install-deps.sh runs this script after them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/static-libs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")

# Adds the source indexes of the Debian archive the machine installs from.
addSourceIndexes() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# staticArchive SOURCE DEV_PACKAGE "TARGET..." MESON_OPTION...: Debian's source package SOURCE
# at DEV_PACKAGE's version, configured by meson, its ninja targets built in turn; the last one
# is the archive.
staticArchive() {
  local source=$1 dev_package=$2 targets=($3) version archive tree
  shift 3
  version=$(dpkg-query -W -f='${source:Version}' "$dev_package")
  archive=$(basename "${targets[-1]}")
  [ -f "$out/$archive" ] && [ "$(cat "$out/$archive.version" 2>/dev/null)" = "$version" ] &&
    return 0
  apt-cache showsrc --only-source "$source" 2>/dev/null | grep -qx "Version: $version" ||
    addSourceIndexes
  local dir=$work/$source
  mkdir "$dir"
  # apt downloads as its own user, where that user may write.
  ! id _apt >/dev/null 2>&1 || chown _apt "$dir"
  (cd "$dir" && apt-get source -qq "$source=$version" >/dev/null)
  tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d)
  meson setup "$dir/out" "$tree" --buildtype=release "$@" >"$dir/build.log" ||
    { tail -40 "$dir/build.log"; exit 1; }
  for target in "${targets[@]}"; do
    ninja -C "$dir/out" -j6 "$target" >>"$dir/build.log" || { tail -40 "$dir/build.log"; exit 1; }
  done
  mkdir -p "$out"
  cp "$dir/out/${targets[-1]}" "$out/$archive"
  echo "$version" >"$out/$archive.version"
}

# Every optional feature of systemd off: the archive then needs libc and libcap alone. Its
# sources include version.h without depending on the rule that makes it, so that comes first.
systemd_options=()
for feature in repart sysupdate homed remote nss-mymachines nss-resolve importd man html seccomp \
  selinux apparmor polkit acl audit blkid fdisk kmod pam pwquality microhttpd libcryptsetup \
  libcryptsetup-plugins libcurl libidn2 libidn libiptc qrencode gcrypt gnutls openssl p11kit \
  libfido2 tpm2 elfutils zlib bzip2 xz lz4 zstd xkbcommon pcre2 glib dbus gnu-efi bpf-framework; do
  systemd_options+=("-D$feature=false")
done
staticArchive systemd libsystemd-dev "version.h libsystemd.a" -Dmode=release \
  -Dstatic-libsystemd=pic -Dtests=false -Defi=false -Dtranslations=false "${systemd_options[@]}"
# The client library alone, with the installed wayland-scanner; it needs libffi.
staticArchive wayland libwayland-dev src/libwayland-client.a -Ddefault_library=static \
  -Db_staticpic=true -Dscanner=false -Dtests=false -Ddocumentation=false -Ddtd_validation=false

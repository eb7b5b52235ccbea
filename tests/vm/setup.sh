#!/usr/bin/env bash
# Prepares the virtual-machine rig under DIR (a folder of the build; the checkout may be
# read-only): the Debian packages it needs when missing, Debian's own kernel unpacked (not
# installed) with an uncompressed vmlinux, and a small busybox initramfs.
# Usage: setup.sh DIR. Does nothing more once DIR holds a finished rig. A run that stops half way
# leaves nothing a later run takes as finished, and the kernel package, once downloaded whole,
# stays in DIR so that a later run does not fetch it again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
. "$here/../../scripts/packages.sh"
run_as_clone_owner
# depmod and modprobe (here and in mkinitrd.sh) live in /usr/sbin, which an ordinary user's PATH lacks.
export PATH="$PATH:/usr/sbin:/sbin"
dir=${1:?usage: setup.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)

install_missing qemu-system-x86 busybox-static alsa-utils kmod cpio xz-utils

# A finished rig names its kernel and has its initramfs; the initramfs is rebuilt when its
# inputs (init, mkinitrd.sh) are newer.
if [ -f "$dir/kernel.version" ] && [ -f "$dir/vmlinux" ] && [ -f "$dir/initrd.cpio.gz" ] &&
   [ "$dir/initrd.cpio.gz" -nt "$here/init" ] && [ "$dir/initrd.cpio.gz" -nt "$here/mkinitrd.sh" ]; then
  exit 0
fi

# The kernel that linux-image-amd64 points at, e.g. linux-image-6.1.0-28-amd64.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
}
dl="" work=""
trap 'rm -rf "$dl" "$work"' EXIT
trap 'exit 1' HUP INT TERM  # bash leaves out the EXIT trap when a signal ends it
# kernel.version is written last: without it, whatever stands beside it is made again.
if [ -f "$dir/kernel.version" ] && [ -f "$dir/vmlinux" ] && [ -d "$dir/kroot" ]; then
  kver=$(cat "$dir/kernel.version")
else
  rm -rf "$dir/kernel.version" "$dir/kroot" "$dir/vmlinux" "$dir/initrd.cpio.gz"
  pkg=$(kernel_package)
  if [ -z "$pkg" ] && [ $packages_updated -eq 0 ]; then
    apt_update
    pkg=$(kernel_package)
  fi
  [ -n "$pkg" ] || { echo "vm setup: no kernel package behind linux-image-amd64" >&2; exit 1; }
  kver=${pkg#linux-image-}
  echo "vm setup: kernel $kver"

  deb="$dir/$pkg.deb"
  if [ -f "$deb" ] && ! dpkg-deb --fsys-tarfile "$deb" > /dev/null 2>&1; then
    echo "vm setup: $deb is damaged, fetching it again"
    rm -f "$deb"
  fi
  if [ ! -f "$deb" ]; then
    # apt-get download writes into the current folder; as root it fetches as the _apt user,
    # who must be able to write there.
    dl=$(mktemp -d)
    chmod 777 "$dl"
    (cd "$dl" && apt-get download -q "$pkg")
    rm -f "$dir"/linux-image-*.deb
    # Whole or not at all under its name.
    cp "$dl/${pkg}"_*.deb "$deb.part"
    mv "$deb.part" "$deb"
  fi

  work="$dir/kernel.new"
  rm -rf "$work"
  mkdir "$work"
  dpkg-deb -x "$deb" "$work/kroot"
  depmod -b "$work/kroot" "$kver"
  # bzImage -> vmlinux: its payload is one xz stream. qemu then enters the kernel through its
  # PVH note instead of decompressing it under emulation, which saves seconds at every boot.
  vmlinuz="$work/kroot/boot/vmlinuz-$kver"
  off=$(LC_ALL=C grep -m1 -obUaP '\xfd7zXZ\x00' "$vmlinuz" | awk -F: 'NR==1 {print $1}')
  [ -n "$off" ] || { echo "vm setup: no xz payload in $vmlinuz" >&2; exit 1; }
  xz -dcq --single-stream < <(tail -c +$((off + 1)) "$vmlinuz") > "$work/vmlinux"
  [ "$(head -c 4 "$work/vmlinux" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
    { echo "vm setup: vmlinux is not ELF" >&2; exit 1; }
  mv "$work/kroot" "$dir/kroot"
  mv "$work/vmlinux" "$dir/vmlinux"
  echo "$kver" > "$work/kernel.version"
  mv "$work/kernel.version" "$dir/kernel.version"
fi
"$here/mkinitrd.sh" "$dir/kroot" "$kver" "$dir/initrd.cpio.gz"
echo "vm setup: kernel $kver ready in $dir"

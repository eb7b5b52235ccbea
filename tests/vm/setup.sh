#!/usr/bin/env bash
# Prepares the virtual-machine rig under DIR (a folder of the build; the checkout may be
# read-only): the Debian packages it needs when missing, Debian's own kernel unpacked (not
# installed) with an uncompressed vmlinux, and a small busybox initramfs.
# Usage: setup.sh DIR. Does nothing more once DIR holds a finished rig.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
dir=${1:?usage: setup.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)

packages=(qemu-system-x86 busybox-static alsa-utils kmod cpio xz-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "vm setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A finished rig names its kernel and both boot files; the initramfs is rebuilt when its
# inputs (init, mkinitrd.sh) are newer.
if [ -f "$dir/kernel.version" ] && [ -f "$dir/vmlinux" ] && [ -f "$dir/initrd.cpio.gz" ] &&
   [ "$dir/initrd.cpio.gz" -nt "$here/init" ] && [ "$dir/initrd.cpio.gz" -nt "$here/mkinitrd.sh" ]; then
  exit 0
fi

# The kernel that linux-image-amd64 points at, e.g. linux-image-6.1.0-28-amd64.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
}
kver=""
if [ -f "$dir/kernel.version" ] && [ -f "$dir/vmlinux" ] && [ -d "$dir/kroot" ]; then
  kver=$(cat "$dir/kernel.version")
else
  pkg=$(kernel_package)
  if [ -z "$pkg" ] && [ $updated -eq 0 ]; then
    $sudo apt-get update -qq
    pkg=$(kernel_package)
  fi
  [ -n "$pkg" ] || { echo "vm setup: no kernel package behind linux-image-amd64" >&2; exit 1; }
  kver=${pkg#linux-image-}
fi

if [ ! -f "$dir/kernel.version" ]; then
  echo "vm setup: kernel $kver"
  rm -rf "$dir/kroot" "$dir/vmlinux"
  # apt-get download writes into the current folder; as root it fetches as the _apt user,
  # who must be able to write there.
  dl=$(mktemp -d)
  chmod 777 "$dl"
  (cd "$dl" && apt-get download -q "$pkg")
  dpkg-deb -x "$dl/${pkg}"_*.deb "$dir/kroot"
  rm -rf "$dl"
  depmod -b "$dir/kroot" "$kver"
  # bzImage -> vmlinux: its payload is one xz stream. qemu then enters the kernel through its
  # PVH note instead of decompressing it under emulation, which saves seconds at every boot.
  vmlinuz="$dir/kroot/boot/vmlinuz-$kver"
  off=$(LC_ALL=C grep -m1 -obUaP '\xfd7zXZ\x00' "$vmlinuz" | awk -F: 'NR==1 {print $1}')
  [ -n "$off" ] || { echo "vm setup: no xz payload in $vmlinuz" >&2; exit 1; }
  xz -dcq --single-stream < <(tail -c +$((off + 1)) "$vmlinuz") > "$dir/vmlinux"
  [ "$(head -c 4 "$dir/vmlinux" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
    { echo "vm setup: vmlinux is not ELF" >&2; exit 1; }
  echo "$kver" > "$dir/kernel.version"
fi
"$here/mkinitrd.sh" "$dir/kroot" "$kver" "$dir/initrd.cpio.gz"
echo "vm setup: kernel $kver ready in $dir"

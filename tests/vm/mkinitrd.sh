#!/usr/bin/env bash
# Builds the guest's initramfs: busybox, the modules for virtio and 9p (to mount the host's root)
# and for ALSA's virtual MIDI ports, and the init that runs one job.
# Usage: mkinitrd.sh KROOT KVER OUT.cpio.gz   (KROOT: the unpacked kernel package)
set -euo pipefail
# depmod and modprobe live in /usr/sbin, which an ordinary user's PATH lacks.
export PATH="$PATH:/usr/sbin:/sbin"
kroot=${1:?KROOT} kver=${2:?KVER} out=${3:?OUT}
w=$(mktemp -d)
trap 'rm -rf "$w" "$out.tmp"' EXIT
trap 'exit 1' HUP INT TERM  # bash leaves out the EXIT trap when a signal ends it
mkdir -p "$w"/{bin,proc,sys,dev,newroot,lib/modules/$kver}
cp /bin/busybox "$w/bin/busybox"   # busybox-static: no libraries needed in the initramfs
ln -s busybox "$w/bin/sh"
[ -f "$kroot/lib/modules/$kver/modules.dep" ] || depmod -b "$kroot" "$kver"
boot="virtio_pci 9pnet_virtio 9p"
snd="snd-virmidi snd-seq-dummy snd-hrtimer"
deps() { modprobe -d "$kroot" -S "$kver" --show-depends "$1" | awk '$1=="insmod"{print $2}'; }
for m in $boot $snd; do deps "$m"; done | awk '!seen[$0]++' > "$w/order.full"
while read -r ko; do
  rel=${ko#*/lib/modules/$kver/}
  mkdir -p "$w/lib/modules/$kver/$(dirname "$rel")"
  cp "$ko" "$w/lib/modules/$kver/$rel"
done < "$w/order.full"
cp "$kroot/lib/modules/$kver"/modules.{order,builtin,builtin.modinfo} "$w/lib/modules/$kver/" 2>/dev/null || true
depmod -b "$w" "$kver"
# The boot stage loads virtio and 9p itself, in an order resolved here.
for m in $boot; do deps "$m"; done | awk '!seen[$0]++' |
  sed "s#.*/lib/modules/$kver/#/lib/modules/$kver/#" > "$w/boot.order"
rm "$w/order.full"
cp "$(dirname "$0")/init" "$w/init"
chmod 755 "$w/init"
(cd "$w" && find . | cpio -o -H newc --quiet | gzip -1) > "$out.tmp"
mv "$out.tmp" "$out"
echo "vm setup: wrote $out ($(du -k "$out" | cut -f1) KiB)"

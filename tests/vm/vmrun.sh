#!/usr/bin/env bash
# Runs JOB (a shell script) as root inside a guest booted from Debian's kernel under qemu's
# software emulation, with the host's root read-only, ALSA's virtual MIDI ports loaded and RIG
# shared read-write at the same path. Prints the job's output and exits with its status
# (124: timeout, 125: the guest never reported one). On failure the guest's console follows.
# Usage: vmrun.sh RIG JOB   (RIG: the folder setup.sh prepared)
# Env: VMIDI_MODULES ';'-separated "module [param=value...]" (default "snd-virmidi midi_devs=1"),
#      VMIDI_SHARE a folder holding RIG to share instead (the guest's /tmp is its own, so a
#      build folder under the host's /tmp is seen only through it), VMIDI_TIMEOUT seconds (300),
#      VMIDI_SMP (2), VMIDI_MEM MiB (768), VMIDI_KEEP=1 keeps the run folder (job, output, rc,
#      times, console.log) also on success.
set -u
rig=$(cd "${1:?usage: vmrun.sh RIG JOB}" && pwd -P)
job=${2:?usage: vmrun.sh RIG JOB}
[ -f "$rig/vmlinux" ] && [ -f "$rig/initrd.cpio.gz" ] || { echo "vmrun: $rig is not set up (setup.sh)" >&2; exit 125; }
share=$(cd "${VMIDI_SHARE:-$rig}" && pwd -P)
case "$rig/" in "$share"/*) ;; *) echo "vmrun: VMIDI_SHARE must hold $rig" >&2; exit 125 ;; esac
run=$(mktemp -d "$rig/run.XXXXXX")
cp "$job" "$run/job.sh"
pwd > "$run/cwd"
tr ';' '\n' <<< "${VMIDI_MODULES:-snd-virmidi midi_devs=1}" > "$run/modules"
timeout "${VMIDI_TIMEOUT:-300}" qemu-system-x86_64 \
  -machine pc,accel=tcg -cpu max -smp "${VMIDI_SMP:-2}" -m "${VMIDI_MEM:-768}" \
  -nodefaults -no-user-config -display none -no-reboot \
  -serial "file:$run/console.log" \
  -kernel "$rig/vmlinux" -initrd "$rig/initrd.cpio.gz" \
  -append "console=ttyS0 quiet panic=-1 vmidi.share=$share vmidi.run=$run" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$share,mount_tag=vmio,security_model=none" \
  < /dev/null
q=$?
cat "$run/output" 2>/dev/null
console() { echo "---- guest console ($run/console.log) ----" >&2; cat "$run/console.log" >&2; echo "---- end of guest console ----" >&2; }
if [ $q -eq 124 ]; then echo "vmrun: timeout after ${VMIDI_TIMEOUT:-300} s" >&2; console; exit 124; fi
if [ ! -f "$run/rc" ]; then echo "vmrun: the guest reported no status (qemu rc=$q)" >&2; console; exit 125; fi
rc=$(cat "$run/rc")
[ "$rc" = 0 ] || { echo "vmrun: the job ended with status $rc" >&2; console; }
[ "$rc" != 0 ] || [ -n "${VMIDI_KEEP:-}" ] || rm -rf "$run"
exit "$rc"

#!/usr/bin/env bash
# Runs the end-to-end tests over a real kernel MIDI port: prepares the VM rig in BUILD/vm when
# needed (setup.sh), then boots the guest once and runs korvane_vm_endtoend in it against
# korvane_vmdevice on the raw side of ALSA's virtual port. Exits with the tests' status.
# Usage: run.sh [BUILD [GTEST-ARGS...]]   (BUILD: a configured and built build folder; default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
. "$here/../../scripts/packages.sh"
run_as_clone_owner
build=$(cd "${1:-$here/../../build}" && pwd -P)
shift || true
for program in tests/vm/korvane_vm_endtoend tests/vm/korvane_vmdevice; do
  [ -x "$build/$program" ] || { echo "vm: $build/$program is missing: build first" >&2; exit 1; }
done

t0=$(date +%s)
"$here/setup.sh" "$build/vm"
t1=$(date +%s)

# The guest starts the job with an empty environment: the arguments travel inside the job.
job=$(mktemp "$build/vm/job.XXXXXX")
trap 'rm -f "$job"' EXIT
{
  printf 'set -- '
  [ $# -eq 0 ] || printf '%q ' "$@"
  printf '\n'
  cat "$here/job.sh"
} > "$job"

cd "$build"
rc=0
# The whole build folder is shared: the guest sees the programs even when it lies under /tmp.
VMIDI_SHARE="$build" VMIDI_TIMEOUT=${VMIDI_TIMEOUT:-1500} "$here/vmrun.sh" "$build/vm" "$job" || rc=$?
t2=$(date +%s)
echo "vm: set-up $((t1 - t0)) s, guest run $((t2 - t1)) s, status $rc"
exit $rc

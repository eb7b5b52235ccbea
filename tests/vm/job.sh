# Runs inside the guest as root, in the build folder, with the host's root read-only and the
# rig folder (vm/) writable; "$@" holds the arguments given to run.sh.
export QT_QPA_PLATFORM=offscreen
echo "guest: kernel $(uname -r)"
amidi -l
report="$PWD/vm/device-report"
mkdir -p "$report"
KORVANE_VM_REPORT="$report" ./tests/vm/korvane_vm_endtoend "$@"

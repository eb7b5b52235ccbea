# Sourced by the scripts that set up, build and test: installs Debian packages with sudo (or as root),
# and waits while another apt or dpkg holds a lock, as on a fresh machine running its daily upgrade.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
packages_updated=0

# The clone these scripts belong to.
packages_clone=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)

# Root builds only in a clone that root owns: in anyone else's, what it built would belong to root
# and the owner's next run could not write there. That holds however root was reached (sudo, su,
# doas), so the clone's owner decides, not SUDO_USER. Stops before anything is written.
run_as_clone_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local uid who
  uid=$(stat -c %u "$packages_clone")
  [ "$uid" -ne 0 ] || return 0
  who=$(getent passwd "$uid" | cut -d: -f1) || true
  [ -n "$who" ] || who="uid $uid"
  echo "$packages_clone belongs to $who: run this as $who, not as root (it asks sudo for the packages it installs)." >&2
  exit 1
}

# apt-get as root. apt's DPkg::Lock::Timeout waits for dpkg's lock only; while the lock of the
# package lists or of the download folder is held, it fails at once, so it is tried again.
apt_get() {
  local err rc tries=0
  err=$(mktemp)
  while :; do
    rc=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 "$@" 2>"$err" || rc=$?
    if [ $rc -ne 0 ] && grep -q 'Could not get lock' "$err" && [ $tries -lt 120 ]; then
      [ $tries -gt 0 ] || echo "Waiting for another apt or dpkg to finish: $(grep -m1 'Could not get lock' "$err")" >&2
      tries=$((tries + 1))
      sleep 5
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $rc
  done
}

apt_update() {
  apt_get -qq update
  packages_updated=1
}

# Installs those of the named packages that are missing.
install_missing() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  apt_update
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

#!/usr/bin/env bash
# Root may build only in a clone that root owns. Runs each entry point as root in copies of the
# scripts owned by someone else (nobody, and a uid that passwd does not know), without and with
# SUDO_USER, and the set-up as root in root's copy and as nobody in nobody's. Needs root: only
# root can give a folder to another user.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root, to make a clone that another user owns"; exit 77; }
src=$(cd "$(dirname "$0")/../.." && pwd -P)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM  # bash leaves out the EXIT trap when a signal ends it
chmod 755 "$tmp"  # nobody runs the package tools below

# Package tools that report every package installed and log each call: whatever the machine has,
# nothing is installed or fetched, and a script that got as far as packages shows in the log.
mkdir "$tmp/bin"
for tool in dpkg-query apt-get apt-cache; do
  printf '#!/bin/sh\necho "%s $*" 2>/dev/null >> "%s/calls"\n' "$tool" "$tmp" > "$tmp/bin/$tool"
done
echo "echo 'install ok installed'" >> "$tmp/bin/dpkg-query"
echo "exit 1" | tee -a "$tmp/bin/apt-get" >> "$tmp/bin/apt-cache"
chmod 755 "$tmp/bin"/*
export PATH="$tmp/bin:$PATH"

# A fresh copy of what the entry points run, owned by UID, with a project that configures at
# once: a script that got past its check leaves its build folder behind.
make_clone() {
  local clone
  clone=$(mktemp -d "$tmp/clone.XXXXXX")
  mkdir "$clone/tests"
  cp -a "$src/scripts" "$clone/"
  cp -a "$src/tests/vm" "$clone/tests/"
  printf 'cmake_minimum_required(VERSION 3.16)\nproject(stub NONE)\n' > "$clone/CMakeLists.txt"
  chown -R "$1:$1" "$clone"
  echo "$clone"
}

# Runs CMD in CLONE as the user UID, with SUDO_USER as given ("-": unset); its output goes to
# $tmp/out and $tmp/err.
run_in() {
  local clone=$1 uid=$2 sudo_user=$3 rc=0
  shift 3
  local as=() how=(SUDO_USER="$sudo_user")
  [ "$uid" -eq 0 ] || as=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
  [ "$sudo_user" != - ] || how=(-u SUDO_USER)
  (cd "$clone" && "${as[@]}" env "${how[@]}" "$@") > "$tmp/out" 2> "$tmp/err" < /dev/null || rc=$?
  return $rc
}

# A uid no account has.
unknown=4000000
while getent passwd "$unknown" > /dev/null; do unknown=$((unknown + 1)); done
nobody=$(getent passwd 65534 | cut -d: -f1) || true
[ -n "$nobody" ] || nobody=uid_65534

fail=0
report() {  # CASE PROBLEM...
  local case=$1
  shift
  if [ $# -gt 0 ]; then
    fail=1
    echo "FAIL $case: $(IFS=';'; echo "$*")"
    sed 's/^/    /' "$tmp/out" "$tmp/err"
  else
    echo "ok   $case"
  fi
}

# Root stops at once in another user's clone, names that user, and leaves the clone as it was.
# owner uid | how the owner is named | SUDO_USER ("-": unset)
while read -r uid name sudo_user; do
  name=${name//_/ }
  for cmd in scripts/run.sh scripts/test.sh scripts/setup.sh "tests/vm/setup.sh build/vm" tests/vm/run.sh; do
    clone=$(make_clone "$uid")
    before=$(cd "$clone" && find . | sort)
    rm -f "$tmp/calls"
    rc=0
    # shellcheck disable=SC2086  # cmd is a command and its argument
    run_in "$clone" 0 "$sudo_user" $cmd || rc=$?
    problems=()
    [ $rc -ne 0 ] || problems+=("exited 0")
    [ "$(wc -l < "$tmp/err")" -eq 1 ] && [ ! -s "$tmp/out" ] || problems+=("did not print one line")
    grep -q "run this as $name," "$tmp/err" || problems+=("does not say to run it as $name")
    [ ! -e "$tmp/calls" ] || problems+=("went on to packages: $(head -1 "$tmp/calls")")
    [ "$(cd "$clone" && find . | sort)" = "$before" ] || problems+=("created files")
    [ -z "$(find "$clone" -user 0 -print -quit)" ] || problems+=("left files owned by root")
    report "root in a clone of $name, SUDO_USER=$sudo_user: $cmd" ${problems[@]+"${problems[@]}"}
  done
done <<EOF
65534 $nobody -
65534 $nobody nobody
$unknown uid_$unknown -
EOF

# In a clone of its own, root goes on however it was reached, and so does an ordinary user: the
# set-up runs to its end.
# user's uid | SUDO_USER ("-": unset)
while read -r uid sudo_user; do
  clone=$(make_clone "$uid")
  rc=0
  run_in "$clone" "$uid" "$sudo_user" scripts/setup.sh || rc=$?
  problems=()
  [ $rc -eq 0 ] || problems+=("exited $rc")
  report "uid $uid in its own clone, SUDO_USER=$sudo_user: scripts/setup.sh" ${problems[@]+"${problems[@]}"}
done <<EOF
0 -
0 nobody
65534 -
EOF
exit $fail

#!/usr/bin/env bash
# Sets up what is missing, builds a normal and a sanitizer configuration and runs every test on both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The benchmarks are named explicitly: whatever an earlier configuration left in the cache, they are built.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BENCH=ON
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

# Each benchmark runs briefly, so one that no longer starts or finishes fails here.
shopt -s nullglob
benches=("$root"/build/bench/bench_*)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmark was built" >&2; exit 1; }
for bench in "${benches[@]}"; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "Smoke run: ${bench#"$root"/}"
  "$bench" --benchmark_min_time=0.01
done

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" --timeout 900)

# End to end over a real kernel MIDI port, in a VM (tests/vm; README "End-to-end tests in a VM").
bash "$root/tests/vm/run.sh" "$root/build"

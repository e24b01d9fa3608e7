#!/usr/bin/env bash
# The benchmark: builds binlo and the floor program in Release, then measures
# binlo against the floor, mv, gio trash and trash-put in one run, and writes
# bench/results.md and bench/scaling.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(hyperfine gnuplot-nox libglib2.0-bin trash-cli time python3)
missing=$(for p in "${packages[@]}"; do dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"; done)
if [ -n "$missing" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBINLO_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
exec python3 bench/run.py "$PWD/build/bench" "$@"

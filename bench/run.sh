#!/usr/bin/env bash
# The benchmark: builds binlo and the floor program in Release, then measures
# binlo against the floor, mv, gio trash and trash-put in one run, and writes
# bench/results.md, bench/scaling.svg and the README's figures.
# Usage: bench/run.sh [--quick] [--binlo PROGRAM]
# As root, each filesystem is made fresh on a loop device (tmpfs in memory),
# in a private mount namespace that takes every mount with it. --binlo times
# another build of binlo (of another branch, say) against the same floor.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(hyperfine gnuplot-nox libglib2.0-bin trash-cli time python3 e2fsprogs xfsprogs btrfs-progs util-linux)
# shellcheck source=../cmake/packages.sh
source cmake/packages.sh
# Elsewhere than as root, a tool that is missing is left out of the figures.
install_packages "${packages[@]}" || true
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBINLO_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null

binlo=$PWD/build/bench/binlo
options=()
while [ $# -gt 0 ]; do
    case $1 in
        --binlo) binlo=$(realpath "$2"); shift 2 ;;
        *) options+=("$1"); shift ;;
    esac
done
if [ "$(id -u)" -eq 0 ]; then
    exec unshare -m --propagation private python3 -B bench/run.py "$PWD/build/bench" "$binlo" "${options[@]}"
fi
exec python3 -B bench/run.py "$PWD/build/bench" "$binlo" "${options[@]}"

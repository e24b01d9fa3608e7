#!/usr/bin/env bash
# The benchmark: builds binlo and the floor program in Release, then measures
# binlo against the floor, mv, gio trash and trash-put in one run, and writes
# bench/results.md and bench/scaling.svg. Usage: bench/run.sh [--ext4] [--quick]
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

# --ext4 (as root): the inputs go on a fresh loop-mounted ext4 with a
# journal, as most Linux desktops have, whatever holds /tmp here. The mount
# lives in a private mount namespace and goes with it.
if [ "${1:-}" = --ext4 ]; then
    shift
    scratch=$(mktemp -d /tmp/binlo-bench-ext4-XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
    truncate -s 8G "$scratch/ext4.img"
    mkfs.ext4 -q -F -N 600000 "$scratch/ext4.img"
    mkdir "$scratch/mnt"
    # shellcheck disable=SC2016  # the inner sh expands them
    unshare -m --propagation private sh -c 'mount -t ext4 -o loop "$0/ext4.img" "$0/mnt" &&
        TMPDIR="$0/mnt" python3 bench/run.py "$@"' "$scratch" "$PWD/build/bench" "$@"
    exit
fi
exec python3 bench/run.py "$PWD/build/bench" "$@"

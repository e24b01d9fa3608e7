#!/usr/bin/env bash
# Unrestorable items after a power cut in the middle of a run, for binlo,
# gio trash and trash-put, each on the same number of fresh items on its own
# loop-mounted filesystem (tests/e2e/power_cut.py does the cut and the count).
# Run as root. Prints one line per tool: its name, a tab, the count.
# Usage: bench/power_cut.sh BINLO [ITEMS [ext4|xfs|btrfs]]
set -euo pipefail
binlo=$1
items=${2:-24000}
kind=${3:-ext4}
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "bench/power_cut.sh: run as root (it mounts filesystem images)" >&2; exit 1; }
scratch=$(mktemp -d /tmp/binlo-bench-power-cut-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for tool in binlo "gio trash" trash-put; do
    # shellcheck disable=SC2086
    command=$([ "$tool" = binlo ] && echo "$binlo" || echo $tool)
    # A tool that loses items makes the count fail; the count is the result.
    # shellcheck disable=SC2086  # "gio trash" is a command and its first argument
    line=$(unshare -m --propagation private python3 -B "$here/../tests/e2e/power_cut.py" "$scratch" "$kind" "$items" during \
        $command) || true
    echo "$line" >&2
    printf '%s\t%s\n' "$tool" "$(sed -n 's/.*: \([0-9]*\) lost,.*/\1/p' <<<"$line" | head -1)"
    rm -rf "${scratch:?}"/*
done

#!/usr/bin/env bash
# Cuts the power under binlo, and requires every item to be in place or
# restorable afterwards, with no trash entry lacking a complete info file.
# Usage: power_cut.sh BINLO [no-journal]
#   by default, power cuts in the middle of a long run and a few seconds
#   after one on ext4 (with its journal) and XFS, and a point-in-time copy
#   of a btrfs in the middle of a run (power_cut.py);
#   with no-journal, the crash states a run can leave on an ext4 without a
#   journal (crash_states.py).
# Needs root, the filesystems' tools and loop devices; a case that cannot
# run here is skipped with the reason, and a failure outweighs any skip.
# Everything is mounted in a private mount namespace, so no other mount is
# ever touched.
set -u
binlo=$1
cases=("ext4 during 24000" "ext4 after 8000" "xfs during 24000" "xfs after 8000" "btrfs during 24000")
[ "${2:-}" = no-journal ] && cases=("ext4-no-journal states 2000")
here=$(cd "$(dirname "$0")" && pwd)

# A skip is told apart from a pass: ctest counts status 77 as skipped.
skip() {
    echo "SKIPPED: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root to make and mount filesystem images"
command -v unshare >/dev/null || skip "needs unshare (util-linux)"
[ -e /dev/loop-control ] || skip "needs loop devices (/dev/loop-control)"
unshare -m true 2>/dev/null || skip "cannot make a private mount namespace here"

# What a case cannot run without, as tool:filesystem pairs: btrfs's image
# lives on a reflink XFS.
needs() {  # kind
    case $1 in
        ext4) echo mkfs.ext4:ext4 ;;
        ext4-no-journal) echo mkfs.ext4:ext4 e2fsck:ext4 ;;
        xfs) echo mkfs.xfs:xfs ;;
        btrfs) echo mkfs.btrfs:btrfs btrfs:btrfs mkfs.xfs:xfs ;;
    esac
}

missing() {  # kind: prints what is missing, if anything
    local need tool filesystem
    for need in $(needs "$1"); do
        tool=${need%:*} filesystem=${need#*:}
        command -v "$tool" >/dev/null || echo "$tool"
        grep -qw "$filesystem" /proc/filesystems || modprobe "$filesystem" 2>/dev/null ||
            echo "$filesystem in the kernel"
    done | sort -u | tr '\n' ' '
}

scratch=$(mktemp -d /tmp/binlo-power-cut-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=()
skipped=()
for case in "${cases[@]}"; do
    read -r kind moment items <<<"$case"
    lacking=$(missing "$kind")
    if [ -n "$lacking" ]; then
        skipped+=("$kind: needs ${lacking% }")
        continue
    fi
    if [ "$moment" = states ]; then
        unshare -m --propagation private python3 -B "$here/crash_states.py" "$scratch" "$items" 24 "$binlo"
    else
        unshare -m --propagation private python3 -B "$here/power_cut.py" "$scratch" "$kind" "$items" "$moment" "$binlo"
    fi
    case $? in
        0) ;;
        77) skipped+=("$kind: cannot be loop-mounted here") ;;  # the reason is printed above
        *) failed+=("$kind $moment") ;;
    esac
    rm -rf "${scratch:?}"/*
done
if [ "${#failed[@]}" -gt 0 ]; then
    [ "${#skipped[@]}" -eq 0 ] || printf 'not run: %s\n' "${skipped[@]}"
    printf 'FAIL: %s\n' "${failed[@]}"
    exit 1
fi
[ "${#skipped[@]}" -eq 0 ] || skip "$(printf '%s; ' "${skipped[@]}")"

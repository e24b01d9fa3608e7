#!/usr/bin/env bash
# Cuts the power in the middle of a long run and a few seconds after one,
# on a loop-mounted ext4, and requires every item to be in place or
# restorable afterwards. Needs root, mkfs.ext4 and loop devices; skips
# with the reason otherwise. Everything is mounted in a private mount
# namespace, so no other mount is ever touched.
set -u
binlo=$1
here=$(cd "$(dirname "$0")" && pwd)

# A skip is told apart from a pass: ctest counts status 77 as skipped.
skip() {
    echo "SKIPPED: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root to make and mount an ext4 image"
command -v mkfs.ext4 >/dev/null || skip "needs mkfs.ext4 (e2fsprogs)"
command -v unshare >/dev/null || skip "needs unshare (util-linux)"
[ -e /dev/loop-control ] || skip "needs loop devices (/dev/loop-control)"
grep -qw ext4 /proc/filesystems || modprobe ext4 2>/dev/null || skip "needs ext4 in the kernel"
unshare -m true 2>/dev/null || skip "cannot make a private mount namespace here"

scratch=$(mktemp -d /tmp/binlo-power-cut-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
for cut in "during 24000" "after 8000"; do
    read -r moment items <<<"$cut"
    unshare -m --propagation private python3 "$here/power_cut.py" "$scratch" "$items" "$moment" "$binlo"
    case $? in
        0) ;;
        77) exit 77 ;;  # no loop mount here; the reason is printed
        *) status=1 ;;
    esac
    rm -rf "${scratch:?}"/*
done
exit "$status"

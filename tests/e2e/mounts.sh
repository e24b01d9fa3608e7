#!/usr/bin/env bash
# Mounts that hide things from binlo: no /proc at all, as in containers and
# chroots, and a current folder whose mount a later mount covers. Needs root,
# for the mounts, which stay in a private mount namespace.
set -u
binlo=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() {
    echo "SKIPPED: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root to mount"
if [ -z "${BINLO_PRIVATE_MOUNTS:-}" ]; then
    unshare -m true 2>/dev/null || skip "cannot make a private mount namespace here"
    exec env BINLO_PRIVATE_MOUNTS=1 unshare -m --propagation private "$0" "$@"
fi
# shellcheck source=lib.sh
. "$here/lib.sh"
enter_sandbox binlo-mounts
trash=$HOME/.local/share/Trash
mkdir "$root/disk"
mount -t tmpfs -o size=1m tmpfs "$root/disk"

# Without /proc there is no mount table and no descriptor's path to read:
# the trash of each filesystem is still found, and each origin is true.
mkdir "$root/disk/sub"
echo a > a.txt
echo b > "$root/disk/sub/b.txt"
echo c > "$root/disk/sub/c.log"
mount -t tmpfs -o size=1m tmpfs /proc
check "the lines without /proc" "$banner
a.txt ... Deleted(Moved)
../disk/sub/b.txt ... Deleted(Moved)
../disk/sub/*.log ... Deleted(Moved)" "$("$binlo" a.txt ../disk/sub/b.txt '../disk/sub/*.log')"
umount /proc
check "the home trash's origin" "Path=$work/a.txt" "$(grep ^Path= "$trash/info/a.txt.trashinfo")"
check "the disk's trash's origins" "Path=sub/b.txt
Path=sub/c.log" "$(cat "$root/disk/.Trash-0/info/"*.trashinfo | grep ^Path=)"
check "nothing is left" "" "$(ls -A "$root/disk/sub")"

# The current folder's mount is covered by a later one. The named file has
# no trash that can be reached, so it stays; the covering mount's file of
# that path is not taken for it.
mkdir "$root/disk/proj"
echo named > "$root/disk/proj/notes.txt"
cd "$root/disk/proj" || exit 1
mount -t tmpfs -o size=1m tmpfs "$root/disk"
mkdir "$root/disk/proj"
echo covering > "$root/disk/proj/notes.txt"
check "the line from a covered mount" "$banner
notes.txt ... OP-Faild(18) Invalid cross-device link" "$("$binlo" notes.txt)"
check "the named file stays" "named" "$(cat notes.txt)"
check "the covering mount's file stays" "covering" "$(cat "$root/disk/proj/notes.txt")"
check "no trash is made on either" "notes.txt
proj" "$(ls -A; ls -A "$root/disk")"
cd "$work" || exit 1
umount "$root/disk" "$root/disk"
report mounts

#!/usr/bin/env bash
# One look at each item. A neighbour who owns a folder the user trashes from
# swaps it for a link into the user's private folder, or onto another
# filesystem, after binlo has looked at the item and before it moves it.
# binlo must move what it looked at, record where that really was, and go
# on with the names after it. As root, binlo runs as uid 65534 and root is
# the neighbour; otherwise one account plays both.
set -u
binlo=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ] && [ -z "${BINLO_PRIVATE_MOUNTS:-}" ] && unshare -m true 2>/dev/null; then
    exec env BINLO_PRIVATE_MOUNTS=1 unshare -m --propagation private "$0" "$@"
fi
# shellcheck source=lib.sh
. "$here/lib.sh"
enter_sandbox binlo-look
if ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace here (ptrace is not permitted)"
    exit 77
fi
two_accounts=${BINLO_PRIVATE_MOUNTS:+yes}
user=$(id -u)
if [ -n "$two_accounts" ]; then
    user=65534
    chmod 755 "$root" "$root/work"
    chown "$user:$user" "$HOME"
fi
trash=$HOME/.local/share/Trash

# Files the user owns.
own() {  # content, path
    mkdir -p "$(dirname "$2")"
    printf '%s\n' "$1" > "$2"
    [ -z "$two_accounts" ] || chown -R "$user:$user" "$(dirname "$2")"
}

# A folder the neighbour owns, that the user may put files in.
neighbours_folder() {  # path
    mkdir -p "$1"
    chmod 1777 "$(dirname "$1")" "$1"
}

# binlo as the user, one system call held up as `inject` says.
traced() {  # inject, arguments...
    local inject=$1
    shift
    local as_user=()
    [ -z "$two_accounts" ] || as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
    strace -qq -o /dev/null -e trace="${inject%%:*}" -e inject="$inject" "${as_user[@]}" "$binlo" "$@"
}

wait_for() {  # test arguments...
    for _ in $(seq 1000); do test "$@" && return; sleep 0.01; done
}

info_path() {  # trashed name
    sed -n 's/^Path=//p' "$trash/info/$1.trashinfo" 2>/dev/null
}

# The wildcard's matches come from the folder looked at, though the folder
# is swapped after the first of them has moved.
neighbours_folder shared/work
own "a" shared/work/a.txt
own "mine" shared/work/thesis.tex
own "secret" "$HOME/Private/thesis.tex"
traced renameat2:delay_exit=2000000:when=1 'shared/work/*' > "$root/transcript" &
wait_for -e "$trash/files/a.txt"
mv shared/work shared/old && ln -s "$HOME/Private" shared/work
wait
check "the wildcard's line" "$banner
shared/work/* ... Deleted(Moved)" "$(cat "$root/transcript")"
check "the private file is untouched" "secret" "$(cat "$HOME/Private/thesis.tex" 2>/dev/null)"
check "the match looked at is in the trash" "mine" "$(cat "$trash/files/thesis.tex" 2>/dev/null)"
check "its origin is where it really was" "$work/shared/old/thesis.tex" "$(info_path thesis.tex)"
check "nothing is left in the folder looked at" "" "$(ls shared/old)"

# A plain name: the swap falls after the full path is written, between the
# look and the existence test. The item looked at goes, with its true
# origin, and the name after it is still handled; what the link leads to
# stays.
swap_after_look() {  # what, folder under shared/, where the link leads, name
    local what=$1 folder=shared/$2 target=$3 name=$4
    rm -rf "$folder" "$folder.old" "$trash/files/$name" "$trash/info/$name.trashinfo"
    neighbours_folder "$folder"
    own "mine" "$folder/$name"
    own "later $what" later.txt
    traced write:delay_exit=2000000:when=4 /V "$folder/$name" later.txt > "$root/transcript" &
    for _ in $(seq 1000); do grep -q "$name ... /" "$root/transcript" && break; sleep 0.01; done
    mv "$folder" "$folder.old" && ln -s "$target" "$folder"
    wait
    check "the lines, $what" "$banner
Full-path ON
$folder/$name ... $work/$folder/$name ... Deleted(Moved)
later.txt ... $work/later.txt ... Deleted(Moved)" "$(cat "$root/transcript")"
    check "the link's target is untouched, $what" "theirs" "$(cat "$target/$name" 2>/dev/null)"
    check "the item looked at is in the trash, $what" "mine" "$(cat "$trash/files/$name" 2>/dev/null)"
    check "its origin is where it really was, $what" "$work/$folder.old/$name" "$(info_path "$name")"
}

own "theirs" "$HOME/Private/t.txt"
swap_after_look "by a link to a private folder" work2 "$HOME/Private" t.txt

# The link leads onto another filesystem, whose mount point is shorter or
# longer than the item's path.
if [ -z "$two_accounts" ]; then
    skipped "a link onto another filesystem needs root, for the mount"
else
    for mount_point in "$root/m" "$root/a-mount-point-whose-path-is-longer-than-the-path-of-the-item"; do
        mkdir -p "$mount_point"
        mount -t tmpfs -o size=1m,mode=1777 tmpfs "$mount_point"
        own "theirs" "$mount_point/far/f.txt"
        swap_after_look "by a link to $mount_point" work3 "$mount_point/far" f.txt
        check "no trash was made on $mount_point" "far" "$(ls -A "$mount_point")"
        umount "$mount_point"
    done
fi

# The current folder and its ancestors are never moved, the root among them.
check "the root as . and as tmp/.." "$banner
. ... OP-Faild(16) Device or resource busy
tmp/.. ... OP-Faild(16) Device or resource busy" "$(cd / && "$binlo" . tmp/..)"
report one_look

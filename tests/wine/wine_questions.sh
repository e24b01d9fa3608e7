#!/usr/bin/env bash
# Where Wine's shell cannot recycle an item, it asks whether to erase it
# instead. Every run here has a user at the screen who answers Yes to every
# box; still the item must stay, the run must end by itself, and the line
# must say that the item was not moved. Usage:
#   wine_questions.sh binlo.exe folder-of-test-programs
set -u
exe=$1
tools=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/lib.sh
. "$here/../e2e/lib.sh"
enter_sandbox binlo-wine-questions
# shellcheck source=wine_lib.sh
. "$here/wine_lib.sh"
export LC_ALL=C.UTF-8
stop_wine
start_display
not_moved="OP-Faild(50) Request not supported.$cr$cr"

# The control: without our guard, the user's Yes erases the item for good
# where there is no ~/.local/share for Wine's trash.
start_clicker
echo gone > erased.txt
timeout 60 "$here/run-in-wine.sh" "$tools/shell_delete.exe" erased.txt >/dev/null
check "control: the bare shell erased the item" "" "$(ls erased.txt "$HOME/.local/share/Trash/files" 2>/dev/null)"
check "control: the user answered Yes" "yes" "$(grep -q 'clicked Yes' "$root/clicks" && echo yes)"

echo keep > f.txt
mkdir folder && echo keep > folder/g
check "no ~/.local/share" "$banner
f.txt ... $not_moved
folder ... $not_moved
#255" "$(run f.txt folder)"
check "the file and the folder stay" "keep keep" "$(cat f.txt folder/g | tr '\n' ' ' | sed 's/ $//')"

mkdir -p "$HOME/.local/share" here && echo keep > here/inside
check "the current folder" "$banner
. ... $not_moved
#255" "$(cd here && run .)"
check "the current folder stays" "keep" "$(cat here/inside)"

# The window on top belongs to another program, which has hung. The shell's
# question must not wait on it: the run ends by itself, as before.
: >"$root/hung"
"$here/run-in-wine.sh" "$tools/hung_window.exe" >"$root/hung" 2>&1 &
for _ in $(seq 600); do grep -q hung "$root/hung" && break; sleep 0.1; done
check "the current folder under a hung window on top" "$banner
. ... $not_moved
#255" "$(cd here && run .)"
check "the current folder stays under it" "keep" "$(cat here/inside)"

# Wine, unlike Windows, does not refuse to move a folder in use: ".." is
# moved, as the README says.
mkdir -p parent/sub
check "the parent folder under Wine" "$banner
.. ... Deleted(Moved)$cr
#0" "$(cd parent/sub && run ..)"
check_true "the parent folder is in the trash" test -d "$HOME/.local/share/Trash/files/parent/sub"

# Nothing waits on a fifo either: the run ends, and the fifo stays.
mkfifo fifo
check "a fifo ends its run" "#255" "$(run fifo | tail -n 1)"
check_true "the fifo stays" test -p fifo
stop_wine

if [ "$(id -u)" -ne 0 ]; then
    skipped "another filesystem and a read-only folder (need root for a mount namespace and another user)"
    report wine_questions
    exit
fi

# Runs shell code in a private mount namespace, with a user answering Yes;
# the Wine server opens files for its programs, so it runs in there too.
in_namespace() {  # shell code
    unshare -m --propagation private bash -c "$(declare -f run start_clicker stop_wine wait_for_clicker)
        $1 || exit
        start_clicker
        $2
        stop_wine"
}
export exe tools here root

# A folder on a filesystem of its own.
mkdir other
# shellcheck disable=SC2016  # both run inside the namespace, which expands them
in_namespace 'mount -t tmpfs tmpfs other && mkdir other/folder && echo keep > other/folder/g' \
    '(cd other && run folder) >"$root/other.transcript"; cat other/folder/g >"$root/other.left"'
check "a folder on another filesystem" "$banner
folder ... $not_moved
#255" "$(cat "$root/other.transcript")"
check "the folder on the other filesystem stays" "keep" "$(cat "$root/other.left")"

# A match of a wildcard that cannot be moved does not keep the others: the
# shell stops a request at the first item it cannot move, and Wine's shell
# was seen to take the matches in name order, so a single request for "m*"
# left m2 and m3 behind m1, the folder on a filesystem of its own.
mkdir -p matches/m1 matches/m2 matches/m3
# shellcheck disable=SC2016  # both run inside the namespace, which expands them
in_namespace 'mount -t tmpfs tmpfs matches/m1' '(cd matches && run "m*") >"$root/matches.transcript"'
check "a wildcard with a match on another filesystem" "$banner
m* ... $not_moved
#255" "$(cat "$root/matches.transcript")"
check "only the match that cannot be moved stays" "m1" "$(ls matches)"
check "the other matches are in the trash" "m2 m3" "$(cd "$HOME/.local/share/Trash/files" && echo m*)"

# A file too big for the filesystem of the trash, into which it is copied.
head -c 3000000 /dev/urandom > big
sum=$(md5sum < big)
# shellcheck disable=SC2016  # both run inside the namespace, which expands them
in_namespace 'mount -t tmpfs -o size=1m tmpfs "$HOME/.local/share"' 'run big >"$root/big.transcript"'
check "a file too big for the trash" "$banner
big ... $not_moved
#255" "$(cat "$root/big.transcript")"
check "the big file stays whole" "$sum" "$(md5sum < big)"

# A file in a folder that a normal user cannot write to; that user needs a
# prefix of its own.
nobody=$root/nobody
mkdir -p "$nobody/home/.local/share" "$nobody/prefix" "$root/readonly"
chown -R 65534:65534 "$nobody"
chmod 755 "$root" "$root/work"
echo keep > "$root/readonly/f.txt"
as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME="$nobody/home" BINLO_WINEPREFIX="$nobody/prefix" "$@"
}
start_clicker as_nobody
check "a file in a read-only folder, as a normal user" "$banner
f.txt ... $not_moved
#255" "$(cd "$root/readonly" && as_nobody timeout 60 "$here/run-in-wine.sh" "$exe" f.txt | tr '\0' '\1'
    printf '#%s' "${PIPESTATUS[0]}")"
check "the file in the read-only folder stays" "keep" "$(cat "$root/readonly/f.txt")"
as_nobody env WINEPREFIX="$nobody/prefix" wineserver -k
wait_for_clicker

report wine_questions

#!/usr/bin/env bash
# Two first runs at once on a home without a trash. The first makes the
# trash, cannot move its item, and takes away what it made; the second found
# that trash meanwhile and is about to use it. The second's item must still
# go to the trash. strace holds each run at the moment that makes it so.
set -u
binlo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-first-runs
if ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace here (ptrace is not permitted)"
    exit 77
fi
trash=$HOME/.local/share/Trash

wait_for() {  # test arguments...
    for _ in $(seq 1000); do test "$@" && return; sleep 0.01; done
}

# Where the second run is held: before it names its info file, or before it
# moves its item.
for held in linkat renameat2; do
    rm -rf "$HOME/.local"
    echo stays > stays.txt
    echo "goes by $held" > "goes-$held.txt"
    # The first run's move is refused, after a pause in which the second
    # run opens the trash the first has made.
    strace -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:error=EACCES:delay_enter=2000000 \
        "$binlo" stays.txt > "$root/first" &
    first=$!
    wait_for -e "$trash/info/stays.txt.trashinfo"
    strace -qq -o /dev/null -e trace="$held" -e inject="$held:delay_enter=4000000:when=1" \
        "$binlo" "goes-$held.txt" > "$root/second" &
    wait $first
    wait
    check "the first run's line, $held held" "$banner
stays.txt ... OP-Faild(13) Permission denied" "$(cat "$root/first")"
    check "the second run's line, $held held" "$banner
goes-$held.txt ... Deleted(Moved)" "$(cat "$root/second")"
    check "the refused item stays, $held held" "stays" "$(cat stays.txt)"
    check "the other is in the trash, $held held" "goes by $held" "$(cat "$trash/files/goes-$held.txt" 2>/dev/null)"
    check "and only it, $held held" "files/goes-$held.txt info/goes-$held.txt.trashinfo" \
        "$(cd "$trash" 2>/dev/null && echo files/* info/*)"
done
report first_runs

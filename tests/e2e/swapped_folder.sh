#!/usr/bin/env bash
# A neighbour who may write to a folder above the item swaps the item's
# folder for a link to another folder while binlo works on the item. binlo
# must move the item it looked at, or nothing: never what the link leads to.
set -u
binlo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-swap
if ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace here (ptrace is not permitted)"
    exit 77
fi

mkdir -p shared/proj victim
echo mine > shared/proj/x
echo precious > victim/x
# The info file's link is held up, so that the swap falls between the look
# at the item and its move; the trash's info/ appears only after that look.
strace -qq -o /dev/null -e trace=linkat -e inject=linkat:delay_enter=2000000 \
    "$binlo" shared/proj/x > "$root/transcript" &
for _ in $(seq 200); do [ -d "$HOME/.local/share/Trash/info" ] && break; sleep 0.01; done
mv shared/proj shared/old && ln -s "$work/victim" shared/proj
wait

check "the line" "$banner
shared/proj/x ... Deleted(Moved)" "$(cat "$root/transcript")"
check "the folder the link leads to is untouched" "precious" "$(cat victim/x 2>/dev/null)"
check "the item looked at is the one in the trash" "mine" "$(cat "$HOME/.local/share/Trash/files/x" 2>/dev/null)"
check "nothing is left where it was" "" "$(ls shared/old)"
report swapped_folder

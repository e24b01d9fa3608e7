#!/usr/bin/env bash
# Every kind of name a user can give: binlo trashes each as one item, and
# trash-cli lists it under its exact original path and restores it byte for byte.
set -u
binlo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-names

long=$(printf 'L%.0s' $(seq 255))
names=(
    $'new\nline' '100%' 'with space' 'back\slash' '-leading' "$long" 'lit*ral' 'what?' 'tab	in'
)
# trash-cli decodes Path as UTF-8 with replacement characters, so a name
# that is not UTF-8 is checked by decoding its info file independently.
odd=$'\xff\xfe not utf-8'
for name in "${names[@]}"; do
    printf 'content of %s' "$name" > "$name"
    check "trash $(printf %q "$name")" "$name ... Deleted(Moved)" "$("$binlo" "$name" | tail -n +2)"
done

printf 'odd' > "$odd"
check "trash a name that is not UTF-8" "$odd ... Deleted(Moved)" "$("$binlo" "$odd" | tail -n +2)"
decoded=$(python3 -c '
import sys, urllib.parse
for line in open(sys.argv[1], "rb"):
    if line.startswith(b"Path="):
        sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(line[5:].rstrip(b"\n")))
' "$HOME/.local/share/Trash/info/$odd.trashinfo")
check "a name that is not UTF-8 keeps its bytes" "$work/$odd" "$decoded"

# The 255-byte name is kept whole in the info file though its files/ entry is shortened.
# shellcheck disable=SC2012  # only the lengths of the bare names are read
check "shortened entry" "245" "$(ls "$HOME/.local/share/Trash/files" | awk '{ print length($0) }' | sort -n | tail -1)"

# A long Latin-1 name is cut at the byte, and a long name keeps its extension.
latin1=$(printf '\xa3%.0s' $(seq 250))
longtxt=$(printf 'a%.0s' $(seq 250)).txt
for name in "$latin1" "$longtxt"; do
    echo kept > "$name"
    check "trash a 250-byte name" "$name ... Deleted(Moved)" "$("$binlo" "$name" | tail -n +2)"
done
check "Latin-1 entry cut at the byte" "yes" \
    "$([ -f "$HOME/.local/share/Trash/files/$(printf '\xa3%.0s' $(seq 245))" ] && echo yes)"
check "the extension stays" "$(printf 'a%.0s' $(seq 241)).txt" "$(cd "$HOME/.local/share/Trash/files" && ls -d a*.txt)"

# True when trash-list's output has a line for the original path.
lists() {  # listing, path
    [[ "$1" == *" $2"* ]]
}

listing=$(trash-list)
for name in "${names[@]}"; do
    check_true "trash-list lists $(printf %q "$name")" lists "$listing" "$work/$name"
    echo 0 | trash-restore "$work/$name" >/dev/null 2>&1
    check "restore $(printf %q "$name")" "content of $name" "$(cat -- "$name" 2>/dev/null)"
done

mkdir folder
echo x > folder/inside
ln -s folder dirlink
ln -s nowhere dangling
echo f > file
mkfifo fifo
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("socket")'
check "links, folders, special files" "dirlink/ ... Deleted(Moved)
dangling ... Deleted(Moved)
folder/ ... Deleted(Moved)
file/ ... Not Exist
fifo ... Deleted(Moved)
socket ... Deleted(Moved)" "$("$binlo" dirlink/ dangling folder/ file/ fifo socket | tail -n +2)"
# shellcheck disable=SC2012  # two plain names
check "the link went, not its target" "folder/inside" "$(cd "$HOME/.local/share/Trash/files" && ls -d dirlink folder/inside | tail -1)"
check_true "dirlink is a link in the trash" [ -L "$HOME/.local/share/Trash/files/dirlink" ]

check "a trash is never trashed" "Trash ... OP-Faild(22) Invalid argument
Trash/files ... OP-Faild(22) Invalid argument" "$(cd "$HOME/.local/share" && "$binlo" Trash Trash/files | tail -n +2)"

# A wildcard over the trash's own folder: the trash is refused, and the
# other matches are moved all the same.
echo a > "$HOME/.local/share/Alpha"
echo z > "$HOME/.local/share/zulu"
check "a wildcard goes on past a match that cannot be moved" "* ... OP-Faild(22) Invalid argument" \
    "$(cd "$HOME/.local/share" && "$binlo" '*' | tail -n +2)"
check "only the trash stayed" "Trash" "$(ls "$HOME/.local/share")"
check "the other matches were moved" "a z" "$(cat "$HOME/.local/share/Trash/files/Alpha" "$HOME/.local/share/Trash/files/zulu" | tr '\n' ' ' | xargs)"

report names

#!/usr/bin/env bash
# Under a file-size limit of zero no info file can be written: each item must
# fail as an ordinary error, stay where it was, and leave no info file, and
# the walk must go on to the next name instead of the process being killed.
set -u
binlo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-fsize

printf 'first' > a
printf 'second' > b
mkdir -p "$HOME/.local/share/Trash"
check "both items fail as too large" "$banner
a ... OP-Faild(27) File too large
b ... OP-Faild(27) File too large
#255" "$( (ulimit -f 0; "$binlo" a b; printf '#%s' "$?") | cat)"
check "both items in place" "first second" "$(cat a) $(cat b)"
check "no info file left" "" "$(find "$HOME/.local/share/Trash" -name '*.trashinfo')"
check "nothing in files/" "" "$(find "$HOME/.local/share/Trash/files" -mindepth 1 2>/dev/null)"
report file_size_limit

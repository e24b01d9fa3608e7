#!/usr/bin/env bash
# Sources the bash completion and calls it as bash would on <Tab>, for file
# names, options, and absolute paths that must come back relative.
set -u
completion=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-completion
# shellcheck source=../../share/bash-completion/completions/binlo
. "$completion"

# The candidates for one word, one a line, sorted.
complete_word() {  # word
    COMP_WORDS=(binlo /V "$1")
    COMP_CWORD=2
    COMPREPLY=()
    _binlo
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

mkdir -p deep/er "$HOME/docs"
touch notes.txt 'nice file' "$HOME/docs/a.txt"
ln -s "$work/deep/er" "$root/link"
cd deep/er || exit 1

table=(
    # title | word | candidates, one a line
    "file names|../../no|../../notes.txt"
    "a name with a blank|../../ni|../../nice file"
    "both options after a lone slash|/|/S
/V"
    "an absolute path comes back relative|$work/no|../../notes.txt"
    "an absolute folder comes back relative|$work/deep|.."
    "the current folder itself|$work/deep/er|."
    "a path from home comes back relative|~/do|../../../home/docs"
    "home itself|~|../../../home"
)
for row in "${table[@]}"; do
    IFS='|' read -r -d '' title word expected <<<"$row"
    check "$title" "${expected%$'\n'}" "$(complete_word "$word")"
done

# Whatever else a slash and one letter match on this machine, the option is
# offered as typed and every path among the rest is relative.
candidates=$(complete_word /s)
check "/s offers /S" "/S" "$(grep -x /S <<<"$candidates")"
check "/s offers no absolute path" "" "$(grep -v -x /S <<<"$candidates" | grep '^/')"
check "/v offers /V" "/V" "$(complete_word /v | grep -x /V)"

# ".." is taken from where the process really is, not from a $PWD that
# came through a symbolic link.
cd "$root/link" || exit 1
check "the way up is counted from the real folder" "../../notes.txt" "$(complete_word "$work/no")"
check "every candidate names the file" "yes" "$(test -e "$(complete_word "$work/no")" && echo yes)"

report completion

#!/usr/bin/env bash
# Absolute paths, which binlo reads as options: the two surprises the README
# and the man page warn of, and the README's recipe that turns an absolute
# path into a relative one, run as written. The recipe must trash a link as
# the link and leave its target alone, also from a folder reached through a
# link.
set -u
program=$1
readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-absolute

binlo() {
    "$program" "$@"
}

# The transcript of one run, and its exit status after a final "#".
run() {
    transcript binlo "$@"
}

# No name after an option is ever looked up, so neither path needs to exist.
check "/var/... is the option /V: nothing is trashed, and the status is 0" "$banner
Full-path ON
#0" "$(run /var/tmp/x)"
echo 'kept' > k
check "/srv/... is the option /S: the name after it is only tested" "$banner
Skip Go-Binlo Action ON
k ... Skipped
#0" "$(run /srv/old k)"
check "the name after /srv/... stays" "kept" "$(cat k)"

# The README's recipe, word for word; $p is the absolute path.
# shellcheck disable=SC2016  # expanded by eval, as the user's shell would.
recipe='binlo "$(realpath -s -m --relative-to="$(pwd -P)" "$p")"'
check_true "the README gives the recipe" grep -qF -- "$recipe" "$readme"

mkdir -p targets links deep/er
echo 'target' > targets/file.txt
mkdir targets/folder
echo 'inside' > targets/folder/inside.txt
ln -s ../targets/file.txt links/to-file
ln -s "$work/targets/folder" links/to-folder
ln -s "$work/deep/er" "$root/here"
trash=$HOME/.local/share/Trash

table=(
    # title | folder to run in | link, by its absolute path | the name binlo gets | a file of the link's target
    "a link to a file|$work/deep/er|$work/links/to-file|../../links/to-file|$work/targets/file.txt"
    "a link to a folder, from a folder reached through a link|$root/here|$work/links/to-folder|../../links/to-folder|$work/targets/folder/inside.txt"
)
for row in "${table[@]}"; do
    IFS='|' read -r title folder p relative target <<<"$row"
    name=${p##*/}
    check "$title: the link is trashed" "$banner
$relative ... Deleted(Moved)
#0" "$(cd "$folder" && output=$(eval "$recipe"; printf '#%s' "$?") && printf '%s' "$output")"
    check "$title: the link is gone from its place" "no" "$([ -L "$p" ] || [ -e "$p" ] || echo no)"
    check "$title: the trash holds the link" "yes" "$([ -L "$trash/files/$name" ] && echo yes)"
    check "$title: its target stays" "yes" "$([ -f "$target" ] && echo yes)"
done

report absolute_paths

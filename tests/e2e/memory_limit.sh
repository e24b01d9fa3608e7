#!/usr/bin/env bash
# Under a memory limit, a wildcard whose matches cannot be held is one more
# failed name: "OP-Faild(12)" on its line, nothing moved, nothing on
# standard error, and the walk goes on.
set -u
binlo=$(realpath "$1")
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-memory

# The least address space, in KiB, in which binlo trashes one match.
least_limit() {
    local kib output
    for ((kib = 2048; kib <= 65536; kib += 256)); do
        echo probe > probe1
        output=$( (ulimit -v "$kib" && "$binlo" 'probe*') 2>/dev/null )
        if [[ "$output" == *'Deleted(Moved)'* ]]; then
            echo "$kib"
            return 0
        fi
    done
    return 1
}

if ! least=$(least_limit); then
    echo "SKIPPED: binlo does not start under a memory limit (a sanitizer build reserves its shadow memory)"
    exit 77
fi
limit=$((least + 2048))

# About 7.5 MB of names, well beyond the 2 MB granted over what one match needs.
mkdir big
python3 -c '
import os
for i in range(30000):
    open(os.path.join("big", "%05d" % i + "n" * 245), "w").close()
'
echo after > after
output=$( (ulimit -v "$limit" && "$binlo" 'big/*' after 2>"$root/stderr"; printf '#%s' "$?") )
check "a wildcard that cannot be held fails on its line" \
    "$banner
big/* ... OP-Faild(12) Cannot allocate memory
after ... Deleted(Moved)
#0" "$output"
check "nothing on standard error" "" "$(cat "$root/stderr")"
check "every match is where it was" "30000" "$(find big -mindepth 1 -maxdepth 1 | wc -l)"

report memory_limit

#!/usr/bin/env bash
# A write to standard output that fails, as on a full non-blocking pipe,
# ends the transcript there: no later piece may land on an earlier name's
# line. strace makes the Nth write fail with EAGAIN, for every N in reach;
# the info file's write counts among them, which fails that one move.
set -u
binlo=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
if ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace here (ptrace is not permitted)"
    exit 77
fi
enter_sandbox binlo-output
# LeakSanitizer cannot run under a tracer.
export ASAN_OPTIONS=detect_leaks=0

banner='Binlo 1.00  Moves files and folders to the Recycle Bin'
moved="$banner
missing ... Not Exist
present ... Deleted(Moved)
"
refused="$banner
missing ... Not Exist
present ... OP-Faild(11) Resource temporarily unavailable
"

# The transcript when the nth write fails; the item is laid out afresh.
run_failing_write() {  # nth
    rm -rf "$HOME"
    mkdir "$HOME"
    echo kept > present
    local output
    output=$(strace -o /dev/null -e trace=write -e inject=write:error=EAGAIN:when="$1" \
        "$binlo" missing present; printf '#')
    printf '%s' "${output%#}"
}

for nth in 1 2 3 4 5 6 7 8; do
    output=$(run_failing_write "$nth")
    if [[ "$moved" == "$output"* || "$refused" == "$output"* ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: write %s failed, and the transcript is spliced: %q\n' "$nth" "$output"
    fi
    # Whatever the transcript shows, the item is in one place, whole.
    here=$([ -f present ] && echo 1)
    trashed=$([ -f "$HOME/.local/share/Trash/files/present" ] && [ -f "$HOME/.local/share/Trash/info/present.trashinfo" ] && echo 1)
    check "write $nth failed: the item is in one place" "1" "$here$trashed"
done

# A failure in the middle of a line ends the transcript there, though the
# walk goes on and moves the second name.
check "the transcript stops at the failed write" "$banner
missing ... " "$(run_failing_write 3)"
check "the walk goes on without its output" "gone" "$([ -e present ] || echo gone)"
check "no write fails: the whole transcript" "$moved" "$(run_failing_write 1000)
"

report broken_output

#!/usr/bin/env bash
# A write to standard output that fails, as on a full non-blocking pipe,
# ends the transcript there: no later piece may land on an earlier name's
# line. First a real full pipe; then strace makes the Nth write fail with
# EAGAIN, for every N in reach; the info file's write counts among them,
# which fails that one move.
set -u
binlo=$(realpath "$1")
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-output

# A real non-blocking pipe of one page that nobody reads until binlo ends:
# the writes past the first page fail with EAGAIN.
check "a full non-blocking pipe ends the transcript, unspliced" "prefix" "$(python3 - "$binlo" <<'PYTHON'
import fcntl, os, subprocess, sys
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ
names = ["missing%04d" % i for i in range(2000)]
subprocess.run([sys.argv[1]] + names, stdout=write_end)
os.close(write_end)
output = b""
while chunk := os.read(read_end, 65536):
    output += chunk
whole = b"Binlo 1.00  Moves files and folders to the trash\n" + b"".join(
    name.encode() + b" ... Not Exist\n" for name in names)
print("prefix" if whole.startswith(output) and 0 < len(output) < len(whole) else repr(output[-200:]))
PYTHON
)"

if ! strace -o /dev/null true 2>/dev/null; then
    skipped "strace cannot trace here (ptrace is not permitted)"
    report broken_output
    exit
fi
# LeakSanitizer cannot run under a tracer.
export ASAN_OPTIONS=detect_leaks=0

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

# True when the transcript is the start of one of the two whole ones.
begins_a_whole_transcript() {  # output
    [[ "$moved" == "$1"* || "$refused" == "$1"* ]]
}

for nth in 1 2 3 4 5 6 7 8; do
    output=$(run_failing_write "$nth")
    check_true "write $nth failed, and the transcript is not spliced: $(printf %q "$output")" \
        begins_a_whole_transcript "$output"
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

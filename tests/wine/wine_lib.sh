# shellcheck shell=bash
# Shared by the Wine scripts: the tests' own prefix, a private X display and
# a user at that display who answers Yes to everything. Source it after
# tests/e2e/lib.sh has made the sandbox, with $tools set to the folder of
# the test programs.
# shellcheck disable=SC2034,SC2154  # $cr and $banner are the callers' to read; $exe, $tools and $root are theirs to set.

here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
export BINLO_WINEPREFIX=${BINLO_WINEPREFIX:-${TMPDIR:-/tmp}/binlo-wine-$(id -u)}
cr=$'\r'
banner="Binlo 1.00  Moves files and folders to the Recycle Bin$cr"

# The transcript of one run of $exe, with its exit status after a final
# "#"; zero bytes are shown as \1 so the shell keeps them. A run that waits
# on anything ends by timeout, with status 124.
run() {
    timeout 60 "$here/run-in-wine.sh" "$exe" "$@" | tr '\0' '\1'
    printf '#%s' "${PIPESTATUS[0]}"
}

# The same, with a raw command line that the launcher hands over in UTF-16.
launch() {  # command line
    BINLO_PROGRAM=$exe BINLO_RAW_COMMAND_LINE=$1 timeout 60 "$here/run-in-wine.sh" "$tools/launcher.exe" | tr '\0' '\1'
    printf '#%s' "${PIPESTATUS[0]}"
}

# The server keeps the desktop it started with, so it is stopped before a
# run that needs another and when the script ends.
stop_wine() {
    WINEPREFIX=$BINLO_WINEPREFIX wineserver -k 2>/dev/null
    wait_for_clicker
}

# Xvfb on a free display, stopped when the script ends.
start_display() {
    Xvfb -displayfd 3 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
    DISPLAY=:$(cat "$root/display")
    export DISPLAY
}

# A user at the screen who clicks Yes on every box, logging each click to
# $root/clicks; it ends with the Wine server it runs in. The first program
# in a new prefix waits for the prefix to be made.
start_clicker() {  # [command prefix, e.g. to run as another user...]
    : >"$root/clicks"
    "$@" "$here/run-in-wine.sh" "$tools/answer_yes.exe" >>"$root/clicks" 2>&1 &
    clicker=$!
    for _ in $(seq 600); do grep -q answering "$root/clicks" && break; sleep 0.1; done
}

wait_for_clicker() {
    [ -n "${clicker:-}" ] && wait "$clicker" 2>/dev/null
    clicker=
}

cleanup() {
    stop_wine
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
}

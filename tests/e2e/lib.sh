# shellcheck shell=bash
# Shared by the end-to-end scripts: a private HOME and working folder, the
# banner line they expect, and checks that count and show what differs.
# shellcheck disable=SC2034  # $work, $banner and the counts are the callers' to read.

# The first line of every Linux transcript; the Wine scripts set their own.
banner='Binlo 1.00  Moves files and folders to the trash'

# Makes $root with home/ and work/, enters work/, sets $work to its real
# path, and removes it all on exit (after the caller's own cleanup, if any).
enter_sandbox() {  # name prefix
    root=$(mktemp -d "/tmp/$1-XXXXXX")
    trap 'type cleanup >/dev/null 2>&1 && cleanup; rm -rf "$root"' EXIT
    export HOME=$root/home
    unset XDG_DATA_HOME
    mkdir -p "$HOME" "$root/work"
    cd "$root/work" || exit 1
    work=$(pwd -P)
}

passes=0
failures=0
skips=0

check() {  # what, expected, actual
    if [ "$2" == "$3" ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    fi
}

# For what a comparison cannot say: passes when the command succeeds.
check_true() {  # what, command...
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: %s\n' "$what"
    fi
}

# What a command writes on standard output, then "#" and its exit status,
# so that a transcript and its status are compared in one check.
transcript() {  # command...
    local output
    output=$("$@"; printf '#%s' "$?")
    printf '%s' "$output"
}

# A part of the script that cannot run here says why; the script then ends
# as skipped (77, which ctest counts so) unless a check failed.
skipped() {  # reason
    echo "SKIPPED: $1"
    skips=$((skips + 1))
}

# The closing line, and the exit status of the script: 1 when a check
# failed, 77 when a part was skipped, else 0.
report() {  # script name
    echo "$1: $passes passed, $failures failed, $skips skipped"
    [ "$failures" -eq 0 ] || return 1
    [ "$skips" -eq 0 ] || return 77
}

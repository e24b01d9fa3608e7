# Shared by the end-to-end scripts: a private HOME and working folder, and
# a check that counts and shows what differs.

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

check() {  # what, expected, actual
    if [ "$2" == "$3" ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    fi
}

# The closing line, and the exit status of the script.
report() {  # script name
    echo "$1: $passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}

#!/usr/bin/env bash
# Builds the Debian package or the Windows zip in a build tree of its own,
# checks what it holds, and runs the packaged program where it was unpacked.
#   tests/packages.sh deb BUILD_FOLDER
#   tests/packages.sh zip BUILD_FOLDER
set -euo pipefail
kind=$1
folder=$(cd "$2" && pwd)
# shellcheck source=e2e/lib.sh
. "$(dirname "$0")/e2e/lib.sh"

# cpack's own chatter is shown only when it fails.
make_package() {  # generator
    local log
    log=$(cd "$folder" && cpack -G "$1" 2>&1) || { echo "$log" >&2; exit 1; }
}

# The package's paths, one a line, with directories left out.
deb_files() {  # package
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $NF }' | sort
}

check_deb() {
    local package
    package=$folder/binlo_1.0_$(dpkg --print-architecture).deb
    check "a user's build does not look for GoogleTest" "" "$(grep -i '^GTest_DIR' "$folder/CMakeCache.txt")"
    make_package DEB
    check "the package's name" "yes" "$([ -f "$package" ] && echo yes)"
    check "the package's files" "./usr/bin/binlo
./usr/share/bash-completion/completions/binlo
./usr/share/doc/binlo/README.md
./usr/share/doc/binlo/copyright
./usr/share/man/man1/binlo.1.gz" "$(deb_files "$package")"
    check "dependencies computed from the binary" "yes" \
        "$(dpkg-deb -f "$package" Depends | grep -q 'libc6 (>=' && echo yes)"

    enter_sandbox binlo-deb
    dpkg-deb -x "$package" "$root/unpacked"
    local program=$root/unpacked/usr/bin/binlo
    check "the program is stripped" "yes" "$(file "$program" | grep -q ', stripped' && echo yes)"
    check "the man page is compressed" "binlo" \
        "$(gzip -dc "$root/unpacked/usr/share/man/man1/binlo.1.gz" | sed -n 's/^\.TH \([A-Z]*\) .*/\L\1/p')"
    echo 'notes' > notes.txt
    check "the packaged program trashes" "$banner
notes.txt ... Deleted(Moved)
#0" "$("$program" notes.txt; printf '#%s' "$?")"
    check "the trashed item is in the trash" "notes" "$(cat "$HOME/.local/share/Trash/files/notes.txt")"
    report package_deb
}

check_zip() {
    local archive=$folder/binlo-1.0-win32.zip
    make_package ZIP
    check "the zip's files" "binlo-1.0-win32/README.txt
binlo-1.0-win32/binlo.exe" "$(unzip -Z1 "$archive" | sort)"
    enter_sandbox binlo-zip
    unzip -q "$archive" -d "$root"
    check "the program is a stripped 32-bit console program" "yes" \
        "$(file "$root/binlo-1.0-win32/binlo.exe" | grep -q 'PE32 executable (console) Intel 80386 (stripped' && echo yes)"
    check "the README's lines end in CR LF" "0" "$(grep -c -v $'\r$' "$root/binlo-1.0-win32/README.txt")"
    report package_zip
}

"check_$kind"

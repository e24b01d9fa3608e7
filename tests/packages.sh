#!/usr/bin/env bash
# Builds the Debian package or the Windows zip in a build tree of its own,
# checks what it holds, and runs the packaged program where it was unpacked.
#   tests/packages.sh deb BUILD_FOLDER
#   tests/packages.sh zip BUILD_FOLDER
set -euo pipefail
kind=$1
folder=$(cd "$2" && pwd)
sources=$(cd "$(dirname "$0")/.." && pwd)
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

# The licence's text as LICENSE holds it, from its first paragraph on.
licence_text() {
    sed -n '/^Permission/,$p' "$sources/LICENSE"
}

# The text of the copyright file's Expat licence, as plain lines: Debian's
# format indents each line by one blank and writes an empty one as " .".
copyright_licence() {  # copyright file
    sed -n '/^License: Expat$/,/^$/p' "$1" | sed '1d; /^$/d; s/^ //; s/^\.$//'
}

# gzip -n leaves the header's time at zero and names no file; -9 marks the
# header with 2 in its extra flags byte. Prints "flags time extra".
gzip_header() {  # file
    od -A n -t u1 -j 3 -N 6 "$1" | awk '{ print $1, $2 + $3 + $4 + $5, $6 }'
}

# lintian's errors and warnings, and its hardening hints at every level; a
# lintian that could not check the package says so.
lintian_complaints() {  # package
    local hints
    hints=$(lintian --fail-on none --display-info "$1" 2>/dev/null) || { echo "lintian failed"; return; }
    grep -E '^[EW]: |hardening-' <<<"$hints" || true
}

check_licence() {  # unpacked tree
    local copyright=$1/usr/share/doc/binlo/copyright
    check "the copyright file is machine-readable" \
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$(head -n 1 "$copyright")"
    check "every file is under the Expat licence" "Files: *
Copyright: 2026 the binlo authors
License: Expat" "$(grep -E '^(Files|Copyright|License):' "$copyright")"
    check "the copyright file holds the licence's text" "$(licence_text)" "$(copyright_licence "$copyright")"
}

check_changelog() {  # package, unpacked tree
    local changelog=$2/usr/share/doc/binlo/changelog.Debian.gz
    check "the changelog is compressed with gzip -n -9" "0 0 2" "$(gzip_header "$changelog")"
    gzip -dc "$changelog" > "$root/changelog"
    check "the changelog's last entry is the package's version" "$(dpkg-deb -f "$1" Version)" \
        "$(dpkg-parsechangelog -l "$root/changelog" -S Version)"
}

# Loaded from ~/.bashrc as the README says, in a bash without
# bash-completion, the completion still turns an absolute path into a
# relative one.
check_completion_without_bash_completion() {  # unpacked tree
    echo ". $1/usr/share/bash-completion/completions/binlo" > "$HOME/.bashrc"
    mkdir -p "$root/etc.d"
    check "the completion loads from ~/.bashrc without bash-completion" "complete -F _binlo binlo
../etc.d" "$(bash --norc --noprofile -c '. "$HOME/.bashrc"; complete -p binlo
                COMP_WORDS=(binlo "$0"); COMP_CWORD=1; _binlo; printf "%s\n" "${COMPREPLY[@]}"' "$root/etc")"
}

# Built with Debian's build flags, as test.sh builds it: -D_FORTIFY_SOURCE
# from CPPFLAGS reaches the compiler, and the program binds now and keeps
# its relocations read-only.
check_hardening() {  # program
    check "CPPFLAGS reach the compiler" "yes" \
        "$(grep '^CMAKE_CXX_FLAGS:' "$folder/CMakeCache.txt" | grep -qF -- "$(dpkg-buildflags --get CPPFLAGS)" && echo yes)"
    check "the program binds now and has read-only relocations" "BIND_NOW
GNU_RELRO" "$( { readelf -d "$1" | grep -o 'BIND_NOW' | head -n 1; readelf -lW "$1" | grep -o GNU_RELRO; } )"
}

check_lintian() {  # package
    if ! command -v lintian >/dev/null; then
        echo "SKIPPED: lintian (install lintian)"
        return
    fi
    check "lintian finds no error, no warning and no hardening fault" "" "$(lintian_complaints "$1")"
}

check_deb() {
    local package
    package=$folder/binlo_1.0-1_$(dpkg --print-architecture).deb
    check "a user's build does not look for GoogleTest" "" "$(grep -i '^GTest_DIR' "$folder/CMakeCache.txt")"
    make_package DEB
    check "the package's name" "yes" "$([ -f "$package" ] && echo yes)"
    check "the package's files" "./usr/bin/binlo
./usr/share/bash-completion/completions/binlo
./usr/share/doc/binlo/README.md
./usr/share/doc/binlo/changelog.Debian.gz
./usr/share/doc/binlo/copyright
./usr/share/lintian/overrides/binlo
./usr/share/man/man1/binlo.1.gz" "$(deb_files "$package")"
    check "dependencies computed from the binary" "yes" \
        "$(dpkg-deb -f "$package" Depends | grep -q 'libc6 (>=' && echo yes)"
    check "the completion's loader is recommended" "bash-completion" "$(dpkg-deb -f "$package" Recommends)"
    check "no line of the description is over 80 columns" "" \
        "$(dpkg-deb -f "$package" Description | awk 'length > 80')"
    check_lintian "$package"

    enter_sandbox binlo-deb
    dpkg-deb -x "$package" "$root/unpacked"
    local program=$root/unpacked/usr/bin/binlo
    check "the program is stripped" "yes" "$(file "$program" | grep -q ', stripped' && echo yes)"
    check_hardening "$program"
    check "the man page is compressed" "binlo" \
        "$(gzip -dc "$root/unpacked/usr/share/man/man1/binlo.1.gz" | sed -n 's/^\.TH \([A-Z]*\) .*/\L\1/p')"
    check_licence "$root/unpacked"
    check_changelog "$package" "$root/unpacked"
    check_completion_without_bash_completion "$root/unpacked"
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
    check "the zip's files" "binlo-1.0-win32/LICENSE.txt
binlo-1.0-win32/README.txt
binlo-1.0-win32/binlo.exe" "$(unzip -Z1 "$archive" | sort)"
    enter_sandbox binlo-zip
    unzip -q "$archive" -d "$root"
    check "the program is a stripped 32-bit console program" "yes" \
        "$(file "$root/binlo-1.0-win32/binlo.exe" | grep -q 'PE32 executable (console) Intel 80386 (stripped' && echo yes)"
    check "the README's lines end in CR LF" "0" "$(grep -c -v $'\r$' "$root/binlo-1.0-win32/README.txt")"
    check "the licence's lines end in CR LF" "0" "$(grep -c -v $'\r$' "$root/binlo-1.0-win32/LICENSE.txt")"
    check "the zip holds the licence" "$(cat "$sources/LICENSE")" "$(tr -d '\r' < "$root/binlo-1.0-win32/LICENSE.txt")"
    report package_zip
}

"check_$kind"

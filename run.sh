#!/usr/bin/env bash
# Builds binlo when it is not built yet or its sources changed, then runs it
# with the arguments exactly as given:  ./run.sh /V notes.txt old-folder
#
# On a fresh Debian or Ubuntu machine it first installs what the build needs
# (cmake, make, g++), when run as root; otherwise it names the packages.
# Everything it says goes to standard error, so that standard output is
# binlo's transcript alone, and binlo's exit status is its own.
set -euo pipefail
# Through a symbolic link, say in ~/bin, it still finds the sources it belongs to.
source_dir=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)
build_dir=$source_dir/build/run
program=$build_dir/binlo

say() { echo "run.sh: $*" >&2; }

# shellcheck source=cmake/packages.sh
source "$source_dir/cmake/packages.sh"

# The build needs these commands, each from the Debian package of its name;
# a command found on the path is enough, whoever installed it.
install_tools() {
    local tool missing=()
    for tool in cmake make g++; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}" || exit 1
}

# Built once, and again only when a file the program is made from is newer.
needs_build() {
    [ -x "$program" ] || return 0
    [ -n "$(cd "$source_dir" && find CMakeLists.txt cmake front recycle platform \
                -newer "$program" -print -quit)" ]
}

build() {
    local log=$build_dir/build.log
    mkdir -p "$build_dir"
    say "building binlo (Release) in $build_dir"
    if ! { cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
        cat "$log" >&2
        say "the build failed; its log is $log"
        exit 1
    fi
    # make leaves the program's time alone when nothing it depends on changed,
    # so a source that changed without changing the program marks it anyway.
    touch "$program"
}

if needs_build; then
    install_tools
    build
fi
exec "$program" "$@"

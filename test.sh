#!/usr/bin/env bash
# The project's one test command: installs what the tests need (as root,
# from Debian's packages), then builds and runs every test, once in the
# normal configuration and once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ libgtest-dev libgmock-dev trash-cli file util-linux)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "test.sh: missing packages (install them as root): $missing" >&2
        return 1
    fi
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

build_and_test() {  # build folder, extra CMake arguments...
    local folder=$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc)"
    ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
}

install_packages "${packages[@]}"
build_and_test build/normal
build_and_test build/sanitize -DBINLO_SANITIZE=ON

#!/usr/bin/env bash
# The project's one test command: installs what the tests need (as root,
# from Debian's packages), then builds and runs every test, once in the
# normal configuration and once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ libgtest-dev libgmock-dev trash-cli file util-linux mount e2fsprogs python3 strace shellcheck)
# The filesystems the power-cut test makes, beside ext4.
packages+=(xfsprogs btrfs-progs)
# The packages' checks, and the system's texts in German.
packages+=(dpkg-dev unzip locales libc-l10n)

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
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DBINLO_WERROR=ON "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc)"
    ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
}

# The Windows build needs the cross toolchain, Wine (32-bit), a display for
# it and the Japanese locale's source, from which its tests build the locale
# that gives code page 932; the fuzz target needs clang's libFuzzer. Both are
# installed here when we are root.
windows_packages=(g++-mingw-w64-i686 googletest wine wine32:i386 wine64 xvfb xauth locales)
fuzz_packages=(clang libclang-rt-14-dev)

install_packages "${packages[@]}"
# Every script of ours, and what each sources, stays clean.
shellcheck -x tests/e2e/*.sh tests/wine/*.sh tests/*.sh bench/*.sh run.sh test.sh .ci/run \
    share/bash-completion/completions/binlo
build_and_test build/normal
build_and_test build/sanitize -DBINLO_SANITIZE=ON

# The Debian package, from a user's build: the program alone, in Release.
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DBINLO_WERROR=ON >/dev/null
cmake --build build/package -j "$(nproc)"
tests/packages.sh deb build/package

# Elsewhere than as root, a part whose tools are missing is reported skipped.
can_install() {
    if [ "$(id -u)" -ne 0 ] && [ -n "$(missing_packages "$@")" ]; then
        echo "SKIPPED: needs $(missing_packages "$@" | tr '\n' ' ')(install them, or run as root)"
        return 1
    fi
    install_packages "$@" || { echo "test.sh: cannot install $*" >&2; exit 1; }
}

if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi
if can_install "${fuzz_packages[@]}"; then
    cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON -DBINLO_WERROR=ON \
        -DBINLO_FUZZ=ON -DBINLO_FUZZ_SECONDS=30 >/dev/null
    cmake --build build/fuzz --target command_line_fuzz -j "$(nproc)"
    ctest --test-dir build/fuzz --output-on-failure -R command_line_fuzz
fi
# The Windows zip needs only the cross toolchain.
if can_install g++-mingw-w64-i686; then
    cmake -S . -B build/win32z -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake -DBINLO_WERROR=ON >/dev/null
    cmake --build build/win32z -j "$(nproc)"
    tests/packages.sh zip build/win32z
fi
if can_install "${windows_packages[@]}"; then
    build_and_test build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
        -DBINLO_POSIX_PROGRAM="$PWD/build/normal/binlo"
    file build/win32/binlo.exe
fi

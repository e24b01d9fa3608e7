#!/usr/bin/env bash
# The project's one test command: installs what the tests need (as root,
# from Debian's packages), checks every script with shellcheck, then builds
# and runs every test in the normal configuration and under AddressSanitizer
# and UndefinedBehaviorSanitizer, checks the Debian package (built with
# Debian's flags) and the Windows zip, runs the fuzz target, and builds the
# Windows program and runs its tests under Wine. Each configuration is a
# preset of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ libgtest-dev libgmock-dev liburing-dev trash-cli file util-linux mount e2fsprogs python3 strace shellcheck)
# The filesystems whose barriers are told apart, and which the power-cut
# test makes beside ext4.
packages+=(xfsprogs btrfs-progs)
# The packages' checks, and the system's texts in German.
packages+=(dpkg-dev unzip lintian locales libc-l10n)

# shellcheck source=cmake/packages.sh
source cmake/packages.sh

# Each configuration is a preset of CMakePresets.json, built in build/<preset>.
build_and_test() {  # preset
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$(nproc)"
    ctest --preset "$1" -j "$(nproc)"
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
build_and_test normal
build_and_test sanitize

# The Debian package, from a user's build: the program alone, in Release,
# configured afresh with Debian's build flags, bindnow included, in the
# environment, as a packager builds it.
rm -rf build/package
(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-buildflags --export=sh)"
    cmake --preset package >/dev/null
    cmake --build --preset package -j "$(nproc)"
)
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
    build_and_test fuzz
fi
# The Windows zip needs only the cross toolchain.
if can_install g++-mingw-w64-i686; then
    cmake --preset win32-zip >/dev/null
    cmake --build --preset win32-zip -j "$(nproc)"
    tests/packages.sh zip build/win32-zip
fi
if can_install "${windows_packages[@]}"; then
    build_and_test win32
    file build/win32/binlo.exe
fi

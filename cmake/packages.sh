# shellcheck shell=bash
# The Debian packages a script of ours needs: which are missing, and their
# installation, as root, with apt-get. Sourced by test.sh, run.sh and
# bench/run.sh. What it says goes to standard error.

# The packages of those named that are not installed, one a line; on a
# system without dpkg, all of them.
missing_packages() {  # package...
    local package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
        [ "$status" = "install ok installed" ] || echo "$package"
    done
}

# Installs the missing ones; elsewhere than as root on a system with
# apt-get, names them and fails.
install_packages() {  # package...
    local missing
    missing=$(missing_packages "$@" | tr '\n' ' ')
    missing=${missing% }
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
        echo "${0##*/}: $missing missing; install them (on Debian or Ubuntu: sudo apt-get install $missing)" >&2
        return 1
    fi
    echo "${0##*/}: installing $missing" >&2
    apt-get update -qq >&2
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

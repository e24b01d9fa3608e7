#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own private prefix, quietly.
# Mono and Gecko are left out, so that making the prefix never stops to ask,
# and the menu builder, so that Wine writes nothing into the XDG folders.
export WINEPREFIX=${BINLO_WINEPREFIX:-${TMPDIR:-/tmp}/binlo-wine-$(id -u)}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"

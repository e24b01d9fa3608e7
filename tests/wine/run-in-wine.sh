#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own private prefix, quietly.
# Mono and Gecko are left out, so that making the prefix never stops to ask.
export WINEPREFIX=${BINLO_WINEPREFIX:-${TMPDIR:-/tmp}/binlo-wine-$(id -u)}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"

#!/usr/bin/env bash
# Runs the Windows build under Wine on real files and checks whole
# transcripts byte for byte, CR LF line ends included. Usage:
#   wine_end_to_end.sh binlo.exe launcher.exe [posix-binlo]
set -u
exe=$1
launcher=$2
posix=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
tools=$(dirname "$launcher")
# shellcheck source=../e2e/lib.sh
. "$here/../e2e/lib.sh"
enter_sandbox binlo-wine-e2e
# shellcheck source=wine_lib.sh
. "$here/wine_lib.sh"
# Wine's shell makes the Trash folder but not its parents, which a user's
# home has.
mkdir -p "$HOME/.local/share"
winwork="Z:${work//\//\\}"

# Without a display there is no top window, and nothing is handled.
stop_wine
touch kept
check "no top window aborts" "$banner
Can't GetTopWin ... Abort!!$cr
#255" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$here/run-in-wine.sh" "$exe" /S kept | tr '\0' '\1'; printf '#%s' "${PIPESTATUS[0]}")"
check "the aborted run left the file" "kept" "$(ls kept)"
stop_wine

# Every other run has a display, so that there is a top window.
start_display

echo 'my notes' > notes.txt
check "typical run" "$banner
Full-path ON$cr
notes.txt ... $winwork\\notes.txt ... Deleted(Moved)$cr
#0" "$(run /V notes.txt)"
check "the item is in the home trash" "my notes" "$(cat "$HOME/.local/share/Trash/files/notes.txt" 2>/dev/null)"
check "with its original path" "Path=$work/notes.txt" "$(grep '^Path=' "$HOME/.local/share/Trash/info/notes.txt.trashinfo" 2>/dev/null)"

check "usage" "$banner
Usage: Binlo cmd [cmd ...]$cr
  cmd: File-name or Option$cr
  opt: /S ... Skip Go Binlo$cr
       /V ... Dsiplay Full-path$cr
#0" "$(run)"

echo a > a.txt
zero=$'\1'  # how run() shows the zero byte after a lone "/"
check "options, skip and missing names" "$banner
Skip Go-Binlo Action ON$cr
a.txt ... Skipped$cr
Invalid Option x$cr
Invalid Option $zero$cr
gone.txt ... Not Exist$cr
#255" "$(run /s a.txt /x / gone.txt)"
check "a skipped file stays" "a" "$(cat a.txt)"

check "an unresolvable name, and the same file twice" "$banner
 ... Full-path:Failed(123) Invalid name.$cr$cr
a.txt ... Deleted(Moved)$cr
a.txt ... Not Exist$cr
#255" "$(run "" a.txt a.txt)"

# The raw command line goes through the program's own splitting rules.
echo b > 'b c.txt'
echo q > 'say"hi'
check "raw command line" "$banner
Skip Go-Binlo Action ON$cr
b c.txt ... Skipped$cr
say\"hi ... Skipped$cr
dir\" /V x ... Not Exist$cr
#255" "$(launch 'binlo.exe /S "b c.txt" say\"hi "dir\" /V x')"

# The two builds tell the same story, but for the path form, the line ends
# and the system's texts.
if [ -n "$posix" ]; then
    scenario() {  # program...
        rm -rf scene && mkdir scene && cd scene || return
        echo x > one.txt && echo z > two.txt && mkdir folder && echo y > folder/f
        "$@" one.txt /V missing folder /x "" one.txt /S two.txt
        cd ..
    }
    normalize() { tr -d '\r' | sed -e '1s/^\(Binlo 1.00  \).*/\1NOTICE/; s|Z:\\.*\\scene\\|/SCENE/|; s|/.*/scene/|/SCENE/|; s/\(Failed(\)[0-9]*) .*/\1code) text/'; }
    windows=$(scenario "$here/run-in-wine.sh" "$exe" | normalize)
    linux=$(HOME=$root/posix-home scenario "$posix" | normalize)
    check "the scenario ran" "10" "$(printf '%s\n' "$linux" | wc -l)"
    check "both builds agree" "$linux" "$windows"
else
    skipped "the comparison with the Linux build (no Linux binlo given)"
fi

report wine_end_to_end

#!/usr/bin/env bash
# Runs the built binlo on real files under a private HOME and checks whole
# transcripts byte for byte, then lets trash-cli, an independent reader of
# the FreeDesktop trash, list and restore what binlo trashed.
set -u
binlo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-e2e

# The transcript of one run, and its exit status after a final "#".
run() {
    transcript "$binlo" "$@"
}

echo 'my notes' > notes.txt
check "typical run" "$banner
Full-path ON
notes.txt ... $work/notes.txt ... Deleted(Moved)
#0" "$(run /V notes.txt)"

check "failing last file" "$banner
notes.txt ... Not Exist
#255" "$(run notes.txt)"

soh=$'\x01'
check "lone slash writes a zero byte" "$banner
Invalid Option $soh
#255" "$("$binlo" / | tr '\0' '\1'; printf '#%s' "${PIPESTATUS[0]}")"

# An absolute path is read as an option and trashes nothing: a script must
# not take it for success. A valid option last keeps the last name's status.
echo 'kept' > kept.txt
check "absolute path last fails" "$banner
Invalid Option ${work:1:1}
#255" "$(run "$work/kept.txt")"
check "valid option last keeps the last name's status" "$banner
Skip Go-Binlo Action ON
kept.txt ... Skipped
missing ... Not Exist
Full-path ON
#255" "$(run /S kept.txt missing /V)"

mkdir -p 'a folder/sub'
echo 'inside' > 'a folder/sub/file'
echo 'report' > 'report 2026.txt'
check "file and folder" "$banner
report 2026.txt ... Deleted(Moved)
a folder ... Deleted(Moved)
#0" "$(run 'report 2026.txt' 'a folder')"

# trash-list reads every mounted filesystem's trash; only this test's own items count.
listed=$(trash-list | cut -d' ' -f3- | grep -F "$work/" | sort)
check "trash-list shows the original paths" "$work/a folder
$work/notes.txt
$work/report 2026.txt" "$listed"

echo 0 | trash-restore "$work/report 2026.txt" >/dev/null
echo 0 | trash-restore "$work/a folder" >/dev/null
check "trash-restore brings back the file" "report" "$(cat 'report 2026.txt')"
check "trash-restore brings back the folder" "inside" "$(cat 'a folder/sub/file')"

# The system's text is in the user's language; the command's own stays
# English. A working folder removed under the command cannot be resolved.
mkdir -p "$root/locale"
if localedef -i de_DE -f UTF-8 "$root/locale/de_DE.UTF-8" >/dev/null 2>&1 ||
   [ -d "$root/locale/de_DE.UTF-8/LC_MESSAGES" ]; then
    mkdir gone && cd gone && rmdir ../gone
    check "system text in German" "$banner
x ... Full-path:Failed(2) Datei oder Verzeichnis nicht gefunden
#255" "$(LOCPATH=$root/locale LANG=de_DE.UTF-8 LC_ALL='' LANGUAGE='' run x)"
    cd "$work" || exit 1
else
    skipped "system text in German (localedef cannot build de_DE.UTF-8; install locales)"
fi
mkdir -p here/sub
check "the current folder and those above it stay" "$banner
. ... OP-Faild(16) Device or resource busy
.. ... OP-Faild(16) Device or resource busy
sub/.. ... OP-Faild(16) Device or resource busy
sub/. ... Deleted(Moved)
#0" "$(cd here && run . .. sub/.. sub/.)"

# Output lost to a closed pipe must not stop the walk.
touch first second
"$binlo" first second | head -c 1 >/dev/null
check "the walk goes on after the reader leaves" "" "$(ls first second 2>/dev/null)"

report end_to_end

#!/usr/bin/env bash
# The one command a newcomer runs: on a copy of the sources, run.sh builds
# binlo the first time and when a source changed, never otherwise, and runs
# it in the caller's folder with the arguments exactly as given.
set -u
sources=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
enter_sandbox binlo-run

copy=$root/binlo
mkdir "$copy"
cp -r "$sources"/{CMakeLists.txt,cmake,doc,front,platform,recycle,share,README.md,run.sh} "$copy"
program=$copy/build/run/binlo

# The transcript, then "#" and the status, then "!" and what went to stderr.
run() {
    transcript "$copy/run.sh" "$@" 2>"$root/stderr"
    printf '!%s' "$(cat "$root/stderr")"
}

echo 'notes' > notes.txt
check "the first run builds, then trashes in the caller's folder" "$banner
Full-path ON
notes.txt ... $work/notes.txt ... Deleted(Moved)
#0!run.sh: building binlo (Release) in $copy/build/run" "$(run /V notes.txt)"
check "the item is in the trash" "notes" "$(cat "$HOME/.local/share/Trash/files/notes.txt")"

built=$(stat -c %Y.%y "$program")
check "nothing changed: no build, and the status is binlo's own" "$banner
Invalid Option h
#255!" "$(run /home/me/file)"
check "nothing changed: the program is the same" "$built" "$(stat -c %Y.%y "$program")"

sed -i 's/to the trash"/to the trash, rebuilt"/' "$copy/platform/linux/Notice.cpp"
check "a changed source is built again" "$banner, rebuilt
Skip Go-Binlo Action ON
#0!run.sh: building binlo (Release) in $copy/build/run" "$(run /S)"

# Called through a link from elsewhere, it runs the same program.
ln -s "$copy/run.sh" "$root/binlo-here"
check "a link to it runs the same build" "$banner, rebuilt
Full-path ON
#0" "$("$root/binlo-here" /V 2>&1; printf '#%s' "$?")"

# Without the build tools and not as root, it names the packages to install.
rm -rf "$copy/build"
mkdir "$root/bin"
ln -s "$(command -v dirname)" "$(command -v readlink)" "$(command -v tr)" "$root/bin/"
printf '#!%s\necho 1000\n' "$(command -v bash)" > "$root/bin/id"
chmod +x "$root/bin/id"
output=$(PATH=$root/bin "$(command -v bash)" "$copy/run.sh" notes.txt 2>&1; printf '#%s' "$?")
check "missing tools are named" "run.sh: cmake make g++ missing; install them (on Debian or Ubuntu: sudo apt-get install cmake make g++)
#1" "$output"

# As root it installs them with apt-get (here a stand-in that records what
# it was asked and installs nothing).
printf '#!%s\necho 0\n' "$(command -v bash)" > "$root/bin/id"
printf '#!%s\necho "$*" >> "%s/apt-get.log"\n' "$(command -v bash)" "$root" > "$root/bin/apt-get"
chmod +x "$root/bin/apt-get"
PATH=$root/bin "$(command -v bash)" "$copy/run.sh" notes.txt >/dev/null 2>&1
check "as root, the tools are installed" "update -qq
install -y -qq --no-install-recommends cmake make g++" "$(cat "$root/apt-get.log")"

report run_script

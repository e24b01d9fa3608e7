#!/usr/bin/env bash
# Names that the ANSI code page cannot hold, passed as a user would: through
# wine from a UTF-8 shell, and in UTF-16 through a launcher that calls
# CreateProcessW. Such a name is refused in its place, and nothing else in
# its folder is touched: what is on disk is checked, not only the line. So
# is a name whose whole full path, current folder included, the code page
# cannot hold, and a pattern that resolution would widen; and what a name
# names is what moves, by the item's identity rather than by its name.
# Usage: wine_names.sh binlo.exe folder-of-test-programs
set -u
exe=$1
tools=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/lib.sh
. "$here/../e2e/lib.sh"
enter_sandbox binlo-wine-names
# shellcheck source=wine_lib.sh
. "$here/wine_lib.sh"
trash=$HOME/.local/share/Trash/files
stop_wine
start_display

# Wine takes the ANSI code page from the Unix locale: 1252 here.
export LC_ALL=C.UTF-8
refused="Full-path:Failed(1113) No Unicode translation.$cr$cr"

# Each run starts in a fresh folder made by the setup code, and leaves an
# empty trash.
fresh_case() {  # setup code
    rm -rf "$work/case" "$HOME/.local/share/Trash" && mkdir -p "$work/case" "$trash" && cd "$work/case" && eval "$1"
}
listing() { (cd "$work/case" && find . | LC_ALL=C sort); }
trashed() { (cd "$trash" && find . -mindepth 1 | LC_ALL=C sort); }

# The system's texts in the locale's language are cut after the code; in
# English they are checked whole.
texts() { cat; }

# One row: the folder's items, then the argument as typed and as a raw
# command line writes it, and the line that the run must write for it. The
# name is not moved, and nothing else in the folder is touched.
keeps() {  # what, setup, folder to run in, argument, raw argument, line
    local mode transcript before
    for mode in wine launcher; do
        fresh_case "$2" && cd "$3" || return
        before=$(listing)
        if [ "$mode" = wine ]; then transcript=$(run "$4" | texts); else transcript=$(launch "binlo.exe $5" | texts); fi
        check "$1 ($mode): the line" "$banner
$6
#255" "$transcript"
        check "$1 ($mode): the folder is untouched" "$before" "$(listing)"
        check "$1 ($mode): nothing is trashed" "" "$(trashed)"
    done
}

# The same, for a name that is refused with 1113, shown as the line shows it.
refuses() {  # what, setup, folder to run in, argument, raw argument, shown
    keeps "$1" "$2" "$3" "$4" "$5" "$6 ... $refused"
}

refuses "a star beside ab.txt" "touch ab.txt a★.txt" . "a★.txt" "a★.txt" "a?.txt"
refuses "Cyrillic beside four-letter names" "touch файл.txt data.txt note.txt todo.txt long-name.txt" . \
    "файл.txt" "файл.txt" "????.txt"
refuses "three stars beside a folder" "mkdir src && echo x > src/main.c && touch a" . "★★★" "★★★" "???"
refuses "Omega beside its look-alike" "touch Omega.txt Ωmega.txt" . "Ωmega.txt" "Ωmega.txt" "?mega.txt"
refuses "fullwidth dots" "mkdir -p project/sub && touch project/sub/．． project/f" project/sub "．．" "．．" "??"
refuses "a fullwidth star" "touch x.txt y.txt" . "＊.txt" "＊.txt" "?.txt"
refuses "a fullwidth quote" "touch a b.txt" . "a＂ b.txt" '"a＂ b.txt"' "a? b.txt"

# The whole full path must convert, the current folder's part included: the
# system's own conversion made "x／y" a path through x/y, and characters it
# lacks "?", a wildcard that matched the folder's neighbours.
refuses "a current folder with a fullwidth slash" "mkdir -p x/y x／y && touch x/y/f.txt x／y/f.txt" x／y \
    f.txt f.txt f.txt
refuses "the current folder named by an emoji" "mkdir 😀 01 ab && touch 😀/f" 😀 . . .
refuses "the parent of a folder with a star" "mkdir -p a★/sub a1 ab" a★/sub .. .. ..

# Resolution must not widen a pattern: the full-path service drops the dots
# and blanks that end a last component, so "*." became "*", and folds a
# trailing "\." into the pattern before it.
invalid="Full-path:Failed(123) Invalid name.$cr$cr"
keeps "a star and a dot" "mkdir sub && touch a b.txt sub/c" . "*." "*." "*. ... $invalid"
keeps "a star, dots and blanks" "touch a b.txt" . "a*. ." '"a*. ."' "a*. . ... $invalid"
keeps "a star before a dot folder" "mkdir ab && touch ab/c a" . 'a*\.' 'a*\.' "a*\. ... $invalid"

# "." and "..", which the find service returns for a pattern in a folder,
# name no item of it.
keeps "a star in an empty folder" "mkdir empty" . 'empty\*' 'empty\*' "empty\* ... Not Exist$cr"
keeps "a question mark that only the dots match" "mkdir sub && touch sub/abc" . 'sub\?' 'sub\?' \
    "sub\? ... Not Exist$cr"

# Each match of a pattern is its own request, named in UTF-16, so a match
# whose name the code page cannot hold is moved with the others.
for mode in wine launcher; do
    fresh_case "touch a.txt файл.txt b.dat"
    if [ "$mode" = wine ]; then transcript=$(run '*.txt'); else transcript=$(launch 'binlo.exe *.txt'); fi
    check "a pattern over a name the code page lacks ($mode)" "$banner
*.txt ... Deleted(Moved)$cr
#0" "$transcript"
    check "both matches are trashed ($mode)" "$(printf './a.txt\n./файл.txt')" "$(trashed)"
    check "what does not match stays ($mode)" "$(printf '.\n./b.dat')" "$(listing)"
done

# What was moved is told by identity: once a.txt is gone, Wine's lookup,
# which falls back to any case in a Linux folder that tells case apart,
# answers a.txt with A.txt, which is not the item.
for mode in wine launcher; do
    fresh_case "echo a > a.txt && echo A > A.txt"
    if [ "$mode" = wine ]; then transcript=$(run a.txt); else transcript=$(launch "binlo.exe a.txt"); fi
    check "a name beside its other case ($mode)" "$banner
a.txt ... Deleted(Moved)$cr
#0" "$transcript"
    check "only it is trashed ($mode)" "./a.txt" "$(trashed)"
    check "the other case stays ($mode)" "A" "$(cat A.txt)"
done

# The ANSI services take a full path of MAX_PATH (260) characters with its
# NUL at most, as Windows documents them. The path built in UTF-16 has no
# such limit, and beyond it the find service found nothing: the line said
# "Not Exist" of an item that was there. (Wine's ANSI find service takes one
# character more than documented; its ANSI full-path service refused longer
# paths with 206 by itself.)
fresh_case "mkdir -p $(printf 'd%.0s' {1..100})/$(printf 'd%.0s' {1..100})/e"
cd ./d*/d* || exit 1
folder="Z:${PWD//\//\\}\\"
longest=$(printf 'f%.0s' $(seq $((259 - ${#folder}))))
beyond=$(printf 'f%.0s' {1..60})
touch "$longest" "e/$beyond"
check "full paths of MAX_PATH characters and beyond" "$banner
$longest ... Deleted(Moved)$cr
e\\$beyond ... Full-path:Failed(206) File name is too long.$cr$cr
#255" "$(run "$longest" "e\\$beyond")"
check "the one beyond stays" "./e/$beyond" "$(find . -type f)"

# An option letter that did not convert is no option, and an exact name
# after it on the same line is still moved.
for mode in wine launcher; do
    fresh_case "echo x > x"
    if [ "$mode" = wine ]; then transcript=$(run /Ｓ /Ｖ x); else transcript=$(launch "binlo.exe /Ｓ /Ｖ x"); fi
    check "fullwidth option letters ($mode)" "$banner
Invalid Option ?$cr
Invalid Option ?$cr
x ... Deleted(Moved)$cr
#0" "$transcript"
    check "the name after them is moved ($mode)" "./x" "$(trashed)"
done

# A name the code page holds exactly is moved as before, and only it.
for mode in wine launcher; do
    e_acute=$'\xe9'  # é in code page 1252
    fresh_case "touch cafe.txt café.txt"
    if [ "$mode" = wine ]; then transcript=$(run café.txt); else transcript=$(launch "binlo.exe café.txt"); fi
    check "an accented name in code page 1252 ($mode)" "$banner
caf${e_acute}.txt ... Deleted(Moved)$cr
#0" "$transcript"
    check "only it is trashed ($mode)" "./café.txt" "$(trashed)"
    check "its look-alike stays ($mode)" "$(printf '.\n./cafe.txt')" "$(listing)"
done

# Code page 932, from a Japanese locale built privately where the system
# lacks one.
locales=$root/locales
mkdir -p "$locales"
if ! localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 && [ ! -d "$locales/ja_JP.UTF-8" ]; then
    skipped "code page 932 (localedef cannot build ja_JP.UTF-8)"
    report wine_names
    exit
fi
stop_wine
export LOCPATH=$locales
# The shell itself has no use for the locale, only the programs it starts.
{ export LC_ALL=ja_JP.UTF-8; } 2>/dev/null
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# The second byte of 表 is a backslash's; the name is still one name, and
# a closing quote after it still closes.
for mode in wine launcher; do
    fresh_case "mkdir 表 && echo x > 表/中.txt && touch 表.txt 表x"
    if [ "$mode" = wine ]; then transcript=$(run 表.txt 表); else transcript=$(launch 'binlo.exe "表.txt" "表"'); fi
    check "Shift JIS names with a 0x5C second byte ($mode)" "$banner
$(sjis 表.txt) ... Deleted(Moved)$cr
$(sjis 表) ... Deleted(Moved)$cr
#0" "$transcript"
    check "both are trashed whole ($mode)" "$(printf './表\n./表.txt\n./表/中.txt')" "$(trashed)"
    check "their neighbour stays ($mode)" "$(printf '.\n./表x')" "$(listing)"
done
for mode in wine launcher; do
    fresh_case "touch cafe.txt café.txt"
    if [ "$mode" = wine ]; then transcript=$(run café.txt); else transcript=$(launch "binlo.exe café.txt"); fi
    check "a letter that code page 932 lacks ($mode)" "caf?.txt ... Full-path:Failed(1113) #255" \
        "$(printf '%s' "$transcript" | LC_ALL=C sed -n '2s/(1113) .*/(1113) /p; 3p' | tr -d '\n')"
    check "nothing is trashed ($mode)" "" "$(trashed)"
    check "both names stay ($mode)" "$(printf '.\n./cafe.txt\n./café.txt')" "$(listing)"
done

# The whole full path in code page 932: the system's conversion gave a
# current folder ¥ a backslash of its own, so that the parent's a.txt was
# moved, and a current folder café became its neighbour cafe. Wine's texts
# are in Japanese here, so each line is checked up to its code.
refused="Full-path:Failed(1113) "
texts() { LC_ALL=C sed 's/(1113) .*/(1113) /'; }
refuses "a current folder named by the yen sign" "mkdir ¥ && touch a.txt ¥/a.txt" ¥ a.txt a.txt a.txt
refuses "a current folder beside its look-alike" "mkdir cafe café && touch cafe/a.txt café/a.txt" café \
    a.txt a.txt a.txt

# Code page 949, whose best fit for the won sign is a backslash too.
stop_wine
if ! localedef -i ko_KR -f UTF-8 "$locales/ko_KR.UTF-8" >/dev/null 2>&1 && [ ! -d "$locales/ko_KR.UTF-8" ]; then
    skipped "code page 949 (localedef cannot build ko_KR.UTF-8)"
    report wine_names
    exit
fi
{ export LC_ALL=ko_KR.UTF-8; } 2>/dev/null
refuses "a current folder named by the won sign" "mkdir ₩ && touch a.txt ₩/a.txt" ₩ a.txt a.txt a.txt

report wine_names

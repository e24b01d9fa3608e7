#!/usr/bin/env bash
# Kills binlo with SIGKILL at random moments of long runs, again and again,
# and then accounts for every file: none may be lost or left half-trashed,
# and no info file may be left empty or partly written.
set -u
binlo=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
enter_sandbox binlo-kill
count=0
for folder in d0 d1 d2; do
    mkdir "$folder"
    for i in $(seq 1000); do
        printf '%s' "$folder/f$i" > "$folder/f$i"
        count=$((count + 1))
    done
done

for _ in $(seq 24); do
    mapfile -t left < <(find d0 d1 d2 -type f | sort -R)
    [ "${#left[@]}" -eq 0 ] && break
    "$binlo" "${left[@]}" >/dev/null &
    sleep "0.0$((RANDOM % 9 + 1))"
    kill -KILL $! 2>/dev/null
    wait $! 2>/dev/null
done
python3 "$here/account.py" "$root/work" "$HOME/.local/share/Trash" "$count" || exit 1

# Concurrent runs trashing items of one name all succeed, each under its own entry.
for p in $(seq 8); do
    for i in $(seq 100); do
        mkdir -p "c$p/$i"
        printf '%s' "c$p/$i/note.txt" > "c$p/$i/note.txt"
    done
done
for p in $(seq 8); do
    # shellcheck disable=SC2035  # the folders are named by number, and the names are the transcript's
    (cd "c$p" && "$binlo" */note.txt > "$root/out$p") &
done
wait
moved=$(cat "$root"/out* | grep -c ' ... Deleted(Moved)$')
[ "$moved" -eq 800 ] || { echo "FAIL: $moved of 800 concurrent trashes reported moved"; exit 1; }
python3 "$here/account.py" "$root/work" "$HOME/.local/share/Trash" "$((count + 800))"

#!/usr/bin/env python3
"""The states a crash can leave on an ext4 without a journal, and the count
of what each leaves restorable.

Without a journal there is no power cut to simulate: the shutdown ioctl
still lets metadata through. So the states are built instead. A run of the
command goes to its end on a fresh image; the image is copied as the run
left it, then `sync -f` writes back the rest and the image is copied again.
The blocks that differ are written back in no particular order, so a crash
can leave any subset of them on disk: the states tried are none and all of
them, each one alone, all but each one, and random subsets. Each state is checked with
`e2fsck -fy`, as at the next boot, mounted, and every item counted
(trash_count.py says how).

Without a journal a rename itself is not atomic, for any tool: a state may
hold the rename's new entry without its removal (the item in both places)
or the removal without the new entry (e2fsck puts the item in lost+found).
Those are counted apart ("in both", "in neither place") and shown; an item
in files/ without its info file, or an info file that is not complete, is
what the command can prevent, and fails the state.

Run as root inside a private mount namespace (crash_states.sh sees to both).
Usage: crash_states.py SCRATCH ITEMS RANDOM_STATES COMMAND...
Prints a line of counts for every failing state and a total; exits 1 when
any state fails, 2 when the run moved nothing, and 77 when no ext4 image
can be loop-mounted here. CRASH_STATES_SEED picks the random subsets again."""
import concurrent.futures
import os
import random
import subprocess
import sys

import loop_images
from trash_count import Count, Layout

KIND = "ext4-no-journal"
BLOCK = 4096  # mkfs.ext4's block size from 512 MiB up
SIZE = 512 << 20
CANNOT_MOUNT = 77

scratch, items, random_states, command = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
image, mount_point = os.path.join(scratch, "image"), os.path.join(scratch, "mnt")
left, synced = os.path.join(scratch, "left.img"), os.path.join(scratch, "synced.img")
# States are checked side by side, each worker on its own image and mount point.
WORKERS = min(6, os.cpu_count() or 1)


def copy(source, target):
    subprocess.run(["cp", "--sparse=always", source, target], check=True)


def run_to_the_end():
    """Returns the copies as the run left the image and after write-back."""
    layout = Layout(mount_point, items)
    try:
        layout.make_items()
        layout.start(command).wait()
        copy(image, left)
        subprocess.run(["sync", "-f", mount_point], check=True)
        copy(image, synced)
        moved = layout.moved_so_far()
    finally:
        loop_images.unmount(mount_point)
    return moved


def changed_blocks():
    changed = []
    with open(left, "rb") as before, open(synced, "rb") as after:
        for chunk_start in range(0, SIZE, 256 * BLOCK):
            old, new = before.read(256 * BLOCK), after.read(256 * BLOCK)
            if old == new:
                continue
            for offset in range(0, len(new), BLOCK):
                if old[offset:offset + BLOCK] != new[offset:offset + BLOCK]:
                    changed.append((chunk_start + offset) // BLOCK)
    return changed


def subsets(changed, seed):
    """(name, blocks) of every state to try."""
    rng = random.Random(seed)
    yield "none written back", []
    yield "all written back", changed
    for block in changed:
        yield f"only block {block}", [block]
        yield f"all but block {block}", [b for b in changed if b != block]
    for n in range(random_states):
        yield f"random subset {n + 1}", [b for b in changed if rng.random() < 0.5]


def build_state(blocks, state):
    copy(left, state)
    with open(synced, "rb") as after, open(state, "r+b") as target:
        for block in blocks:
            after.seek(block * BLOCK)
            target.seek(block * BLOCK)
            target.write(after.read(BLOCK))


def count_state(numbered):
    """The count, or what kept the state from being counted. Each state has
    an image of its own name: mount would reuse a loop device still bound
    to a file of the same name, and with it that device's stale cache."""
    number, blocks = numbered
    state, state_mount = os.path.join(scratch, f"state{number}.img"), os.path.join(scratch, f"mnt{number}")
    build_state(blocks, state)
    check = subprocess.run(["e2fsck", "-fy", state], capture_output=True, text=True)
    if check.returncode >= 4:
        return None, f"e2fsck left errors (status {check.returncode}): {check.stdout.strip()[-300:]}"
    loop_images.mount(KIND, state, state_mount, read_only=True)
    try:
        return Count(Layout(state_mount, items, made_at=mount_point)), None
    finally:
        loop_images.unmount(state_mount)
        os.remove(state)
        os.rmdir(state_mount)


def main():
    try:
        loop_images.make_and_mount(KIND, image, mount_point, SIZE, inodes=items * 3 + 1000)
    except loop_images.CannotMount as reason:
        print(f"SKIPPED: {reason}")
        sys.exit(CANNOT_MOUNT)
    moved = run_to_the_end()
    changed = changed_blocks()
    seed = int(os.environ.get("CRASH_STATES_SEED", random.SystemRandom().randrange(1 << 32)))
    name = os.path.basename(command[0])
    print(f"{name} on ext4 without a journal: {moved} of {items} moved; {len(changed)} blocks written back "
          f"after the run; seed {seed}", flush=True)
    tried = failed = 0
    totals = dict(lost=0, neither=0, unlisted=0, both=0)
    states = list(subsets(changed, seed))
    with concurrent.futures.ProcessPoolExecutor(WORKERS) as pool:
        counted = list(pool.map(count_state, enumerate(blocks for _, blocks in states)))
    for (title, _), (count, error) in zip(states, counted):
        tried += 1
        if error:
            failed += 1
            print(f"  {title}: {error}", flush=True)
            continue
        for key in totals:
            totals[key] = max(totals[key], getattr(count, key))
        if count.failed(journalled=False):
            failed += 1
            count.report(f"  {title}")
    print(f"{name} on ext4 without a journal, {tried} crash states: {failed} failed; at worst "
          f"{totals['lost']} of {items} lost, {totals['unlisted']} trash entries without a complete info file, "
          f"{totals['neither']} in neither place (in lost+found), {totals['both']} in both places", flush=True)
    sys.exit(1 if failed else 2 if moved == 0 else 0)


main()

// The FreeDesktop trash, as the Linux layer's stand-ins for the Windows
// services use it. Everything under this folder speaks the trash's format
// or serves only it; nothing here knows of Windows.
//
// The protocol of one item, written down once here; the files named carry
// out each step.
//
// Its states. At every instant the item is where it was or in files/ with a
// complete info file on stable storage:
//
//   looked at       the item in its folder, no info file of ours;
//   info unnamed    the info file written and settled while it has no name
//                   (O_TMPFILE): a kill leaves nothing, as the kernel drops
//                   a file without a name;
//   info named      linked into info/ under the name chosen for files/,
//                   as durable as its contents; the item still where it was;
//   in the trash    renamed into files/ under that name: restorable;
//   undone          the move failed: the info file is unlinked again, what
//                   was made for the item is taken away, and the item is
//                   where it was.
//
// Its calling order (TrashItemIn):
//
//   1. Look (Item.h): one lstat of the name in the folder the caller's look
//      holds open; every later step works from that folder and what this
//      look learnt, never from a path again. The current folder and those
//      above it are refused first (Refusals.h). The item's turn begins
//      (PreparedInfo.h).
//   2. Route: the mount of the item's folder chooses the trash, the home
//      trash for its own mount, else the trash on the top folder of that
//      mount (Topdir.h). Every trash of ours on that mount is surveyed, so
//      that the guard knows them all (KnownTrashes.h).
//   3. Prepare the trash (TrashDirectory.h): opened, made private where
//      missing, files/ and info/ held open; once per trash and run.
//   4. Refuse a trash, anything in one and any folder above one, by
//      identity (Refusals.h, TrashGuard.h).
//   5. Name (TrashName.h): the item's own name first, then names with a
//      random tag (RandomTag.h). A name seen taken in files/ is given up
//      before any info file names it.
//   6. Info file (InfoFile.h): written unnamed, or taken from those prepared
//      ahead (PreparedInfo.h); its barrier (Barrier.h); then named with
//      linkat, which fails with EEXIST on a taken name as O_EXCL does and
//      sends us back to 5. Where unnamed files are refused, the exclusive
//      create stands in.
//   7. Rename into files/, relative to the look's folder, with
//      RENAME_NOREPLACE: EEXIST undoes the info file and goes back to 5.
//   8. Or undo. A home trash whose rename crosses mounts sends the item to
//      its mount's own trash (3); a trash another run removed meanwhile is
//      prepared afresh (3); any other failure is the item's outcome.
#pragma once

#include <string>

// Moves the entry `name` of the folder open as `folder`; its info file names
// where it really is, the folder's path as the kernel names it and `name`.
// Returns 0, or the errno value of a failure that left the item where it
// was; its info file is removed again, unless the filesystem refuses even
// that.
int TrashItemIn(int folder, const std::string& name);

struct TrashDirectory;

// The path an info file's Path= line gives for the item at `path` moved
// into a trash whose Path lines are relative to `topdir` (empty for the
// home trash): the same routine for an item's turn and for an info file
// prepared ahead of it.
std::string InfoPathOf(const std::string& topdir, const std::string& path);

// The trash code keeps, for the rest of the run, the trashes it prepared and
// what it learnt of the mounts and of the directories above the items. This
// closes and forgets all of it, so the next use looks afresh, as it must
// once mounts have changed.
void ForgetTrashesAndMounts();

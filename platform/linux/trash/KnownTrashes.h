// The trashes this run knows of: those it prepared, held open for the rest
// of the run, the home trash's whereabouts, and our trashes found on each
// filesystem an item came from.
#pragma once

#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/Topdir.h"
#include "platform/linux/trash/TrashDirectory.h"

// The home trash, created when missing; null with *error set when it cannot be used.
TrashDirectory* HomeTrash(int* error);

// Where the home trash is, or would be made, without making it: its mount,
// and as much of its chain as exists.
int HomeTrashWhereabouts(const TrashWhereabouts** whereabouts);

// The trash of the filesystem whose top folder is `topdir`: $topdir/.Trash/$uid
// behind a sticky .Trash, else $topdir/.Trash-$uid; null with *error set when
// neither can be used safely.
TrashDirectory* TopdirTrash(const Topdir& topdir, int* error);

// True when `item`, in the directory `parent` (whose ancestry is loaded),
// is a trash this run knows of (the home trash, made or not, included),
// lies inside one, or lies above one.
int IsTrashOrAround(FileIdentity item, FileIdentity parent, bool* around);

// Makes the trashes of ours on the filesystem mounted at `topdir` known to
// IsTrashOrAround, whether or not an item goes into them; nothing is made.
// A folder that another user owns is no trash of ours, whatever its name.
int SurveyTrashesOn(const Topdir& topdir);

// True when files/ or info/ of `trash` has been removed since it was
// prepared, as another run does with the trash it made and then found no use
// for; the trash is then forgotten, and may be prepared again.
bool ForgetTrashIfRemoved(TrashDirectory* trash);

// An item now lives in `trash`, so what was made for it stays.
void KeepTrash(TrashDirectory* trash);

// Takes away, when the trash still holds nothing of ours, the directories
// made for it, and forgets it.
void DropUnusedTrash(TrashDirectory* trash);

// Closes every prepared trash and forgets it; the mounts and the directories
// above the items are forgotten apart (ForgetTrashesAndMounts does both).
void ForgetTrashDirectories();

// The trash directories a run moves items into, each prepared once and held
// open, so that every item after the first costs no lookup of its own and no
// path can be swapped in between check and use.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/linux/trash/Identity.h"

// The top folder of a mount, held open: a trash on that filesystem is
// opened from it, never from its path, which a later mount may cover.
struct Topdir {
    std::string path;  // the mount point, as the kernel names it
    int fd = -1;
    FileIdentity identity;
};

struct TrashDirectory {
    // Where it is, relative to `base` (the held top folder of its mount, or
    // the current folder for the home trash's absolute path), so that what
    // was made for it can be taken away again.
    std::string root;
    int base = AT_FDCWD;
    std::string topdir;  // the mount point its Path lines are relative to; empty for the home trash
    int files = -1;
    int info = -1;
    MountIdentity mount;
    // The trash directory, then each directory above it up to the root.
    std::vector<FileIdentity> chain;
    FileIdentity filesIdentity;
    FileIdentity infoIdentity;
    // False for the home trash's whereabouts while only the folder it
    // would be made in exists.
    bool exists = true;
    // The directories made for it, outermost first, relative to `base`,
    // until an item is kept in it.
    std::vector<std::string> created;

    TrashDirectory() = default;
    TrashDirectory(const TrashDirectory&) = delete;
    TrashDirectory& operator=(const TrashDirectory&) = delete;
    ~TrashDirectory();
};

// The home trash, created when missing; null with *error set when it cannot be used.
TrashDirectory* HomeTrash(int* error);

// Where the home trash is, or would be made, without making it: its mount,
// and as much of its chain as exists.
int HomeTrashWhereabouts(const TrashDirectory** whereabouts);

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

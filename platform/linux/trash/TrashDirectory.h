// A trash directory, opened and prepared: files/ and info/ held open, so
// that every item after the first costs no lookup of its own and no path
// can be swapped in between check and use.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/linux/trash/TrashWhereabouts.h"

struct Topdir;

// Its whereabouts, learnt as it is prepared, guard it as those of a trash
// that is not prepared do.
struct TrashDirectory : TrashWhereabouts {
    // Where it is, relative to `base` (the held top folder of its mount, or
    // the current folder for the home trash's absolute path), so that what
    // was made for it can be taken away again.
    std::string root;
    int base = AT_FDCWD;
    std::string topdir;  // the mount point its Path lines are relative to; empty for the home trash
    int files = -1;
    int info = -1;
    // The directories made for it, outermost first, relative to `base`,
    // until an item is kept in it.
    std::vector<std::string> created;

    TrashDirectory() = default;
    TrashDirectory(const TrashDirectory&) = delete;
    TrashDirectory& operator=(const TrashDirectory&) = delete;
    ~TrashDirectory();
};

// Opens the home trash into `trash`, creating it when missing.
int OpenHomeTrash(TrashDirectory* trash);

// Opens into `trash` the trash of the filesystem whose top folder is
// `topdir`: $topdir/.Trash/$uid behind a sticky .Trash, else
// $topdir/.Trash-$uid.
int OpenTopdirTrash(const Topdir& topdir, TrashDirectory* trash);

// Closes files/ and info/.
void CloseTrash(TrashDirectory* trash);

// Takes away what was made for `trash` while it holds nothing.
void RemoveCreated(TrashDirectory* trash);

// The trash directories a run moves items into, each prepared once and held
// open, so that every item after the first costs no lookup of its own and no
// path can be swapped in between check and use.
#pragma once

#include <sys/types.h>

#include <string>

struct TrashDirectory {
    std::string root;    // its real path, so items within it can be refused
    std::string topdir;  // the mount point its Path lines are relative to; empty for the home trash
    int files = -1;
    int info = -1;
    dev_t device = 0;
};

// The home trash, created when missing; null with *error set when it cannot be used.
const TrashDirectory* HomeTrash(int* error);

// The trash of the filesystem mounted at `topdir`: $topdir/.Trash/$uid behind
// a sticky .Trash, else $topdir/.Trash-$uid; null with *error set when
// neither can be used safely.
const TrashDirectory* TopdirTrash(const std::string& topdir, int* error);

// Closes every prepared trash, so the next use looks afresh.
void ForgetTrashDirectories();

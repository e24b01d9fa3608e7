// The top folder of the mount an item's folder is on, whose trash takes the
// items of that mount that the home trash cannot.
#pragma once

#include <string>

#include "platform/linux/trash/Identity.h"

struct Item;

// The top folder of a mount, held open: a trash on that filesystem is
// opened from it, never from its path, which a later mount may cover.
struct Topdir {
    std::string path;  // the mount point, as the kernel names it
    int fd = -1;
    FileIdentity identity;
};

// Sets item->topdir to the top folder of the mount of the item's folder.
int TopdirOf(Item* item);

// Closes the top folder kept for the last item's mount, and lets the mount
// table be read again.
void ForgetLastTopdir();

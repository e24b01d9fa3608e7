// The file names the walk over the arguments is going to hand over, in
// order, so that the trash can prepare for them ahead of their turn.
#pragma once

#include <cstddef>

// Records the argument vector the entry routine will walk; it is read, not
// copied, so that ten thousand names cost no memory of their own.
void RecordUpcomingNames(int argc, char** argv);

// The first file name at or after the argument at `*position` (0 for the
// first after the program's name), with `*position` moved past it; null
// when none is left. Options are skipped; from "/S" on nothing is moved, so
// no name after it is given.
const char* NextUpcomingName(size_t* position);

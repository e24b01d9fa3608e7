// The file names the walk over the arguments is going to hand over, in
// order, so that the trash can prepare for them ahead of their turn.
#pragma once

#include <cstddef>

// Records the argument vector the entry routine will walk. Options are
// skipped; from "/S" on nothing is moved, so no name after it is recorded.
void RecordUpcomingNames(int argc, char** argv);

// The index-th recorded file name (from 0), or null past the last one.
const char* UpcomingName(size_t index);

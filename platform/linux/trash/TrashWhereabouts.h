// Where a trash is and what lies above it, learnt without opening files/
// and info/ and without making anything: what the guard on trashes needs of
// a trash this run has not prepared.
#pragma once

struct TrashDirectory;

// The home trash's whereabouts, or those of the folder it would be made in.
int FindHomeWhereabouts(TrashDirectory* where);

// The whereabouts of the trash directory open as `fd`; `whole` is false
// when `fd` is only the folder it would be made in.
int LearnWhereabouts(int fd, bool whole, TrashDirectory* where);

#include "platform/posix/NamedItems.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/SystemCalls.h"
#include "platform/posix/Wildcard.h"

// An entry that exists literally is found as itself, even with "*" or "?" in
// its name. Only when nothing has that name do the wildcards match; any
// other reason lstat gives, such as a folder that may not be searched, is
// the answer, since the matches would be looked for in that same folder.
// A name without wildcards needs no look here: it can only be itself.
int WhatNameDenotes(const char* name, NameDenotes* denotes)
{
    *denotes = NameDenotes::Itself;
    if (!HasWildcard(name))
        return 0;
    struct stat status;
    if (sys::fstatat(AT_FDCWD, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    *denotes = NameDenotes::Matches;
    return 0;
}

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/NamedItems.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/Wildcard.h"

namespace {

// A search is only ever closed again: the program asks whether something
// exists, and nothing more of what was found.
struct Search {};

// The first match is enough to tell that something exists, so a pattern
// over a large folder is tested without holding its matches.
// The entry is looked for in the folder that the look at the name holds, and
// what lstat said of it is left in the look for the move of that entry.
int FindEntry(const char* name)
{
    const Look& look = LookFor(name);
    // An earlier test's status is no answer of this one, whatever it finds.
    DropFoundStatus();
    NameDenotes denotes;
    if (int error = WhatNameDenotes(name, look, &denotes))
        return error;
    struct stat status;
    if (denotes == NameDenotes::Matches) {
        std::string found;
        return FirstMatch(look.folder, look.name, &found, &status);
    }
    if (sys::fstatat(look.folder, look.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    KeepFoundStatus(look, status);
    return 0;
}

Search* NewSearch(const char* name, int* error)
{
    try {
        if ((*error = FindEntry(name)) != 0)
            return nullptr;
        return new Search{};
    } catch (const std::bad_alloc&) {
        *error = ENOMEM;
        return nullptr;
    }
}

}  // namespace

// The test is lstat's: a link is found as itself, a dangling one included.
// The find data is left as it was, since the program reads nothing of it.
HANDLE FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA*)
{
    int error = 0;
    Search* search = NewSearch(name, &error);
    if (search == nullptr) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

BOOL FindClose(HANDLE search)
{
    delete static_cast<Search*>(search);
    return 1;
}

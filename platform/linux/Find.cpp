#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/NamedItems.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/Wildcard.h"

namespace {

struct Search {
    std::string found;
};

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

void Describe(std::string_view name, const struct stat& status, WIN32_FIND_DATAA* findData)
{
    std::memset(findData, 0, sizeof *findData);
    findData->dwFileAttributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    uint64_t size = static_cast<uint64_t>(status.st_size);
    findData->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    findData->nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(findData->cFileName, name.data(), std::min<size_t>(name.size(), MAX_PATH - 1));
}

// The first match is enough to tell that something exists, so a pattern
// over a large folder is tested without holding its matches.
// The entry is looked for in the folder that the look at the name holds.
int FindEntry(const char* name, std::string* found, struct stat* status)
{
    const Look& look = LookFor(name);
    NameDenotes denotes;
    if (int error = WhatNameDenotes(name, look, &denotes))
        return error;
    if (denotes == NameDenotes::Matches)
        return FirstMatch(look.folder, look.name, found, status);
    *found = LastComponent(name);
    return sys::fstatat(look.folder, look.name.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

Search* NewSearch(const char* name, WIN32_FIND_DATAA* findData, int* error)
{
    try {
        std::string found;
        struct stat status;
        if ((*error = FindEntry(name, &found, &status)) != 0)
            return nullptr;
        Describe(found, status, findData);
        return new Search{found};
    } catch (const std::bad_alloc&) {
        *error = ENOMEM;
        return nullptr;
    }
}

}  // namespace

// The test is lstat's: a link is found as itself, a dangling one included.
HANDLE FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA* findData)
{
    int error = 0;
    Search* search = NewSearch(name, findData, &error);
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

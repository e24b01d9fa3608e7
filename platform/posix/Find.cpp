/*
 * Answers the Win32-style search for a name with lstat data. FindEntry settles which entry the
 * name stands for, Describe turns its status into the find data, and the handle returned is a heap
 * object that FindClose releases. A search yields one entry, and a failure is reported through
 * SetLastError.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/LastError.h"
#include "platform/posix/Paths.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Wildcard.h"

namespace {

struct Search {
    std::string found;
};

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

void Describe(const std::string& path, const struct stat& status, WIN32_FIND_DATAA* findData)
{
    std::memset(findData, 0, sizeof *findData);
    findData->dwFileAttributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    uint64_t size = static_cast<uint64_t>(status.st_size);
    // The size is split into two 32-bit halves: 5368709120 bytes give 1 here and 1073741824 below.
    findData->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    findData->nFileSizeLow = static_cast<DWORD>(size);
    std::string_view name = LastComponent(path);
    // A longer name is cut to MAX_PATH - 1 bytes; the zeroing above supplies its terminator.
    std::memcpy(findData->cFileName, name.data(), std::min<size_t>(name.size(), MAX_PATH - 1));
}

// A name that exists literally is found as itself, even with "*" or "?" in
// it; only otherwise do the wildcards match.
int FindEntry(const char* name, std::string* found, struct stat* status)
{
    if (sys::fstatat(AT_FDCWD, name, status, AT_SYMLINK_NOFOLLOW) == 0) {
        *found = name;
        return 0;
    }
    int error = errno;
    if (error != ENOENT || !HasWildcard(name))
        return error;
    for (const std::string& match : ExpandWildcard(name)) {
        // A match may vanish after the expansion, so the first one that can still be examined
        // wins.
        if (sys::fstatat(AT_FDCWD, match.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0) {
            *found = match;
            return 0;
        }
    }
    return ENOENT;
}

}  // namespace

// The test is lstat's: a link is found as itself, a dangling one included.
HANDLE FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA* findData)
{
    std::string found;
    struct stat status;
    if (int error = FindEntry(name, &found, &status)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    Describe(found, status, findData);
    // The caller owns this until it passes it to FindClose.
    return new Search{found};
}

BOOL FindClose(HANDLE search)
{
    delete static_cast<Search*>(search);
    return 1;
}

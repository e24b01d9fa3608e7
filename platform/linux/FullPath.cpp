#include "platform/linux/FullPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"

namespace {

int CurrentDirectory(std::string* directory)
{
    char buffer[PATH_MAX];
    if (sys::getcwd(buffer, sizeof buffer) == nullptr)
        return errno;
    *directory = buffer;
    return 0;
}

// A name whose directories do not exist is joined as written, so that the
// existence test that follows reports it missing.
int PlainJoin(std::string_view name, std::string* full)
{
    if (!name.empty() && name[0] == '/') {
        *full = name;
        return 0;
    }
    std::string directory;
    if (int error = CurrentDirectory(&directory))
        return error;
    *full = JoinPath(directory, name);
    return 0;
}

// The directory is resolved as the kernel resolves it, so "link/.." goes
// where the kernel goes and not where string editing would.
int RealDirectory(std::string_view directory, std::string* real)
{
    if (directory.empty())
        return CurrentDirectory(real);
    char buffer[PATH_MAX];
    if (sys::realpath(std::string(directory).c_str(), buffer) == nullptr)
        return errno;
    *real = buffer;
    return 0;
}

bool IsMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

// "." and ".." name the directory they reach, so the whole name is resolved.
// A name without a folder part is joined to the current folder itself.
int ResolveEntry(std::string_view name, std::string* full, std::string* current)
{
    std::string_view last = LastComponent(name);
    bool reachesDirectory = last == "." || last == "..";
    std::string_view directory = reachesDirectory ? name : DirectoryPart(name);
    std::string real;
    int error = RealDirectory(directory, &real);
    if (IsMissing(error))
        return PlainJoin(name, full);
    if (error)
        return error;
    *full = reachesDirectory ? real : JoinPath(real, last);
    if (directory.empty())
        *current = real;
    return 0;
}

bool ReachesDirectory(const char* name)
{
    struct stat status;
    return sys::fstatat(AT_FDCWD, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// Trailing slashes are dropped when the name reaches a directory ("dir/", or
// "link/" for a link to one, which names the link itself). Otherwise one is
// kept, so that "file/" names nothing, as it does for the kernel.
int AbsolutePathOf(const char* name, std::string* full, std::string* current)
{
    current->clear();
    std::string_view core(name);
    if (core.empty())
        return ENOENT;
    while (core.size() > 1 && core.back() == '/')
        core.remove_suffix(1);
    bool slashed = core.size() < std::strlen(name);
    if (int error = ResolveEntry(core, full, current))
        return error;
    if (slashed && !ReachesDirectory(name))
        *full += '/';
    return 0;
}

int AbsolutePathOf(const char* name, std::string* full)
{
    std::string current;
    return AbsolutePathOf(name, full, &current);
}

namespace {

// The look at the name is taken here, where the name is still as the user
// gave it: the existence test and the move that follow for this full path
// work from the folder it holds.
int FullPathAndLook(const char* name, std::string* full)
{
    try {
        std::string current;
        if (int error = AbsolutePathOf(name, full, &current))
            return error;
        TakeLook(name, *full, current);
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

}  // namespace

DWORD GetFullPathNameA(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    std::string full;
    if (int error = FullPathAndLook(name, &full)) {
        SetLastError(static_cast<DWORD>(error));
        return 0;
    }
    // A path that does not fit is not copied; the size it needs is returned.
    if (full.size() + 1 > bufferLength)
        return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart != nullptr) {
        size_t last = full.rfind('/') + 1;
        *filePart = last < full.size() ? buffer + last : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

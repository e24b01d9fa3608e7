#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/FullPath.h"
#include "platform/posix/LastError.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Trash.h"
#include "platform/posix/Wildcard.h"

namespace {

// A name that exists literally is one item; otherwise its wildcards stand
// for every entry they match.
std::vector<std::string> ItemsNamedBy(const std::string& name)
{
    struct stat status;
    if (!HasWildcard(name) || sys::fstatat(AT_FDCWD, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return {name};
    return ExpandWildcard(name);
}

// The callers hand over full paths; a relative one is resolved as the
// full-path service would.
int TrashName(const char* name)
{
    std::string full = name;
    if (name[0] != '/') {
        if (int error = ResolveFullPath(name, &full))
            return error;
    }
    std::vector<std::string> items = ItemsNamedBy(full);
    if (items.empty())
        return ENOENT;
    for (const std::string& item : items) {
        if (int error = TrashItem(item))
            return error;
    }
    return 0;
}

// Only a delete that may be undone is ours to do: this layer moves items to
// the trash and has no way, and no wish, to erase anything.
bool IsRecycleRequest(const SHFILEOPSTRUCTA* request)
{
    return request != nullptr && request->wFunc == FO_DELETE && (request->fFlags & FOF_ALLOWUNDO) &&
           request->pFrom != nullptr && request->pFrom[0] != '\0';
}

}  // namespace

// The list is NUL-separated and ends with an empty name. The first failure
// stops the request, and the names after it stay where they are.
int SHFileOperationA(SHFILEOPSTRUCTA* request)
{
    if (!IsRecycleRequest(request)) {
        SetLastError(EINVAL);
        return static_cast<int>(EINVAL);
    }
    request->fAnyOperationsAborted = 0;
    for (const char* name = request->pFrom; *name != '\0'; name += std::strlen(name) + 1) {
        if (int error = TrashName(name)) {
            SetLastError(static_cast<DWORD>(error));
            return error;
        }
    }
    return 0;
}

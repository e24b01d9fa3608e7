#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/NamedItems.h"
#include "platform/linux/Wildcard.h"
#include "platform/linux/trash/Trash.h"

namespace {

// Running out of memory fails the one match, as any other error would.
int TrashMatch(int folder, const Matches& matches, uint32_t start)
{
    try {
        return TrashItemIn(folder, matches.names.c_str() + start);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// Each match is an item of its own: one that cannot be moved keeps none of
// the others from going, and the first failure is the one reported. All are
// taken from the folder the look holds, however its path changes meanwhile.
int TrashMatches(const Look& look)
{
    Matches matches;
    if (int error = ListMatches(look.folder, look.name, &matches))
        return error;
    if (matches.starts.empty())
        return ENOENT;
    int firstError = 0;
    for (uint32_t start : matches.starts) {
        int error = TrashMatch(look.folder, matches, start);
        if (firstError == 0)
            firstError = error;
    }
    return firstError;
}

// The callers hand over full paths, and the look the full-path service took
// for the path serves; a name not looked at is looked at now, a relative one
// from the current folder.
int TrashNamedItems(const char* name)
{
    const Look& look = LookFor(name);
    NameDenotes denotes;
    if (int error = WhatNameDenotedWhenFound(name, look, &denotes))
        return error;
    return denotes == NameDenotes::Matches ? TrashMatches(look) : TrashItemIn(look.folder, look.name);
}

// Running out of memory is an error like any other, reported on the line;
// nothing that could not be allocated has been moved. No exception ends the
// run: the names after this one are still handled.
int TrashListedName(const char* name)
{
    try {
        return TrashNamedItems(name);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (const std::exception&) {
        return EIO;
    }
}

// Only a delete that may be undone is ours to do: this layer moves items to
// the trash and has no way, and no wish, to erase anything.
bool IsUndoableDelete(const SHFILEOPSTRUCTA* request)
{
    return request != nullptr && request->wFunc == FO_DELETE && (request->fFlags & FOF_ALLOWUNDO) &&
           request->pFrom != nullptr && request->pFrom[0] != '\0';
}

// The program hands over one name per request, so that each line reports
// one item; a list of several is no request of its.
bool IsRecycleRequest(const SHFILEOPSTRUCTA* request)
{
    return IsUndoableDelete(request) && request->pFrom[std::strlen(request->pFrom) + 1] == '\0';
}

}  // namespace

// The list is NUL-separated and ends with an empty name; it holds the one
// name to be moved.
int SHFileOperationA(SHFILEOPSTRUCTA* request)
{
    if (!IsRecycleRequest(request)) {
        SetLastError(EINVAL);
        return static_cast<int>(EINVAL);
    }
    request->fAnyOperationsAborted = 0;
    if (int error = TrashListedName(request->pFrom)) {
        SetLastError(static_cast<DWORD>(error));
        return error;
    }
    return 0;
}

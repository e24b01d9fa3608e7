#include "platform/Platform.h"

#undef FindFirstFileA

namespace {

bool IsFolderOrParent(const char* name)
{
    return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0;
}

}  // namespace

// For a pattern such as "folder\*" the find service also returns "." and
// "..", the folder itself and its parent. Neither is what the pattern named,
// and the shell's delete skips both, so they do not make anything exist.
HANDLE CheckedFindFirstFile(LPCSTR path, LPWIN32_FIND_DATAA found)
{
    HANDLE search = FindFirstFileA(path, found);
    while (search != INVALID_HANDLE_VALUE && IsFolderOrParent(found->cFileName)) {
        if (!FindNextFileA(search, found)) {
            FindClose(search);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    return search;
}

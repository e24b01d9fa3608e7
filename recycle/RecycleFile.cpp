#include "recycle/RecycleFile.h"

#include <cstring>

#include "front/Switches.h"
#include "recycle/Transcript.h"

namespace {

// The full-path service is told of 510 bytes so that the two NULs ending the
// shell's list of names, written at the path's length and behind it, still
// fit in the buffer.
constexpr DWORD PathBufferSize = 512;
constexpr DWORD PathRoom = 510;
constexpr DWORD LongestPath = PathRoom - 1;

constexpr FILEOP_FLAGS RecycleFlags =
    FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO;

// The length of the full path, or 0 once the failure is written on the line.
// A path that did not fit is a failure too: the buffer does not hold it, and
// the list terminator would land past its end.
DWORD FullPathOrReport(const char* name, char* path)
{
    LPSTR filePart = nullptr;
    DWORD length = GetFullPathNameA(name, PathRoom, path, &filePart);
    if (length == 0) {
        DWORD code = GetLastError();
        Write("Full-path:Failed");
        PrintLastError(code);
        return 0;
    }
    if (length > LongestPath) {
        Write("Full-path:Failed");
        PrintLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return length;
}

// Whatever the find service refuses counts as absent, for any reason.
bool Exists(const char* path)
{
    WIN32_FIND_DATAA findData;
    HANDLE search = FindFirstFileA(path, &findData);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

SHFILEOPSTRUCTA RecycleRequest(char* path, DWORD length)
{
    path[length] = '\0';
    path[length + 1] = '\0';
    SHFILEOPSTRUCTA request;
    request.hwnd = OwnerWindow;
    request.wFunc = FO_DELETE;
    request.pFrom = path;
    request.pTo = nullptr;
    request.fFlags = RecycleFlags;
    request.hNameMappings = nullptr;
    request.lpszProgressTitle = nullptr;
    return request;
}

}  // namespace

int RecycleFile(const char* name)
{
    char path[PathBufferSize];
    DWORD length = FullPathOrReport(name, path);
    if (length == 0)
        return -1;
    if (FullPathMode)
        Write(std::string_view(path, length), " ... ");
    if (!Exists(path)) {
        WriteLine("Not Exist");
        return -1;
    }
    SHFILEOPSTRUCTA request = RecycleRequest(path, length);
    if (SkipMode) {
        WriteLine("Skipped");
        return 0;
    }
    if (SHFileOperationA(&request) != 0) {
        DWORD code = GetLastError();
        Write("OP-Faild");
        PrintLastError(code);
        return -1;
    }
    WriteLine("Deleted(Moved)");
    return 0;
}

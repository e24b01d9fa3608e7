// The real Win32 declarations, from the toolchain's headers.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

// The shell's own delete may erase an item it cannot recycle and still
// report success, and it leaves the last-error code alone. Callers get this
// one instead: zero only when the item is in the Recycle Bin, otherwise
// non-zero with a last-error code that describes the failure.
int RecycleShellOperation(LPSHFILEOPSTRUCTA request);
#define SHFileOperationA RecycleShellOperation

// The system's ANSI full path is converted with best fit, current folder
// included, and may change a pattern's last component. This one builds the
// path in UTF-16 and gives its exact ANSI form, or zero with a reason in the
// last-error code: 1113 for a name whose argument or whose full path the
// ANSI code page cannot hold exactly, 123 for a pattern that resolution
// would change. Wine's own service can fail without giving a reason.
DWORD CheckedFullPathName(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
#define GetFullPathNameA CheckedFullPathName

// Whether a full path names anything; "." and "..", which the system's find
// service counts among a pattern's matches, do not count.
HANDLE CheckedFindFirstFile(LPCSTR path, LPWIN32_FIND_DATAA found);
#define FindFirstFileA CheckedFindFirstFile

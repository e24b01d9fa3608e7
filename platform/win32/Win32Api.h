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

// Wine's full-path service can fail without setting the last-error code, so
// the reason reported would be whatever the thread held before. This one
// always leaves a reason when it returns zero, and refuses an argument that
// the ANSI code page could not hold exactly.
DWORD CheckedFullPathName(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
#define GetFullPathNameA CheckedFullPathName

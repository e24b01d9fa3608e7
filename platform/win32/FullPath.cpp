#include "platform/Platform.h"
#include "platform/win32/AnsiArguments.h"

#undef GetFullPathNameA

// A name the ANSI code page could not hold is not the name the user typed,
// so nothing is looked up for it.
DWORD CheckedFullPathName(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    if (IsInexact(name)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetFullPathNameA(name, bufferLength, buffer, filePart);
    if (length == 0 && GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_INVALID_NAME);
    return length;
}

#include "platform/Platform.h"

#undef GetFullPathNameA

DWORD ResolveFullPathName(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetFullPathNameA(name, bufferLength, buffer, filePart);
    if (length == 0 && GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_INVALID_NAME);
    return length;
}

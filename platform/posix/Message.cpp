#include <cstdlib>
#include <cstring>

#include "platform/Platform.h"
#include "platform/posix/LastError.h"

// The system's text for a code is the C library's own description of that
// errno value; a code it does not know has no text at all.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD code, DWORD, LPSTR buffer, DWORD, va_list*)
{
    const char* description = code <= 0x7fffffff ? strerrordesc_np(static_cast<int>(code)) : nullptr;
    if (description == nullptr || !(flags & FORMAT_MESSAGE_ALLOCATE_BUFFER)) {
        SetLastError(EINVAL);
        return 0;
    }
    size_t length = std::strlen(description);
    char* text = static_cast<char*>(std::malloc(length + 2));
    if (text == nullptr) {
        SetLastError(ENOMEM);
        return 0;
    }
    std::memcpy(text, description, length);
    text[length] = '\n';
    text[length + 1] = '\0';
    *reinterpret_cast<char**>(buffer) = text;
    return static_cast<DWORD>(length + 1);
}

HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}

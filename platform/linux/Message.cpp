#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"

namespace {

// The C library's text for a code, in the language of the user's
// LC_MESSAGES and the character set of their LC_CTYPE (without it the C
// library writes "?" for every letter outside ASCII). The locale is made for
// this one lookup: the process's own stays "C", so the command's own texts
// and everything else it does are the same for every user. When the user's
// locale cannot be had, the text is the English one.
std::string SystemText(int code)
{
    locale_t user = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
    if (user == nullptr)
        return strerrordesc_np(code);
    std::string text = strerror_l(code, user);
    freelocale(user);
    return text;
}

}  // namespace

// A code the C library has no description for has no text at all, rather
// than its "Unknown error" stand-in.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD code, DWORD, LPSTR buffer, DWORD, va_list*)
{
    bool known = code <= 0x7fffffff && strerrordesc_np(static_cast<int>(code)) != nullptr;
    if (!known || !(flags & FORMAT_MESSAGE_ALLOCATE_BUFFER)) {
        SetLastError(EINVAL);
        return 0;
    }
    std::string description = SystemText(static_cast<int>(code));
    size_t length = description.size();
    char* text = static_cast<char*>(std::malloc(length + 2));
    if (text == nullptr) {
        SetLastError(ENOMEM);
        return 0;
    }
    std::memcpy(text, description.data(), length);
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

#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/win32/AnsiArguments.h"
#include "platform/win32/AnsiConversion.h"

namespace {

DWORD Refuse(DWORD error)
{
    SetLastError(error);
    return 0;
}

// The full path in UTF-16, as the system builds it before any conversion;
// empty, with the reason in the last-error code, when it cannot be had.
// Wine's service can fail without setting that code, so a reason is given.
std::wstring ExactFullPath(const std::wstring& name)
{
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring path(size, L'\0');
    DWORD length = size == 0 ? 0 : GetFullPathNameW(name.c_str(), size, &path[0], nullptr);
    if (length == 0 || length >= size) {
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    path.resize(length);
    return path;
}

std::wstring_view LastComponent(std::wstring_view path)
{
    size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

bool HoldsWildcard(std::wstring_view component)
{
    return component.find_first_of(L"*?") != std::wstring_view::npos;
}

// The find service reads wildcards in the last component only, and the
// full-path service may change that component: it drops trailing dots and
// blanks ("*." becomes "*") and folds "x*\." into "x*". A pattern that is
// not the user's own would match more than the user named.
bool ChangesPattern(std::wstring_view name, std::wstring_view fullPath)
{
    std::wstring_view named = LastComponent(name);
    std::wstring_view resolved = LastComponent(fullPath);
    return (HoldsWildcard(named) || HoldsWildcard(resolved)) && named != resolved;
}

// Where the last component begins in the ANSI path: the ANSI length of
// what comes before it. None for a path that ends in a separator.
LPSTR FilePart(const std::wstring& fullPath, LPSTR buffer)
{
    size_t begin = fullPath.size() - LastComponent(fullPath).size();
    if (begin == fullPath.size())
        return nullptr;
    return buffer + ToAnsi(fullPath.substr(0, begin)).text.size();
}

}  // namespace

// The whole full path, current folder included, must name what the user's
// argument names when read in Unicode. The ANSI form of the system's own
// service is converted with best fit, so that a current folder "x／y" became
// "x/y" and one of characters the code page lacks became "??", a pattern.
// So the path is built in UTF-16 and handed on only as its exact ANSI form;
// a name that has none is refused before anything is looked up. The ANSI
// forms of the find service and the shell take a path of MAX_PATH with its
// NUL at most; past that they would find nothing, and the line would say
// that an item which is there does not exist.
DWORD CheckedFullPathName(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    if (IsInexact(name))
        return Refuse(ERROR_NO_UNICODE_TRANSLATION);
    std::wstring wideName = FromAnsi(name);
    std::wstring fullPath = ExactFullPath(wideName);
    if (fullPath.empty())
        return 0;
    if (ChangesPattern(wideName, fullPath))
        return Refuse(ERROR_INVALID_NAME);
    if (fullPath.size() >= MAX_PATH)
        return Refuse(ERROR_FILENAME_EXCED_RANGE);
    AnsiText ansi = ToAnsi(fullPath);
    if (!ansi.exact)
        return Refuse(ERROR_NO_UNICODE_TRANSLATION);
    DWORD length = static_cast<DWORD>(ansi.text.size());
    if (length >= bufferLength)
        return length + 1;
    ansi.text.copy(buffer, length);
    buffer[length] = '\0';
    if (filePart != nullptr)
        *filePart = FilePart(fullPath, buffer);
    return length;
}

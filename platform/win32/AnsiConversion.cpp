#include "platform/win32/AnsiConversion.h"

#include <utility>

#include <windows.h>

namespace {

// Best fit must stay off, or a look-alike would pass for the character; a
// UTF-8 code page takes no such flag and converts every valid character.
DWORD NoBestFit()
{
    return GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
}

std::string BestEffortAnsi(const std::wstring& text)
{
    int units = static_cast<int>(text.size());
    int size = units == 0 ? 0 : WideCharToMultiByte(CP_ACP, NoBestFit(), text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string ansi(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, NoBestFit(), text.data(), units, &ansi[0], size, nullptr, nullptr);
    return ansi;
}

}  // namespace

std::wstring FromAnsi(const std::string& ansi)
{
    int bytes = static_cast<int>(ansi.size());
    int size = bytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    std::wstring text(size > 0 ? static_cast<size_t>(size) : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, &text[0], size);
    return text;
}

// A default character, or a unit that could not be converted at all, does
// not convert back to what it stood for.
AnsiText ToAnsi(const std::wstring& text)
{
    std::string ansi = BestEffortAnsi(text);
    bool exact = FromAnsi(ansi) == text;
    return {std::move(ansi), exact};
}

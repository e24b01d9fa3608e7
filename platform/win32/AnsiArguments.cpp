#include "platform/win32/AnsiArguments.h"

#include <unordered_set>
#include <utility>

#include "platform/CommandLine.h"

namespace {

std::unordered_set<LPCSTR> inexactArguments;

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

// Best fit must stay off, or a look-alike would pass for the character; a
// UTF-8 code page takes no such flag and converts every valid character.
DWORD NoBestFit()
{
    return GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
}

std::u16string WideCommandLine()
{
    std::u16string line;
    for (LPCWSTR unit = GetCommandLineW(); *unit != L'\0'; ++unit)
        line += static_cast<char16_t>(*unit);
    return line;
}

std::string ToAnsi(const std::wstring& text)
{
    int units = static_cast<int>(text.size());
    int size = units == 0 ? 0 : WideCharToMultiByte(CP_ACP, NoBestFit(), text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string ansi(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, NoBestFit(), text.data(), units, &ansi[0], size, nullptr, nullptr);
    return ansi;
}

std::wstring FromAnsi(const std::string& ansi)
{
    int bytes = static_cast<int>(ansi.size());
    int size = bytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    std::wstring text(size > 0 ? static_cast<size_t>(size) : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, &text[0], size);
    return text;
}

// Exact only when the ANSI form converts back to the same UTF-16 text: a
// default character, or a unit that could not be converted, would not.
AnsiArgument Convert(const std::u16string& text)
{
    std::wstring wide(text.begin(), text.end());
    std::string ansi = ToAnsi(wide);
    bool exact = FromAnsi(ansi) == wide;
    return {std::move(ansi), exact};
}

}  // namespace

// A command line the code page holds whole is split as its ANSI form always
// was. Any other is split in UTF-16, so that a look-alike quote or blank,
// even in the program's own name, never moves where an argument begins.
std::vector<AnsiArgument> AnsiArguments()
{
    std::u16string line = WideCommandLine();
    std::vector<AnsiArgument> arguments;
    if (Convert(line).exact) {
        for (std::string& argument : SplitCommandLine(GetCommandLineA(), IsLeadByte))
            arguments.push_back({std::move(argument), true});
        return arguments;
    }
    for (const std::u16string& argument : SplitWideCommandLine(line))
        arguments.push_back(Convert(argument));
    return arguments;
}

void MarkInexact(LPCSTR argument)
{
    inexactArguments.insert(argument);
}

bool IsInexact(LPCSTR argument)
{
    return inexactArguments.count(argument) != 0;
}

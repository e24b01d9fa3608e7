#include "platform/win32/AnsiArguments.h"

#include <unordered_set>
#include <utility>

#include "platform/CommandLine.h"
#include "platform/win32/AnsiConversion.h"

namespace {

std::unordered_set<LPCSTR> inexactArguments;

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

std::u16string WideCommandLine()
{
    std::u16string line;
    for (LPCWSTR unit = GetCommandLineW(); *unit != L'\0'; ++unit)
        line += static_cast<char16_t>(*unit);
    return line;
}

AnsiArgument Convert(const std::u16string& text)
{
    return ToAnsi(std::wstring(text.begin(), text.end()));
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

#include "platform/CommandLine.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct Cursor {
    std::string_view line;
    LeadByteTest isLeadByte;
    size_t at = 0;

    bool AtEnd() const { return at >= line.size(); }
    char Peek(size_t ahead = 0) const { return at + ahead < line.size() ? line[at + ahead] : '\0'; }
    // A lead byte and the byte after it make one character.
    size_t CharacterLength() const
    {
        return isLeadByte(static_cast<unsigned char>(Peek())) && at + 1 < line.size() ? 2 : 1;
    }
};

void SkipBlanks(Cursor& cursor)
{
    while (!cursor.AtEnd() && IsBlank(cursor.Peek()))
        ++cursor.at;
}

// A quoted program name ends at the next double quote, whatever follows it;
// an unquoted one at the first blank or tab.
void SkipProgramName(Cursor& cursor)
{
    SkipBlanks(cursor);
    bool quoted = cursor.Peek() == '"';
    if (quoted)
        ++cursor.at;
    while (!cursor.AtEnd() && (quoted ? cursor.Peek() != '"' : !IsBlank(cursor.Peek())))
        cursor.at += cursor.CharacterLength();
    if (quoted && !cursor.AtEnd())
        ++cursor.at;
}

std::string NextArgument(Cursor& cursor)
{
    std::string argument;
    bool quoted = false;
    while (!cursor.AtEnd() && (quoted || !IsBlank(cursor.Peek()))) {
        size_t length = cursor.CharacterLength();
        if (length == 1 && cursor.Peek() == '\\' && cursor.Peek(1) == '"') {
            argument += '"';
            length = 2;
        } else if (length == 1 && cursor.Peek() == '"') {
            quoted = !quoted;
        } else {
            argument.append(cursor.line.substr(cursor.at, length));
        }
        cursor.at += length;
    }
    return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, LeadByteTest isLeadByte)
{
    Cursor cursor{line, isLeadByte};
    SkipProgramName(cursor);
    std::vector<std::string> arguments;
    for (SkipBlanks(cursor); !cursor.AtEnd(); SkipBlanks(cursor))
        arguments.push_back(NextArgument(cursor));
    return arguments;
}

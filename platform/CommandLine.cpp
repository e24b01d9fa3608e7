#include "platform/CommandLine.h"

namespace {

template <typename Char>
bool IsBlank(Char c)
{
    return c == ' ' || c == '\t';
}

// A UTF-16 unit is a whole character to these rules, whatever its low byte.
bool NoLeadBytes(unsigned char)
{
    return false;
}

template <typename Char>
struct Cursor {
    std::basic_string_view<Char> line;
    LeadByteTest isLeadByte;
    size_t at = 0;

    bool AtEnd() const { return at >= line.size(); }
    Char Peek(size_t ahead = 0) const { return at + ahead < line.size() ? line[at + ahead] : Char(0); }
    // A lead byte and the byte after it make one character.
    size_t CharacterLength() const
    {
        return isLeadByte(static_cast<unsigned char>(Peek())) && at + 1 < line.size() ? 2 : 1;
    }
};

template <typename Char>
void SkipBlanks(Cursor<Char>& cursor)
{
    while (!cursor.AtEnd() && IsBlank(cursor.Peek()))
        ++cursor.at;
}

// A quoted program name ends at the next double quote, whatever follows it;
// an unquoted one at the first blank or tab.
template <typename Char>
void SkipProgramName(Cursor<Char>& cursor)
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

template <typename Char>
std::basic_string<Char> NextArgument(Cursor<Char>& cursor)
{
    std::basic_string<Char> argument;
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

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> line, LeadByteTest isLeadByte)
{
    Cursor<Char> cursor{line, isLeadByte};
    SkipProgramName(cursor);
    std::vector<std::basic_string<Char>> arguments;
    for (SkipBlanks(cursor); !cursor.AtEnd(); SkipBlanks(cursor))
        arguments.push_back(NextArgument(cursor));
    return arguments;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, LeadByteTest isLeadByte)
{
    return Split(line, isLeadByte);
}

std::vector<std::u16string> SplitWideCommandLine(std::u16string_view line)
{
    return Split(line, NoLeadBytes);
}

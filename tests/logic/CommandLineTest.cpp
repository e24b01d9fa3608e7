/*
 * Table-driven tests of the command line splitter in its ANSI and UTF-16 forms. The rows of splits
 * go first through the ANSI split against literal arguments; those that a real code page can hold
 * are then decoded to UTF-16, split there, encoded back and compared with the ANSI result. A third
 * suite has UTF-16 rows of its own, for characters that a split by single bytes would mistake for
 * special ones. The program name is expected to be missing from the arguments throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "tests/logic/CodePage.h"

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

// Code page 932 (Shift JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
bool ShiftJisLeadByte(unsigned char byte)
{
    // The bytes 0xA0 to 0xDF between the two ranges are characters of their own, so a backslash or
    // quote after one keeps its special meaning.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct Split {
    const char* rule;
    std::string line;
    std::vector<std::string> arguments;
    // A row that names no test is split as single-byte text, and this choice also decides which
    // code page the comparison with the wide split uses.
    LeadByteTest leadBytes = NoLeadBytes;
    // A lead byte with no valid second byte is a line no code page's text
    // converts to, so only the ANSI split can meet it.
    bool heldByTheCodePage = true;
};

// GoogleTest finds this overload by the argument's type and prints the rule when a row fails, in
// place of a dump of the object's bytes.
void PrintTo(const Split& split, std::ostream* out)
{
    *out << split.rule;
}

class CommandLineTest : public ::testing::TestWithParam<Split> {};

TEST_P(CommandLineTest, SplitsByTheCommandsOwnRules)
{
    EXPECT_EQ(SplitCommandLine(GetParam().line, GetParam().leadBytes), GetParam().arguments) << GetParam().line;
}

// A backslash escapes only a quote directly after it, and pairs of backslashes do not collapse:
// a\\"b gives a\"b, where the first backslash is kept and the second makes the quote literal. The
// bytes 0x95 0x5C before a quote show what the lead byte test changes: as one Shift JIS character
// they leave the quote to close the section, while as two characters the backslash makes it
// literal and the section runs on.
const Split splits[] = {
    {"ProgramNameOnly", "binlo.exe", {}},
    {"ProgramNameAfterBlanks", " \t binlo.exe a", {"a"}},
    {"QuotedProgramNameWithBlanks", "\"C:\\Program Files\\binlo.exe\" a", {"a"}},
    {"TextAfterAClosingQuoteStartsTheNextArgument", "\"binlo.exe\"a b", {"a", "b"}},
    {"UnquotedProgramNameEndsAtABlank", "bin\"lo a\" b", {"a b"}},
    {"RunsOfBlanksAndTabsSeparate", "binlo  a \t\t b   ", {"a", "b"}},
    {"OnlyBlanksMakeNoArgument", "binlo    ", {}},
    {"QuotedSectionKeepsBlanks", "binlo \"a b\"\t\"c\td\"", {"a b", "c\td"}},
    {"QuotedAndUnquotedPiecesJoin", "binlo a\"b c\"d", {"ab cd"}},
    {"TwoQuotesAloneAreAnEmptyArgument", "binlo \"\" a \"\"", {"", "a", ""}},
    {"UnclosedQuoteRunsToTheEnd", "binlo \"a b", {"a b"}},
    {"BackslashBeforeQuoteIsALiteralQuote", "binlo a\\\"b", {"a\"b"}},
    {"EscapedQuoteDoesNotOpenASection", "binlo \\\"a b", {"\"a", "b"}},
    {"TwoBackslashesStayTwo", "binlo a\\\\b \\\\server\\share", {"a\\\\b", "\\\\server\\share"}},
    {"BackslashesThenQuote", "binlo a\\\\\"b", {"a\\\"b"}},
    {"QuotedFolderEndingInBackslashStaysOpen", "binlo \"C:\\My Dir\\\" /S x", {"C:\\My Dir\" /S x"}},
    {"QuotedFolderClosedLater", "binlo \"C:\\My Dir\\\" x\" y", {"C:\\My Dir\" x", "y"}},
    {"WildcardsUntouched", "binlo *.txt a?c", {"*.txt", "a?c"}},
    {"LeadByteThenBackslashIsOneCharacter", "binlo \"\x95\\\" x", {"\x95\\", "x"}, ShiftJisLeadByte},
    {"LeadByteThenQuoteIsOneCharacter", "binlo a\x81\"b c", {"a\x81\"b", "c"}, ShiftJisLeadByte, false},
    {"LeadByteInTheProgramName", "\"bin\x81\"lo\" a", {"a"}, ShiftJisLeadByte, false},
    {"LeadByteAtTheEndStandsAlone", "binlo a\x81", {"a\x81"}, ShiftJisLeadByte, false},
    {"SameBytesWithoutADoubleByteCodePage", "binlo \"\x95\\\" x", {"\x95\" x"}},
    {"AccentedLettersAreOrdinary", "binlo \"caf\xe9 \xfc\" \xe9\\\"x", {"caf\xe9 \xfc", "\xe9\"x"}},
    {"SecondBytesThatLookLikeBackslashes", "binlo \x83\\\x94\\ \"\x95\\\"", {"\x83\\\x94\\", "\x95\\"}, ShiftJisLeadByte},
};

// The rule becomes part of the test's name, so it must be unique within the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CommandLineTest, ::testing::ValuesIn(splits),
                         [](const auto& row) { return std::string(row.param.rule); });

// Where the ANSI code page holds every character of a command line, the
// UTF-16 line that the system derives it from splits into the same
// arguments, each converting back to the same bytes.
class WideAndAnsiSplitsTest : public ::testing::TestWithParam<Split> {};

TEST_P(WideAndAnsiSplitsTest, AgreeOnEveryLineTheCodePageHolds)
{
    const Split& split = GetParam();
    // Rows with the Shift JIS test are decoded as 932 and the others as 1252, where bytes such as
    // 0xE9 are accented letters.
    unsigned codePage = split.leadBytes == ShiftJisLeadByte ? 932 : 1252;
    std::u16string wide;
    ASSERT_TRUE(DecodeExactly(codePage, split.line, wide)) << "code page " << codePage << " cannot hold this line";
    std::vector<std::string> converted;
    for (const std::u16string& argument : SplitWideCommandLine(wide)) {
        std::string bytes;
        ASSERT_TRUE(EncodeExactly(codePage, argument, bytes));
        converted.push_back(bytes);
    }
    // The expected value is the ANSI split itself, not the row's arguments;
    // SplitsByTheCommandsOwnRules is what ties that split to the table.
    EXPECT_EQ(converted, SplitCommandLine(split.line, split.leadBytes));
}

// Leaves out the rows whose lead byte has no valid second byte, such as 0x81 before a quote:
// DecodeExactly would refuse them, and the test would fail before it split anything.
std::vector<Split> SplitsTheCodePageHolds()
{
    std::vector<Split> held;
    for (const Split& split : splits) {
        if (split.heldByTheCodePage)
            held.push_back(split);
    }
    return held;
}

INSTANTIATE_TEST_SUITE_P(Rules, WideAndAnsiSplitsTest, ::testing::ValuesIn(SplitsTheCodePageHolds()),
                         [](const auto& row) { return std::string(row.param.rule); });

// Needs no lead byte test, since a character of a double-byte code page is a single unit in
// UTF-16.
struct WideSplit {
    const char* rule;
    std::u16string line;
    std::vector<std::u16string> arguments;
};

void PrintTo(const WideSplit& split, std::ostream* out)
{
    *out << split.rule;
}

class WideCommandLineTest : public ::testing::TestWithParam<WideSplit> {};

// Each unit has to be compared whole. If U+815C were cut to its low byte 0x5C, it would escape the
// closing quote and join x to the first argument; U+2022, cut to 0x22, would open a quoted section
// and keep the blank before c.
TEST_P(WideCommandLineTest, SplitsByTheSameRules)
{
    EXPECT_EQ(SplitWideCommandLine(GetParam().line), GetParam().arguments);
}

// Look-alikes of the special characters are ordinary, and so is a unit
// whose low byte is a double quote, a backslash or a Shift JIS lead byte.
const WideSplit wideSplits[] = {
    {"RulesAsForTheAnsiLine", u"\"C:\\bin lo.exe\"x \"a b\" c\\\"d \"\"", {u"x", u"a b", u"c\"d", u""}},
    {"FullwidthQuoteIsOrdinary", u"binlo \"a\uFF02 b.txt\"", {u"a\uFF02 b.txt"}},
    {"FullwidthBlankDoesNotSeparate", u"binlo a\u3000b", {u"a\u3000b"}},
    {"LowByteOfAQuote", u"binlo a\u2022b c", {u"a\u2022b", u"c"}},
    {"LowByteOfABackslashBeforeAQuote", u"binlo \"\u815C\" x", {u"\u815C", u"x"}},
    {"LowByteOfALeadByteBeforeAQuote", u"binlo \u0395\"a b\"", {u"\u0395a b"}},
};

INSTANTIATE_TEST_SUITE_P(Rules, WideCommandLineTest, ::testing::ValuesIn(wideSplits),
                         [](const auto& row) { return std::string(row.param.rule); });

}  // namespace

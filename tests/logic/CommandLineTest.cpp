#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

// Code page 932 (Shift JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
bool ShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct Split {
    const char* rule;
    std::string line;
    std::vector<std::string> arguments;
    LeadByteTest leadBytes = NoLeadBytes;
};

void PrintTo(const Split& split, std::ostream* out)
{
    *out << split.rule;
}

class CommandLineTest : public ::testing::TestWithParam<Split> {};

TEST_P(CommandLineTest, SplitsByTheCommandsOwnRules)
{
    EXPECT_EQ(SplitCommandLine(GetParam().line, GetParam().leadBytes), GetParam().arguments) << GetParam().line;
}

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
    {"LeadByteThenQuoteIsOneCharacter", "binlo a\x81\"b c", {"a\x81\"b", "c"}, ShiftJisLeadByte},
    {"LeadByteInTheProgramName", "\"bin\x81\"lo\" a", {"a"}, ShiftJisLeadByte},
    {"LeadByteAtTheEndStandsAlone", "binlo a\x81", {"a\x81"}, ShiftJisLeadByte},
    {"SameBytesWithoutADoubleByteCodePage", "binlo \"\x95\\\" x", {"\x95\" x"}},
};

INSTANTIATE_TEST_SUITE_P(Rules, CommandLineTest, ::testing::ValuesIn(splits),
                         [](const auto& row) { return std::string(row.param.rule); });

}  // namespace

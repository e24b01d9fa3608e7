/*
 * Tests the wildcard matcher on plain strings, then the listing that applies it to a real folder.
 * The listing tests hold the working folder by descriptor, fill it with files and compare the
 * matches by name. Planned system call failures show which errors make the listing fail and that a
 * failed listing hands back nothing.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/Wildcard.h"
#include "tests/linux/TempHome.h"

namespace {

TEST(WildcardTest, MatchesOnlyStarAndQuestionMark)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A leading dot must be matched by a dot in the pattern, so "*" passes over ".abc". Brackets
    // and backslashes are ordinary characters. For "aXbYbZc" the matcher must not settle for the
    // first "b" and stop: a star has to take in the other one to reach the final "c".
    const Case cases[] = {
        {"*", "abc", true},       {"*", ".abc", false},       {".*", ".abc", true},
        {"a?c", "abc", true},     {"a?c", "ac", false},       {"*.txt", "notes.txt", true},
        {"*.txt", "notes.txt.gz", false}, {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
        {"[ab]", "a", false},     {"[ab]", "[ab]", true},     {"\\*", "\\x", true},
        {"", "", true},           {"*", "", true},            {"*", "*abc", true},
        // "?" stands for one character of UTF-8, and a byte that is not
        // valid UTF-8 for one character of its own.
        {"caf?", "caf\xc3\xa9", true},             {"caf??", "caf\xc3\xa9", false},
        {"?", "\xe2\x82\xac", true},              {"?", "\xf0\x9f\x98\x80", true},
        {"caf?", "caf\xa3", true},                  {"??", "\xe2\x82", true},
        {"?", "\xc0\xaf", false},                  {"?", "\xed\xa0\x80", false},
        {"*?", "\xc3\xa9", true},                  {"*??", "\xc3\xa9", false},
        {"*\xa9", "\xc3\xa9", false},             {"*\xa9", "x\xa9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// The working folder is held as a look holds an item's folder.
class ListMatchesTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // A descriptor opened with O_PATH only marks the place and cannot be read from, so
        // ListMatches has to open the folder again to list it.
        folder_ = open(work_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_, 0);
    }
    void TearDown() override
    {
        close(folder_);
        TempHome::TearDown();
    }
    static std::vector<std::string> Names(const Matches& matches)
    {
        std::vector<std::string> names;
        // Each start is an offset into one shared string, where a NUL ends every name.
        for (uint32_t start : matches.starts)
            names.push_back(matches.names.c_str() + start);
        return names;
    }
    int folder_ = -1;
};

TEST_F(ListMatchesTest, ListsTheMatchesInByteOrder)
{
    for (const char* name : {"b.log", "a.log", "B.log", "\xa3.log", ".hidden.log", "c.txt"})
        MakeFile(Work(name));
    mkdir(Work("folder.log").c_str(), 0700);
    Matches matches;
    ASSERT_EQ(ListMatches(folder_, "*.log", &matches), 0);
    // Bytes compare as unsigned: "B" is 42 hex, "a" 61 and the last name begins with a3, which a
    // signed char would sort first. The folder matches like a file, and the hidden file does not.
    EXPECT_EQ(Names(matches), (std::vector<std::string>{"B.log", "a.log", "b.log", "folder.log", "\xa3.log"}));
    // The same Matches is passed again, so this also checks that the earlier results are cleared.
    ASSERT_EQ(ListMatches(folder_, "*.none", &matches), 0);
    EXPECT_TRUE(matches.starts.empty());
}

// ".*" must never reach the folder itself or the one above it: "." and ".."
// are the listing's, not entries the user could have meant.
TEST_F(ListMatchesTest, NeverListsTheFolderOrItsParent)
{
    MakeFile(Work(".hidden"));
    Matches matches;
    ASSERT_EQ(ListMatches(folder_, ".*", &matches), 0);
    EXPECT_EQ(Names(matches), std::vector<std::string>{".hidden"});
    // By its characters ".." would fit this pattern, while ".hidden" is too long for it, so the
    // result must be empty.
    ASSERT_EQ(ListMatches(folder_, ".?", &matches), 0);
    EXPECT_TRUE(matches.starts.empty());
}

// A listing that breaks off is a failure, never the part read so far.
TEST_F(ListMatchesTest, ReportsAListingThatCannotBeRead)
{
    for (int i = 0; i < 5; ++i)
        MakeFile(Work("f" + std::to_string(i)));
    struct Case {
        SystemCall call;
        int nth;
        int error;
    };
    // The failure at the fourth read comes after three entries were delivered. At most two of
    // those are "." and "..", so at least one match had been read and must be discarded.
    const Case cases[] = {{SystemCall::Opendir, 1, EACCES}, {SystemCall::Readdir, 1, EIO}, {SystemCall::Readdir, 4, EIO}};
    for (const Case& c : cases) {
        FailSystemCall(c.call, c.nth, c.error);
        Matches matches;
        EXPECT_EQ(ListMatches(folder_, "f*", &matches), c.error) << c.nth;
        EXPECT_TRUE(matches.starts.empty() && matches.names.empty()) << c.nth;
        ClearSystemCallFailures();
    }
    Matches matches;
    // By the time the folder is closed every name has been read, so an error there costs nothing
    // and is not reported.
    FailSystemCall(SystemCall::Closedir, 1, EIO);
    EXPECT_EQ(ListMatches(folder_, "f*", &matches), 0);
    EXPECT_EQ(matches.starts.size(), 5u);
}

}  // namespace

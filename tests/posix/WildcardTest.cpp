/*
 * Checks the wildcard matcher and the folder listing built on it, using real files in a temporary
 * folder. The listing tests fix the order of the results, the entries that must stay out, and the
 * behaviour when a system call fails. Those failures are planted with FailSystemCall, which names
 * the call, which use of it fails, and the error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/SystemCalls.h"
#include "platform/posix/Wildcard.h"
#include "tests/posix/TempHome.h"

namespace {

TEST(WildcardTest, MatchesOnlyStarAndQuestionMark)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Stars may have to try more than one place: in "aXbYbZc" the pattern "a*b*c" matches up to
    // the final c, while "aXbYbZ" has no c left and fails.
    const Case cases[] = {
        {"*", "abc", true},       {"*", ".abc", false},       {".*", ".abc", true},
        {"a?c", "abc", true},     {"a?c", "ac", false},       {"*.txt", "notes.txt", true},
        {"*.txt", "notes.txt.gz", false}, {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
        {"[ab]", "a", false},     {"[ab]", "[ab]", true},     {"\\*", "\\x", true},
        {"", "", true},           {"*", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

class ListMatchesTest : public TempHome {
protected:
    // Builds the full path for each start and keeps the order of starts, so comparing the result
    // also checks the sorting.
    static std::vector<std::string> Paths(const Matches& matches)
    {
        std::vector<std::string> paths;
        for (uint32_t start : matches.starts)
            paths.push_back(MatchPath(matches, start));
        return paths;
    }
};

TEST_F(ListMatchesTest, ListsTheMatchesInByteOrder)
{
    for (const char* name : {"b.log", "a.log", "B.log", "\xa3.log", ".hidden.log", "c.txt"})
        MakeFile(Work(name));
    mkdir(Work("folder.log").c_str(), 0700);
    Matches matches;
    ASSERT_EQ(ListMatches(Work("*.log"), &matches), 0);
    // Bytes compare as unsigned: B is 0x42, a is 0x61, and 0xa3 comes last, where a signed
    // comparison would put it first. Folders are listed like files, and ".hidden.log" stays out
    // because of its leading dot.
    EXPECT_EQ(Paths(matches), (std::vector<std::string>{Work("B.log"), Work("a.log"), Work("b.log"),
                                                        Work("folder.log"), Work("\xa3.log")}));
    // The same object is used again, so the five earlier matches must be gone even though nothing
    // matches now.
    ASSERT_EQ(ListMatches(Work("*.none"), &matches), 0);
    EXPECT_TRUE(matches.starts.empty());
}

// ".*" must never reach the folder itself or the one above it: "." and ".."
// are the listing's, not entries the user could have meant.
TEST_F(ListMatchesTest, NeverListsTheFolderOrItsParent)
{
    MakeFile(Work(".hidden"));
    Matches matches;
    ASSERT_EQ(ListMatches(Work(".*"), &matches), 0);
    EXPECT_EQ(Paths(matches), std::vector<std::string>{Work(".hidden")});
    // The pattern ".?" fits ".." exactly but is too short for ".hidden", so nothing may remain.
    ASSERT_EQ(ListMatches(Work(".?"), &matches), 0);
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
    // Failing the fourth Readdir lets three entries through first, so there can be a partial
    // result to throw away.
    const Case cases[] = {{SystemCall::Opendir, 1, EACCES}, {SystemCall::Readdir, 1, EIO}, {SystemCall::Readdir, 4, EIO}};
    for (const Case& c : cases) {
        FailSystemCall(c.call, c.nth, c.error);
        Matches matches;
        EXPECT_EQ(ListMatches(Work("f*"), &matches), c.error) << c.nth;
        EXPECT_TRUE(matches.starts.empty() && matches.names.empty()) << c.nth;
        // Takes the planted failure away so that it cannot reach the next case.
        ClearSystemCallFailures();
    }
    Matches matches;
    // By the time the folder is closed, all entries have been read, so this error does not spoil
    // the result and the five files are still returned.
    FailSystemCall(SystemCall::Closedir, 1, EIO);
    EXPECT_EQ(ListMatches(Work("f*"), &matches), 0);
    EXPECT_EQ(matches.starts.size(), 5u);
}

}  // namespace

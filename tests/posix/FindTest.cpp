/*
 * Checks file search on real files in a temporary folder, and the wildcard matcher by itself on
 * plain strings. Finds reduces a search to whether it yields a first match and closes the handle
 * again.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/posix/Wildcard.h"
#include "tests/posix/TempHome.h"

namespace {

class FindTest : public TempHome {
protected:
    static bool Finds(const std::string& path)
    {
        WIN32_FIND_DATAA findData;
        HANDLE search = FindFirstFileA(path.c_str(), &findData);
        // Failure is INVALID_HANDLE_VALUE, not null, and leaves nothing to close.
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return true;
    }
};

TEST_F(FindTest, FindsWhatLstatFinds)
{
    MakeFile(Work("a.txt"));
    MakeFile(Work(".hidden"));
    MakeFile(Work("lit*ral"));
    mkdir(Work("folder").c_str(), 0700);
    symlink("nowhere", Work("dangling").c_str());
    mkfifo(Work("fifo").c_str(), 0600);
    struct Case {
        const char* name;
        bool found;
    };
    // The dangling link counts because the link itself is looked at, not its target. "a.txt/"
    // fails since a trailing slash asks for a folder, and "h*" misses ".hidden" because only a
    // written dot matches a leading one.
    const Case cases[] = {
        {"a.txt", true},    {"folder", true}, {"dangling", true}, {"fifo", true},
        {"missing", false}, {"a.txt/", false}, {"*.txt", true},   {"?.txt", true},
        {"*.log", false},   {"h*", false},    {".h*", true},      {"lit*ral", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finds(Work(c.name)), c.found) << c.name;
}

TEST(WildcardTest, MatchesOnlyStarAndQuestionMark)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Brackets and backslashes stand for themselves: the pattern "\\*" is a backslash followed by
    // a star.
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

}  // namespace

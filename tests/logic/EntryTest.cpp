/*
 * Runs the program's entry routine against a fake platform and checks the whole printed transcript
 * together with the exit status. Each table row becomes one test: the fixture resets the fake and
 * leaves both switches on, the test builds an argv from the row, captures the output and compares
 * it with the banner plus the expected text. Two further tests look at what the fake recorded
 * during a run, which the final transcript alone cannot show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/Switches.h"
#include "tests/fake/FakePlatform.h"

// The entry routine, compiled for the tests under this name.
int BinloEntry(int argc, char** argv);

namespace {

const std::string Banner = "Binlo 1.00  Moves files and folders to the trash\n";
const std::string Usage =
    "Usage: Binlo cmd [cmd ...]\n"
    "  cmd: File-name or Option\n"
    "  opt: /S ... Skip Go Binlo\n"
    "       /V ... Dsiplay Full-path\n";

struct Invocation {
    const char* title;
    // Without the program name, which the test puts in front.
    std::vector<std::string> arguments;
    // False makes the fake's top window null before the run.
    bool topWindow;
    std::string expected;  // after the banner
    int status;
};

void PrintTo(const Invocation& run, std::ostream* out)
{
    *out << run.title;
}

class EntryTest : public ::testing::TestWithParam<Invocation> {
protected:
    void SetUp() override
    {
        ResetFake();
        // "-s" exists while "s" does not, so the row passing both can tell a file name from an
        // option: the first is moved, the second is reported missing.
        Fake().entries = {"/work/a.txt", "/work/b.txt", "/work/-s", "/work/"};
        // Switches left on by an earlier run must be cleared by the routine itself.
        SkipMode = 1;
        FullPathMode = 1;
    }
};

TEST_P(EntryTest, WritesTheWholeTranscript)
{
    const Invocation& run = GetParam();
    if (!run.topWindow)
        Fake().topWindow = nullptr;
    // Owns the characters that argv points into. It must be complete before the pointers are
    // taken, since a later insertion could reallocate and leave them dangling.
    std::vector<std::string> storage = {"binlo"};
    storage.insert(storage.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    // C's terminating null pointer; it is not counted, because argc comes from storage.size().
    argv.push_back(nullptr);
    int status = 0;
    std::string output = CaptureOutput([&] { status = BinloEntry(static_cast<int>(storage.size()), argv.data()); });
    EXPECT_EQ(output, Banner + run.expected);
    EXPECT_EQ(status, run.status);
}

// The status follows the last file name or invalid option, and a valid option changes nothing:
// {"gone", "/V"} gives -1, {"/x", "a.txt"} gives 0, and {"a.txt", "/x", "/V"} gives 0. The lone
// slash prints a NUL, so its expected text needs the explicit length 17: 15 characters, the NUL
// and the line break.
const Invocation runs[] = {
    {"NoArguments", {}, true, Usage, 0},
    {"NoArgumentsNeedsNoWindow", {}, false, Usage, 0},
    {"OnlyOptions", {"/s", "/V"}, true, "Skip Go-Binlo Action ON\nFull-path ON\n", 0},
    {"OptionsByTheirSecondCharacter", {"/Sxyz", "/verbose"}, true, "Skip Go-Binlo Action ON\nFull-path ON\n", 0},
    {"RepeatedOption", {"/v", "/V"}, true, "Full-path ON\nFull-path ON\n", 0},
    {"InvalidOption", {"/x"}, true, "Invalid Option x\n", -1},
    {"LoneSlashWritesItsNul", {"/"}, true, std::string("Invalid Option \0\n", 17), -1},
    {"SlashPathIsAnOption", {"/tmp/x"}, true, "Invalid Option t\n", -1},
    {"SwitchGovernsOnlyLaterNames", {"a.txt", "/V", "b.txt"}, true,
     "a.txt ... Deleted(Moved)\nFull-path ON\nb.txt ... /work/b.txt ... Deleted(Moved)\n", 0},
    {"SkipLeavesTheFile", {"/S", "a.txt"}, true, "Skip Go-Binlo Action ON\na.txt ... Skipped\n", 0},
    {"DashNamesAreFileNames", {"-s", "s"}, true, "-s ... Deleted(Moved)\ns ... Not Exist\n", -1},
    {"EmptyArgumentIsAFileNameThatNeverResolves", {""}, true, " ... Full-path:Failed(123) GetMessage-Failed\n", -1},
    {"FailureDoesNotStopTheWalk", {"gone", "/V", "a.txt"}, true,
     "gone ... Not Exist\nFull-path ON\na.txt ... /work/a.txt ... Deleted(Moved)\n", 0},
    {"OptionLastKeepsTheLastNamesFailure", {"gone", "/V"}, true, "gone ... Not Exist\nFull-path ON\n", -1},
    {"OptionLastKeepsTheLastNamesSuccess", {"gone", "a.txt", "/S"}, true,
     "gone ... Not Exist\na.txt ... Deleted(Moved)\nSkip Go-Binlo Action ON\n", 0},
    {"InvalidOptionLastFailsAfterASuccess", {"a.txt", "/home/me/file"}, true,
     "a.txt ... Deleted(Moved)\nInvalid Option h\n", -1},
    {"InvalidOptionBeforeALastNameIsForgotten", {"/x", "a.txt"}, true, "Invalid Option x\na.txt ... Deleted(Moved)\n", 0},
    {"ValidOptionAfterAnInvalidOneLooksPastIt", {"a.txt", "/x", "/V"}, true,
     "a.txt ... Deleted(Moved)\nInvalid Option x\nFull-path ON\n", 0},
    {"FailingLastFileGivesMinusOne", {"a.txt", "gone"}, true, "a.txt ... Deleted(Moved)\ngone ... Not Exist\n", -1},
    {"SameFileTwice", {"a.txt", "a.txt"}, true, "a.txt ... Deleted(Moved)\na.txt ... Not Exist\n", -1},
    {"NoTopWindowAborts", {"/S", "/V", "a.txt"}, false, "Can't GetTopWin ... Abort!!\n", -1},
};

// Titles become test names, so they must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Runs, EntryTest, ::testing::ValuesIn(runs),
                         [](const auto& row) { return std::string(row.param.title); });

// The query count runs on over both calls: 0 after the first, then 1, although the second run
// names no file.
TEST_F(EntryTest, AsksForTheTopWindowOnlyWhenThereAreArguments)
{
    char name[] = "binlo";
    char option[] = "/S";
    char* none[] = {name, nullptr};
    char* some[] = {name, option, nullptr};
    CaptureOutput([&] { BinloEntry(1, none); });
    EXPECT_EQ(Fake().topWindowQueries, 0);
    CaptureOutput([&] { BinloEntry(2, some); });
    EXPECT_EQ(Fake().topWindowQueries, 1);
}

TEST_F(EntryTest, ShowsTheNameBeforeTheShellStarts)
{
    char name[] = "binlo";
    char file[] = "a.txt";
    char* argv[] = {name, file, nullptr};
    CaptureOutput([&] { BinloEntry(2, argv); });
    ASSERT_EQ(Fake().shellRequests.size(), 1u);
    // Holds the output as it stood when the shell was called, so this checks the order of the two
    // steps.
    EXPECT_EQ(Fake().shellRequests[0].outputBefore, Banner + "a.txt ... ");
}

}  // namespace

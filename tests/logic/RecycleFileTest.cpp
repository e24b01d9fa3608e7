/*
 * Checks how one file is recycled and how a system error is printed, with a fake platform in place
 * of the real one. A table drives RecycleFile through combinations of switches, failures and
 * existing files, comparing the rest of the output line, the result and the number of shell calls.
 * A second group inspects the recorded shell request itself, including the limit on path length.
 * The last group feeds error codes to PrintLastError and compares the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "front/Switches.h"
#include "recycle/RecycleFile.h"
#include "tests/fake/FakePlatform.h"

namespace {

struct Outcome {
    const char* title;
    bool skip;
    bool fullPath;
    // Zero lets the full path be resolved; another value is the error code that step fails with.
    DWORD fullPathError;
    bool exists;
    // Nonzero makes the shell's delete fail.
    int shellResult;
    const char* rest;  // what follows "a.txt ... " on the line
    int result;
    size_t shellCalls;
};

void PrintTo(const Outcome& row, std::ostream* out)
{
    *out << row.title;
}

class RecycleFileTest : public ::testing::TestWithParam<Outcome> {
protected:
    void SetUp() override
    {
        ResetFake();
        SkipMode = 0;
        FullPathMode = 0;
        // Taken after ResetFake so that it belongs to the fresh fake; the request test later
        // compares the recorded owner with it.
        OwnerWindow = GetTopWindow(nullptr);
    }
};

// The rows fix which outcome wins. An unresolved path is reported even under skip, and a missing
// file gives "Not Exist" and -1 under skip too, so skipping succeeds only for a file that was
// found. The shell is called only when none of these ends the line first.
TEST_P(RecycleFileTest, FinishesTheLineWithItsOutcome)
{
    const Outcome& row = GetParam();
    SkipMode = row.skip;
    FullPathMode = row.fullPath;
    Fake().fullPathError = row.fullPathError;
    if (row.exists)
        Fake().entries.insert("/work/a.txt");
    Fake().shellResult = row.shellResult;
    // Set for each row but printed only where the shell fails. It differs from the shell's return
    // value 1, so "OP-Faild(13)" proves that the last error is reported and not the return value.
    Fake().shellError = 13;
    int result = 0;
    std::string output = CaptureOutput([&] { result = RecycleFile("a.txt"); });
    EXPECT_EQ(output, row.rest);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(Fake().shellRequests.size(), row.shellCalls);
    // Each search opened to test for existence must be closed again, whatever the outcome.
    EXPECT_EQ(Fake().openSearches, 0);
}

// Columns: title, skip (/S), fullPath (/V), fullPathError, exists,
//          shellResult, rest, result, shellCalls.
const Outcome outcomes[] = {
    {"Moved", false, false, 0, true, 0, "Deleted(Moved)\n", 0, 1},
    {"MovedShowingPath", false, true, 0, true, 0, "/work/a.txt ... Deleted(Moved)\n", 0, 1},
    {"Missing", false, false, 0, false, 0, "Not Exist\n", -1, 0},
    {"MissingShowingPath", false, true, 0, false, 0, "/work/a.txt ... Not Exist\n", -1, 0},
    {"MissingUnderSkip", true, false, 0, false, 0, "Not Exist\n", -1, 0},
    {"Skipped", true, false, 0, true, 0, "Skipped\n", 0, 0},
    {"SkippedShowingPath", true, true, 0, true, 0, "/work/a.txt ... Skipped\n", 0, 0},
    {"Unresolved", false, false, 2, true, 0, "Full-path:Failed(2) No such file or directory\n", -1, 0},
    {"UnresolvedShowsNoPath", false, true, 2, true, 0, "Full-path:Failed(2) No such file or directory\n", -1, 0},
    {"UnresolvedUnderSkip", true, false, 2, true, 0, "Full-path:Failed(2) No such file or directory\n", -1, 0},
    {"ShellFailed", false, false, 0, true, 1, "OP-Faild(13) Permission denied\n", -1, 1},
    {"ShellFailedShowingPath", false, true, 0, true, 1, "/work/a.txt ... OP-Faild(13) Permission denied\n", -1, 1},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, RecycleFileTest, ::testing::ValuesIn(outcomes),
                         [](const auto& row) { return std::string(row.param.title); });

// Reuses the fixture's setup in a suite of its own. Its tests have no parameter, so they must not
// call GetParam.
class RecycleRequestTest : public RecycleFileTest {};

TEST_F(RecycleRequestTest, AsksTheShellForOneUndoableDeleteOfTheFullPath)
{
    Fake().entries.insert("/work/a.txt");
    std::string output = CaptureOutput([] { RecycleFile("a.txt"); });
    ASSERT_EQ(Fake().shellRequests.size(), 1u);
    const ShellRequest& request = Fake().shellRequests[0];
    EXPECT_EQ(request.owner, OwnerWindow);
    // The operation and the flags below are written as plain numbers, so the check does not lean
    // on the constants in the platform header.
    EXPECT_EQ(request.function, 3u);
    // The shell reads a list of paths: one NUL ends the path, a second ends the list. The length
    // 13 is 11 characters plus both NULs; without it the string would stop at the first.
    EXPECT_EQ(request.from, std::string("/work/a.txt\0\0", 13));
    EXPECT_TRUE(request.toIsNull);
    EXPECT_EQ(request.flags, 0x005C);
    EXPECT_TRUE(request.mappingsIsNull);
    EXPECT_TRUE(request.titleIsNull);
    // A length of 510 leaves room for 509 characters and one NUL, so the list's second NUL needs a
    // further byte beyond what the lookup may fill.
    EXPECT_EQ(Fake().fullPathBufferLengths, std::vector<DWORD>{510});
    EXPECT_EQ(Fake().searchedPaths, std::vector<std::string>{"/work/a.txt"});
}

TEST_F(RecycleRequestTest, ShowsThePathBeforeTheShellStarts)
{
    FullPathMode = 1;
    Fake().entries.insert("/work/a.txt");
    CaptureOutput([] { RecycleFile("a.txt"); });
    ASSERT_EQ(Fake().shellRequests.size(), 1u);
    EXPECT_EQ(Fake().shellRequests[0].outputBefore, "/work/a.txt ... ");
}

// The path buffer holds 509 characters and the list's two NULs; one more
// character must fail the full-path step rather than overrun the buffer.
TEST_F(RecycleRequestTest, TakesAPathOf509CharactersAndRefusesOneOf510)
{
    // The 6 is the length of "/work/", so the full paths come to exactly 509 and 510 characters.
    std::string fits(509 - 6, 'f');
    std::string tooLong(510 - 6, 'g');
    Fake().entries.insert("/work/" + fits);
    Fake().entries.insert("/work/" + tooLong);
    int fitsResult = 0, tooLongResult = 0;
    std::string output = CaptureOutput([&] {
        fitsResult = RecycleFile(fits.c_str());
        tooLongResult = RecycleFile(tooLong.c_str());
    });
    EXPECT_EQ(output, "Deleted(Moved)\nFull-path:Failed(36) File name too long\n");
    EXPECT_EQ(fitsResult, 0);
    EXPECT_EQ(tooLongResult, -1);
    // Only the path that fits reaches the shell.
    ASSERT_EQ(Fake().shellRequests.size(), 1u);
    EXPECT_EQ(Fake().shellRequests[0].from, "/work/" + fits + std::string(2, '\0'));
}

struct ErrorReport {
    const char* title;
    DWORD code;
    const char* expected;
};

void PrintTo(const ErrorReport& row, std::ostream* out)
{
    *out << row.title;
}

class PrintLastErrorTest : public ::testing::TestWithParam<ErrorReport> {
protected:
    void SetUp() override { ResetFake(); }
};

TEST_P(PrintLastErrorTest, WritesTheCodeAndTheSystemsText)
{
    // This text brings its own line break, and the expected output adds no second one.
    Fake().messages[5] = "Access is denied.\r\n";
    std::string output = CaptureOutput([] { PrintLastError(GetParam().code); });
    EXPECT_EQ(output, GetParam().expected);
}

// 4294967295 has all 32 bits set and would appear as -1 if it were formatted as a signed number.
const ErrorReport reports[] = {
    {"TextKeepsItsOwnLineBreak", 5, "(5) Access is denied.\r\n"},
    {"NoTextForTheCode", 9999, "(9999) GetMessage-Failed\n"},
    {"AllOnesIsUnsigned", 4294967295u, "(4294967295) GetMessage-Failed\n"},
    {"ZeroHasNoText", 0, "(0) GetMessage-Failed\n"},
};

INSTANTIATE_TEST_SUITE_P(Reports, PrintLastErrorTest, ::testing::ValuesIn(reports),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace

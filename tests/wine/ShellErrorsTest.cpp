/*
 * Checks ShellResultToError row by row: the shell's own codes must become Win32 errors, and a
 * Win32 code must come back unchanged.
 */
#include <gtest/gtest.h>

#include "platform/win32/ShellErrors.h"

namespace {

TEST(ShellErrorsTest, GivesTheWin32MeaningOfTheShellsOwnCodes)
{
    struct Case {
        int result;
        DWORD error;
    };
    const Case cases[] = {
        {0x75, ERROR_CANCELLED},           {0x78, ERROR_ACCESS_DENIED},
        {0x7C, ERROR_PATH_NOT_FOUND},      {0x10074, ERROR_ACCESS_DENIED},
        {0x85, ERROR_FILE_TOO_LARGE},      {0x402, ERROR_GEN_FAILURE},
        {ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},  // already a Win32 code
    };
    // A mismatch does not stop the loop, so the message names the row's code.
    for (const Case& c : cases)
        EXPECT_EQ(ShellResultToError(c.result), c.error) << std::hex << c.result;
}

}  // namespace

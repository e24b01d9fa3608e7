// A private HOME and working folder under /tmp for each test, so the real
// platform layer trashes real files without touching the user's own trash.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paths under the working folder, which is the current directory.
    std::string Work(const std::string& name = "") const;
    std::string Trash(const std::string& name = "") const;
    // One undoable delete, as binlo asks for it, owner window and flags
    // included; 0 or the last-error code, which must agree with the result.
    static DWORD Recycle(const std::string& path,
                         FILEOP_FLAGS flags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO);

public:
    // Plain file helpers, for the rows of a table too.
    static void MakeFile(const std::string& path, const std::string& content = "content\n");
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);
    // The names in a folder, sorted.
    static std::vector<std::string> List(const std::string& directory);

protected:
    std::string root_;
    std::string work_;
    std::string home_;

private:
    std::string previousDirectory_;
};

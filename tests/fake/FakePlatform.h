// An in-memory stand-in for the platform services, linked in place of the
// real layer, so that the front end and the recycle routine can be driven
// into every outcome and their requests inspected.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

struct ShellRequest {
    HWND owner;
    UINT function;
    std::string from;  // the list up to and including its two terminating NULs
    bool toIsNull;
    FILEOP_FLAGS flags;
    bool mappingsIsNull;
    bool titleIsNull;
    std::string outputBefore;  // what had reached standard output when the shell was called
};

// What the fake's full-path service sets for an empty name; Windows says
// ERROR_INVALID_NAME.
constexpr DWORD EmptyNameError = 123;

struct FakeSystem {
    HWND topWindow;
    std::string currentDirectory = "/work";
    std::set<std::string> entries;
    DWORD fullPathError = 0;
    int shellResult = 0;
    DWORD shellError = 0;
    std::map<DWORD, std::string> messages;
    std::vector<DWORD> fullPathBufferLengths;
    std::vector<std::string> searchedPaths;
    int openSearches = 0;
    int topWindowQueries = 0;
    std::vector<ShellRequest> shellRequests;
};

FakeSystem& Fake();
void ResetFake();

// Runs `body` with standard output sent to a file, and returns what reached
// the file before anything but the code under test flushed the stream.
std::string OutputSoFar();
void BeginCapture();
std::string EndCapture();

template <typename Body>
std::string CaptureOutput(Body body)
{
    BeginCapture();
    body();
    return EndCapture();
}

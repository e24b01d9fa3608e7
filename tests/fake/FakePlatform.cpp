#include "tests/fake/FakePlatform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct HWND__ {};

namespace {

HWND__ desktop;
FakeSystem fake;
thread_local DWORD lastError;
int capture = -1;
int savedOutput = -1;

std::string ListBytes(LPCSTR from)
{
    const char* end = from;
    while (end[0] != '\0' || end[1] != '\0')
        ++end;
    return std::string(from, end + 2);
}

}  // namespace

FakeSystem& Fake()
{
    return fake;
}

void ResetFake()
{
    fake = FakeSystem();
    fake.topWindow = &desktop;
    fake.messages[2] = "No such file or directory\n";
    fake.messages[ERROR_FILENAME_EXCED_RANGE] = "File name too long\n";
    fake.messages[13] = "Permission denied\n";
    lastError = 0;
}

// The stream is made fully buffered whatever it was attached to, so that
// only an explicit flush by the code under test makes output visible.
void BeginCapture()
{
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    char name[] = "/tmp/binlo-capture-XXXXXX";
    capture = mkstemp(name);
    unlink(name);
    savedOutput = dup(STDOUT_FILENO);
    dup2(capture, STDOUT_FILENO);
}

std::string OutputSoFar()
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (ssize_t got; (got = pread(capture, buffer, sizeof buffer, offset)) > 0; offset += got)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// Reads before flushing, so that output the code under test left in the
// stream's buffer is missing from the result.
std::string EndCapture()
{
    std::string text = OutputSoFar();
    std::fflush(stdout);
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    close(capture);
    return text;
}

void StartUp(int*, char***) {}

// The logic is tested on Linux, so it shows Linux's banner.
const char BannerNotice[] = "Moves files and folders to the trash";

HWND GetTopWindow(HWND)
{
    ++fake.topWindowQueries;
    return fake.topWindow;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    fake.fullPathBufferLengths.push_back(bufferLength);
    if (fake.fullPathError != 0) {
        lastError = fake.fullPathError;
        return 0;
    }
    // Both real layers refuse the empty name rather than resolve it to the
    // current folder, which the shell would then move.
    if (name[0] == '\0') {
        lastError = EmptyNameError;
        return 0;
    }
    std::string full = name[0] == '/' ? name : fake.currentDirectory + "/" + name;
    if (full.size() + 1 > bufferLength)
        return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    *filePart = buffer + full.rfind('/') + 1;
    return static_cast<DWORD>(full.size());
}

HANDLE FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA* findData)
{
    fake.searchedPaths.push_back(name);
    if (fake.entries.count(name) == 0) {
        lastError = 2;
        return INVALID_HANDLE_VALUE;
    }
    std::memset(findData, 0, sizeof *findData);
    ++fake.openSearches;
    return new int(0);
}

BOOL FindClose(HANDLE search)
{
    --fake.openSearches;
    delete static_cast<int*>(search);
    return 1;
}

int SHFileOperationA(SHFILEOPSTRUCTA* request)
{
    fake.shellRequests.push_back({request->hwnd, request->wFunc, ListBytes(request->pFrom), request->pTo == nullptr,
                                  request->fFlags, request->hNameMappings == nullptr,
                                  request->lpszProgressTitle == nullptr, OutputSoFar()});
    if (fake.shellResult != 0) {
        lastError = fake.shellError;
        return fake.shellResult;
    }
    fake.entries.erase(request->pFrom);
    return 0;
}

DWORD GetLastError()
{
    return lastError;
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPSTR buffer, DWORD size,
                     va_list* arguments)
{
    bool asCalled = flags == (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                              FORMAT_MESSAGE_IGNORE_INSERTS) &&
                    source == nullptr && language == LANG_USER_DEFAULT && size == 0 && arguments == nullptr;
    auto text = fake.messages.find(code);
    if (!asCalled || text == fake.messages.end())
        return 0;
    char* copy = strdup(text->second.c_str());
    *reinterpret_cast<char**>(buffer) = copy;
    return static_cast<DWORD>(text->second.size());
}

HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}

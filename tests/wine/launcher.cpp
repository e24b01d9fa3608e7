// Starts binlo.exe with a raw command line, exactly as given, so that the
// program's own splitting is tested in the real start-up. The line and the
// program come from the environment, because this launcher's own arguments
// would be split by the C runtime first. The line is handed over in UTF-16,
// as a Unicode program or the system's own shell starts a program, so that
// the ANSI code page plays no part before binlo's start-up.
#include <windows.h>

#include <cstdio>
#include <vector>

static std::vector<wchar_t> Variable(const wchar_t* name)
{
    std::vector<wchar_t> value(32768);
    DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length + 1);
    return value;
}

int main()
{
    std::vector<wchar_t> program = Variable(L"BINLO_PROGRAM");
    std::vector<wchar_t> line = Variable(L"BINLO_RAW_COMMAND_LINE");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.data(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "launcher: CreateProcessW failed with %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

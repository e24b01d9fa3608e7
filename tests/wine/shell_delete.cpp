// Asks the shell alone, without our guard, to delete each named item with
// undo allowed and a warning before erasing: the control that shows what a
// user's Yes does when nobody answers for them.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    int status = 0;
    for (int index = 1; index < argc; ++index) {
        char path[MAX_PATH] = {};
        GetFullPathNameA(argv[index], MAX_PATH, path, nullptr);
        std::string list = path + std::string(2, '\0');
        SHFILEOPSTRUCTA request{};
        request.wFunc = FO_DELETE;
        request.pFrom = list.c_str();
        request.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_WANTNUKEWARNING;
        int result = SHFileOperationA(&request);
        std::printf("%s: %d aborted=%d\n", argv[index], result, request.fAnyOperationsAborted);
        status = result;
    }
    return status;
}

#include <string>

#include "recycle/RecycleFile.h"
#include "recycle/Transcript.h"

// The system's text carries its own line break, so none is added after it.
void PrintLastError(DWORD code)
{
    Write("(", std::to_string(code) + ") ");
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0) {
        WriteLine("GetMessage-Failed");
        return;
    }
    Write(std::string_view(text, length));
    LocalFree(text);
}

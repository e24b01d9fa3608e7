#include "platform/win32/ItemIdentity.h"

#include "platform/win32/AnsiConversion.h"

namespace {

bool HoldsWildcard(const std::wstring& path)
{
    size_t separator = path.find_last_of(L"\\/");
    return path.find_first_of(L"*?", separator == std::wstring::npos ? 0 : separator) != std::wstring::npos;
}

bool IsFolderOrParent(const wchar_t* name)
{
    return lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0;
}

// Opened for its attributes only, which no other program's sharing mode
// can refuse; a folder needs the backup flag to be opened at all.
ItemIdentity Identify(const std::wstring& path)
{
    ItemIdentity item = {path, 0, 0, 0, ERROR_SUCCESS};
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information)) {
        DWORD error = GetLastError();
        item.unknownBecause = error != ERROR_SUCCESS ? error : ERROR_INVALID_HANDLE;
    } else {
        item.volume = information.dwVolumeSerialNumber;
        item.indexHigh = information.nFileIndexHigh;
        item.indexLow = information.nFileIndexLow;
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return item;
}

std::vector<ItemIdentity> IdentifyMatches(const std::wstring& pattern)
{
    std::vector<ItemIdentity> items;
    std::wstring folder = pattern.substr(0, pattern.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return items;
    do {
        if (!IsFolderOrParent(found.cFileName))
            items.push_back(Identify(folder + found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return items;
}

}  // namespace

std::vector<ItemIdentity> IdentifyItems(LPCSTR fullPath)
{
    std::wstring path = FromAnsi(fullPath);
    if (HoldsWildcard(path))
        return IdentifyMatches(path);
    return {Identify(path)};
}

bool IsStillInPlace(const ItemIdentity& item)
{
    ItemIdentity now = Identify(item.path);
    return now.unknownBecause == ERROR_SUCCESS && now.volume == item.volume && now.indexHigh == item.indexHigh
           && now.indexLow == item.indexLow;
}

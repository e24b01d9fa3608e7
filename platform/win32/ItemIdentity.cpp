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
bool Identify(const std::wstring& path, ItemIdentity& item)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    BOOL known = GetFileInformationByHandle(file, &information);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!known) {
        SetLastError(error);
        return false;
    }
    item = {path, information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return true;
}

bool IdentifyMatches(const std::wstring& pattern, std::vector<ItemIdentity>& items)
{
    std::wstring folder = pattern.substr(0, pattern.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool known = true;
    do {
        if (IsFolderOrParent(found.cFileName))
            continue;
        ItemIdentity item;
        known = Identify(folder + found.cFileName, item);
        if (known)
            items.push_back(item);
    } while (known && FindNextFileW(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    SetLastError(error);
    return known;
}

}  // namespace

bool IdentifyItems(LPCSTR fullPath, std::vector<ItemIdentity>& items)
{
    std::wstring path = FromAnsi(fullPath);
    if (HoldsWildcard(path))
        return IdentifyMatches(path, items);
    ItemIdentity item;
    if (!Identify(path, item))
        return false;
    items.push_back(item);
    return true;
}

bool IsStillInPlace(const ItemIdentity& item)
{
    ItemIdentity now;
    return Identify(item.path, now) && now.volume == item.volume && now.indexHigh == item.indexHigh
           && now.indexLow == item.indexLow;
}

#include "platform/linux/Wildcard.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"

bool HasWildcard(std::string_view name)
{
    return LastComponent(name).find_first_of("*?") != std::string_view::npos;
}

namespace {

// The length of the character at the start of `text`: a name is read as
// UTF-8, the user's character encoding in practice, and a byte that does
// not begin a valid sequence counts as a character of its own.
size_t CharacterLength(std::string_view text)
{
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || length > text.size())
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    unsigned char second = static_cast<unsigned char>(text[1]);
    bool invalid = (length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && second < 0xA0) ||
                   (length == 3 && lead == 0xED && second >= 0xA0) || (length == 4 && lead == 0xF0 && second < 0x90) ||
                   (length == 4 && (lead > 0xF4 || (lead == 0xF4 && second >= 0x90)));
    return invalid ? 1 : length;
}

// Classic greedy matching with one backtrack point for the latest "*"; "?"
// and "*" step over whole characters, as they do on Windows.
bool MatchesFrom(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharacterLength(name.substr(n));
        } else if (p < pattern.size() && pattern[p] == name[n] && pattern[p] != '*') {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += CharacterLength(name.substr(starN));
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The next entry that `last` matches, or null: with *error 0 at the end of
// the listing, or the errno of a read that failed.
const char* NextMatch(DIR* listing, std::string_view last, int* error)
{
    while (dirent* entry = sys::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (MatchesWildcard(last, entry->d_name))
            return entry->d_name;
    }
    *error = errno;
    return nullptr;
}

int CollectNames(DIR* listing, std::string_view last, std::string* names)
{
    int error = 0;
    while (const char* name = NextMatch(listing, last, &error))
        names->append(name, std::strlen(name) + 1);
    return error;
}

// The index is sized once from the names, so it never holds spare room.
int IndexAndSort(Matches* matches)
{
    const std::string& names = matches->names;
    if (names.size() > std::numeric_limits<uint32_t>::max())
        return ENOMEM;
    matches->starts.reserve(static_cast<size_t>(std::count(names.begin(), names.end(), '\0')));
    for (size_t start = 0; start < names.size(); start += std::strlen(names.c_str() + start) + 1)
        matches->starts.push_back(static_cast<uint32_t>(start));
    const char* base = names.c_str();
    std::sort(matches->starts.begin(), matches->starts.end(),
              [base](uint32_t a, uint32_t b) { return std::strcmp(base + a, base + b) < 0; });
    return 0;
}

// Running out of memory is one more reason a listing fails, not an abort;
// the listing is closed either way.
int Collect(DIR* listing, std::string_view last, Matches* matches)
{
    try {
        if (int error = CollectNames(listing, last, &matches->names))
            return error;
        return IndexAndSort(matches);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

int FirstExisting(DIR* listing, int folder, std::string_view last, std::string* found, struct stat* status)
{
    try {
        int error = 0;
        while (const char* name = NextMatch(listing, last, &error)) {
            *found = name;
            if (sys::fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW) == 0)
                return 0;
        }
        return error != 0 ? error : ENOENT;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

}  // namespace

// As in the shell's glob, a leading dot is matched only by a dot written out.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.'))
        return false;
    return MatchesFrom(pattern, name);
}

int ListMatches(int folder, std::string_view pattern, Matches* matches)
{
    *matches = Matches();
    DIR* listing = sys::opendirat(folder, ".");
    if (listing == nullptr)
        return errno;
    int error = Collect(listing, pattern, matches);
    sys::closedir(listing);
    if (error != 0)
        *matches = Matches();
    return error;
}

int FirstMatch(int folder, std::string_view pattern, std::string* name, struct stat* status)
{
    DIR* listing = sys::opendirat(folder, ".");
    if (listing == nullptr)
        return errno;
    int error = FirstExisting(listing, folder, pattern, name, status);
    sys::closedir(listing);
    return error;
}

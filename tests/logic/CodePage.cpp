/*
 * Converts strings between an ANSI code page and UTF-16, with one Decode and Encode pair built on
 * the Windows API and another on iconv. DecodeExactly and EncodeExactly run one direction and then
 * the other, and succeed only if the round trip gives back the input. The output string may
 * already have been written when the result is false, so its content counts only after true.
 */
#include "tests/logic/CodePage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <vector>

namespace {

#if defined(_WIN32)

bool Decode(unsigned codePage, const std::string& bytes, std::u16string& wide)
{
    wide.clear();
    // MultiByteToWideChar fails on a length of zero, so without this return an empty string would
    // count as inexact.
    if (bytes.empty())
        return true;
    std::vector<wchar_t> buffer(bytes.size() + 1);
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                     buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0)
        return false;
    wide.assign(buffer.begin(), buffer.begin() + length);
    return true;
}

bool Encode(unsigned codePage, const std::u16string& wide, std::string& bytes)
{
    bytes.clear();
    if (wide.empty())
        return true;
    std::wstring units(wide.begin(), wide.end());
    // A double-byte code page needs at most two bytes for a UTF-16 unit.
    std::vector<char> buffer(wide.size() * 2 + 1);
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units.data(), static_cast<int>(units.size()),
                                     buffer.data(), static_cast<int>(buffer.size()), nullptr, &usedDefault);
    // A default character put in for one that the code page lacks still gives a positive length,
    // so the flag has to be tested as well.
    if (length <= 0 || usedDefault)
        return false;
    bytes.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

#else

std::string Convert(const char* to, const char* from, const std::string& input, bool& exact)
{
    exact = false;
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::vector<char> in(input.begin(), input.end());
    std::vector<char> out(input.size() * 4 + 4);
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    // iconv returns the number of irreversible conversions, or -1 as a size_t on an error, so only
    // 0 with no input left is exact.
    exact = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == 0 && inLeft == 0;
    iconv_close(converter);
    return std::string(out.data(), outAt);
}

std::string CharsetName(unsigned codePage)
{
    return "CP" + std::to_string(codePage);
}

bool Decode(unsigned codePage, const std::string& bytes, std::u16string& wide)
{
    bool exact = false;
    std::string units = Convert("UTF-16LE", CharsetName(codePage).c_str(), bytes, exact);
    wide.clear();
    // The low byte comes first: 0x5C then 0x81 gives 0x815C. The casts to unsigned char keep a
    // byte of 0x80 or more from being sign-extended over the other half.
    for (size_t i = 0; i + 1 < units.size(); i += 2)
        wide += static_cast<char16_t>(static_cast<unsigned char>(units[i]) | static_cast<unsigned char>(units[i + 1]) << 8);
    return exact;
}

bool Encode(unsigned codePage, const std::u16string& wide, std::string& bytes)
{
    std::string units;
    for (char16_t unit : wide) {
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
    }
    bool exact = false;
    bytes = Convert(CharsetName(codePage).c_str(), "UTF-16LE", units, exact);
    return exact;
}

#endif

}  // namespace

// Both directions are checked, so that a conversion that only looks
// reversible (a best fit, a default character) is not taken for exact.
bool DecodeExactly(unsigned codePage, const std::string& bytes, std::u16string& wide)
{
    std::string back;
    return Decode(codePage, bytes, wide) && Encode(codePage, wide, back) && back == bytes;
}

bool EncodeExactly(unsigned codePage, const std::u16string& wide, std::string& bytes)
{
    std::u16string back;
    return Encode(codePage, wide, bytes) && Decode(codePage, bytes, back) && back == wide;
}

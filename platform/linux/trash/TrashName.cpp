#include "platform/linux/trash/TrashName.h"

namespace {

constexpr size_t TagLength = 8;
constexpr size_t LongestExtension = 16;

unsigned char Byte(std::string_view text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `lead` starts, 0 when it starts none.
// C0, C1 and F5..FF never start one: they would be overlong or out of range.
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The second byte narrows what the lead allows: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second)
{
    if (lead == 0xE0)
        return second >= 0xA0;
    if (lead == 0xED)
        return second <= 0x9F;
    if (lead == 0xF0)
        return second >= 0x90;
    if (lead == 0xF4)
        return second <= 0x8F;
    return true;
}

bool IsCharacterAt(std::string_view text, size_t start)
{
    size_t length = SequenceLength(Byte(text, start));
    if (length == 0 || start + length > text.size() || !SecondByteFits(Byte(text, start), Byte(text, start + 1)))
        return false;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(Byte(text, start + i)))
            return false;
    }
    return true;
}

// Where a cut at `limit` goes: back to the start of a UTF-8 character that
// would be split, so that a shortened name still displays; at the byte when
// the bytes there are not UTF-8, as in a Latin-1 name. Either way at most
// three bytes are lost, so a shortened name is never empty.
size_t CutPoint(std::string_view text, size_t limit)
{
    for (size_t back = 1; back <= 3 && back <= limit; ++back) {
        size_t start = limit - back;
        if (!IsContinuationByte(Byte(text, start)))
            return IsCharacterAt(text, start) && start + SequenceLength(Byte(text, start)) > limit ? start : limit;
    }
    return limit;
}

// The original name is kept whole in the info file; this one only has to fit.
std::string_view Shorten(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    return text.substr(0, CutPoint(text, limit));
}

// A dot at the start marks a hidden name, not an extension.
size_t ExtensionStart(std::string_view name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > LongestExtension)
        return name.size();
    return dot;
}

// The stem, shortened so that the whole fits, then `middle`, then the
// extension: the extension tells a person, and a file manager, what the item
// is, so a long name loses bytes from its stem instead.
std::string Fit(std::string_view name, std::string_view middle)
{
    size_t extensionStart = ExtensionStart(name);
    std::string_view extension = name.substr(extensionStart);
    size_t room = LongestTrashName - middle.size() - extension.size();
    std::string fitted(Shorten(name.substr(0, extensionStart), room));
    return fitted.append(middle).append(extension);
}

std::string Tag(uint64_t random)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string tag;
    for (size_t i = 0; i < TagLength; ++i, random >>= 5)
        tag += alphabet[random & 31];
    return tag;
}

}  // namespace

// "." and ".." name no entry of files/ that could be ours, so they too get a
// tag. No other name of an item can come out empty or be one of them.
std::string FirstTrashName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return TaggedTrashName(name, 0);
    if (name.size() <= LongestTrashName)
        return std::string(name);
    return Fit(name, "");
}

std::string TaggedTrashName(std::string_view name, uint64_t random)
{
    return Fit(name, "." + Tag(random));
}

// The command line's splitting rules, as pure code: the program name token
// is dropped; blanks and tabs separate; double quotes group and are dropped;
// a backslash before a double quote makes it literal; every other backslash
// is ordinary; the second byte of a double-byte character is never special.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using LeadByteTest = bool (*)(unsigned char byte);

std::vector<std::string> SplitCommandLine(std::string_view line, LeadByteTest isLeadByte);

// The same rules over the UTF-16 command line, where every character is one
// unit to them and there are no lead bytes.
std::vector<std::u16string> SplitWideCommandLine(std::u16string_view line);

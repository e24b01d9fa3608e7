// Exact conversions between an ANSI code page and UTF-16 for the tests:
// false when a byte or a character has no exact counterpart.
#pragma once

#include <string>

bool DecodeExactly(unsigned codePage, const std::string& bytes, std::u16string& wide);
bool EncodeExactly(unsigned codePage, const std::u16string& wide, std::string& bytes);

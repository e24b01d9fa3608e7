// Conversions between UTF-16 and the ANSI code page that tell an exact
// conversion from one that the system's best fit or default character made.
#pragma once

#include <string>

struct AnsiText {
    std::string text;
    bool exact;
};

// The ANSI form of a UTF-16 text, without best fit; exact only when it
// converts back to the same UTF-16 text.
AnsiText ToAnsi(const std::wstring& text);

// The UTF-16 form of an ANSI text.
std::wstring FromAnsi(const std::string& ansi);

// Every message goes to standard output and is pushed out at once, so a
// file's line is visible before the work on that file begins.
#pragma once

#include <string_view>

void Write(std::string_view first, std::string_view second = {});
void WriteLine(std::string_view first, std::string_view second = {});

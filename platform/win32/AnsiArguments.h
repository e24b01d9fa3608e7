// Arguments as the ANSI code page holds them, taken from the UTF-16 command
// line, so that a character the code page lacks never turns into a wildcard,
// a dot, a backslash or a double quote of the system's best fit.
#pragma once

#include <vector>

#include <windows.h>

#include "platform/win32/AnsiConversion.h"

using AnsiArgument = AnsiText;

// The arguments the command line splitting rules give to the ANSI command
// line; when a character of the command line has no exact ANSI form, those
// they give to the UTF-16 line, each converted and marked if inexact.
std::vector<AnsiArgument> AnsiArguments();

// Marks an argument, by its storage, as one the code page cannot hold.
void MarkInexact(LPCSTR argument);

// Whether this storage holds an argument that did not convert exactly.
bool IsInexact(LPCSTR argument);

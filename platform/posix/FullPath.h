#pragma once

#include <string>

// The absolute path of the entry the kernel reaches for `name`, its final
// component not followed. Returns 0 or the errno value of the failure.
int ResolveFullPath(const char* name, std::string* full);

// The full-path service, GetFullPathNameA, rests on this resolution; the
// move service uses it as well for a relative name in its list.
#pragma once

#include <string>

// The absolute path of the entry the kernel reaches for `name`, its final
// component not followed. Returns 0 or the errno value of the failure; sets
// no last-error code, and so is safe to call from within another service.
int AbsolutePathOf(const char* name, std::string* full);

// The same, and `current` set to the current folder as this call's getcwd
// named it, for a name without a folder part; left empty otherwise.
int AbsolutePathOf(const char* name, std::string* full, std::string* current);

// Names for entries in a trash's files/ folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest name whose ".trashinfo" file still fits in one component.
constexpr size_t LongestTrashName = 255 - 10;

// The item's own name, shortened when needed to fit; a long name keeps its
// extension. Never empty, "." or "..".
std::string FirstTrashName(std::string_view name);

// The name with a tag drawn from `random` before its extension, for when the
// first name is taken: "notes.txt" becomes "notes.k3v9q2ma.txt". A fresh
// random tag keeps the chance of another clash the same however full the trash.
std::string TaggedTrashName(std::string_view name, uint64_t random);

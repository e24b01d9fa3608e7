// What counts as a trash of ours, which no item may enter, leave or hold:
// a trash, anything in one, and any folder above one.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/TrashWhereabouts.h"

// True when `item`, in the directory `parent` (whose ancestry is loaded), is
// `trash`, lies inside it, or lies above it.
bool IsAround(const TrashWhereabouts& trash, FileIdentity item, FileIdentity parent);

// Adds to *found the whereabouts of a trash of ours at `path` in the top
// folder `top`, when there is one; nothing is made.
int SurveyTrashAt(int top, const std::string& path, std::vector<TrashWhereabouts>* found);

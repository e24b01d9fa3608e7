// What a name handed to the find and move services stands for. Both ask
// here, so an item that the existence test finds is the item that is moved.
#pragma once

#include "platform/linux/Look.h"

enum class NameDenotes {
    Itself,   // the entry of that very name, which may or may not exist
    Matches,  // the entries that its wildcards match
};

// 0 with the answer, or the errno that keeps the name from denoting anything;
// the entry is looked for in the look's folder.
// The existence test asks this, and its answer is kept for the move.
int WhatNameDenotes(const char* name, const Look& look, NameDenotes* denotes);

// The move asks this: the existence test's answer when it was the last one
// and for this same name, taken so that it serves one move only; otherwise
// the answer decided afresh.
int WhatNameDenotedWhenFound(const char* name, const Look& look, NameDenotes* denotes);

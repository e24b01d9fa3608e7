// What a name handed to the find and move services stands for. Both ask
// here, so an item that the existence test finds is the item that is moved.
#pragma once

enum class NameDenotes {
    Itself,   // the entry of that very name, which may or may not exist
    Matches,  // the entries that its wildcards match
};

// 0 with the answer, or the errno that keeps the name from denoting anything.
int WhatNameDenotes(const char* name, NameDenotes* denotes);

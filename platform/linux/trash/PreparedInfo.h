// The info files of the next items, prepared ahead of their turn: each
// written while it has no name, in the info/ of the trash it is expected to
// go to, and its write-out started without waiting. Nobody can see one: no
// name appears before the item's turn, and each item's outcome follows its
// own look. One that does not fit its item's turn is closed, never linked,
// and the item is handled directly.
#pragma once

#include <string>

struct TrashDirectory;

// An item's turn begins: the file prepared for the item at `path`, if any,
// becomes the turn's, those of names passed over are dropped, and the
// following names are prepared for.
void BeginTurn(const std::string& path);

// `trash` takes this turn's item: later items on its mount are prepared
// for it, once it is sure to stay (it held something, or was not made by
// this run), since no trash is ever made ahead of an item's turn.
void NoteTrashInUse(const TrashDirectory& trash);

// The descriptor of the info file prepared for this turn, its barrier
// waited for, when it was made for `trash` and its Path= line gives
// `infoPath` (its deletion date may be a moment earlier); else -1, and the
// item is handled directly. It stays prepared until handed over or dropped.
int PreparedInfoFor(const TrashDirectory& trash, const std::string& infoPath);

// The caller has named the prepared file and closes it.
void HandOverPreparedInfo();

// The prepared file is given up: closed, never linked.
void DropPreparedInfo();

// Drops every prepared file and forgets the names, the trash and the flushes.
void ForgetPreparedInfo();

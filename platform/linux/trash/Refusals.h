// The items that stay where they are whatever the trash could take.
#pragma once

struct Item;

// EBUSY for the current folder and the folders above it.
int RefuseBusyDirectory(const Item& item);

// EINVAL for a trash of ours, anything in one and any folder above one.
int RefuseTrashOrAround(const Item& item);

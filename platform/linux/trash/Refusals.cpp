#include "platform/linux/trash/Refusals.h"

#include <cerrno>

#include "platform/linux/trash/BusyDirectories.h"
#include "platform/linux/trash/Item.h"
#include "platform/linux/trash/KnownTrashes.h"

int RefuseBusyDirectory(const Item& item)
{
    bool busy = false;
    if (int error = IsBusyDirectory(item.identity, &busy))
        return error;
    return busy ? EBUSY : 0;
}

// A trash, anything in one and any folder above one stays out of every
// trash. This is decided by identity, so that no alias, bind mount or link
// on the way makes a trash look like an ordinary folder.
int RefuseTrashOrAround(const Item& item)
{
    bool around = false;
    if (int error = IsTrashOrAround(item.identity, item.parent, &around))
        return error;
    return around ? EINVAL : 0;
}

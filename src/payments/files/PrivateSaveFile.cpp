/*
 * Opens a QSaveFile for writing with owner-only permissions and cancels the write when those
 * cannot be set.
 */
#include "payments/files/PrivateSaveFile.h"

#include "foundation/util/PrivateFile.h"

namespace qel {

bool openPrivateSave(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(OwnerOnly)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace qel

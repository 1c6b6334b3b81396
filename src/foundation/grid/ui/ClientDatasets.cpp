/*
 * Closes the owner and every descendant that is a TfrTabG frame or an open RecordSet. A set with a
 * provider applies its pending changes before it closes.
 */
#include "foundation/grid/ui/ClientDatasets.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/TfrTabG.h"

namespace qel {

void CloseClientDatasets(QObject* owner)
{
    if (!owner)
        return;
    QList<QObject*> objects = owner->findChildren<QObject*>();
    // The owner itself is handled first, before its children.
    objects.prepend(owner);
    for (QObject* object : objects) {
        if (auto* frame = qobject_cast<TfrTabG*>(object)) {
            frame->CloseDataset();
        } else if (auto* set = qobject_cast<RecordSet*>(object)) {
            if (!set->isOpen())
                continue;
            if (set->provider() && set->hasChanges())
                set->applyUpdates();
            set->close();
        }
    }
}

} // namespace qel

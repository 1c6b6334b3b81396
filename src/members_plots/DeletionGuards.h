#pragma once

#include "foundation/dataset/RecordSet.h"

#include <QString>

namespace qel {

namespace db { class Database; }

// Plots and land parcels are deleted only when nothing depends on them any more (meters,
// readings, leases, insurances, charges; for a parcel its plots, lease periods and charges).
// The database refuses any other deletion; these ask it first, so the user reads why before
// a row leaves a list.

// Why the plot cannot be deleted (a German message naming what is left); empty when it can.
QString PlotDeletionBlocker(db::Database& database, qint64 idPz);
// The same for a land parcel.
QString ParcelDeletionBlocker(db::Database& database, qint64 idFl);

// Refuses, with the message, to delete a row of `set` (keys in `keyField`) whose blocker
// says no: the row stays in the set and nothing is written. Returns the hook's id.
using DeletionBlocker = QString (*)(db::Database& database, qint64 key);
RecordSet::HookId GuardDeletions(RecordSet& set, db::Database& database, const QString& keyField,
                                 DeletionBlocker blocker);

} // namespace qel

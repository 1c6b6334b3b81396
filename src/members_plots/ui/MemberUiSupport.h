#pragma once

#include <QString>

class QLabel;

namespace qel {

namespace db { class Database; }
class FormBinding;
class TfrTabG;

// The captions of the free fields F1..F4 as the main window keeps them: the meaning a user
// gave a field (per-user value "DEFAULT", name F<n> + suffix) shown as "meaning (F<n>)"; the
// label's object name "lF<n>" names the field.
void SetFreeFieldCaption(db::Database& database, QLabel& label, const QString& suffix);
// Asks the meaning ("Feldinhalt:") and keeps it for every user.
void StoreFreeFieldCaption(db::Database& database, QLabel& label, const QString& suffix);

// Drops the pending edit of the frame's current row (through the binding when one is given);
// a new row leaves the grid.
void CancelGridRow(TfrTabG& frame, FormBinding* binding = nullptr);

} // namespace qel

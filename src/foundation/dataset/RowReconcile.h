#pragma once

#include "foundation/dataset/RecordSet.h"
#include "foundation/dataset/Resolver.h"

#include <QString>

#include <functional>
#include <vector>

namespace qel {

namespace db { class Database; }

// A logged row the database refused while a set's changes were written row by row.
struct RefusedRow {
    const RecordSet& set;      // its fields
    RecordSet::Change change;  // the values to be written and those loaded
    ResolveError::Kind kind;
    QString message;           // the database's reason, in German
};

// What becomes of a refused row.
enum class RowAction {
    Retry,   // write it again, with `values` when given (corrected by the user)
    Skip,    // leave it changed and unwritten; the write then counts as failed
    Drop,    // drop this row's change (its loaded values come back)
    Cancel,  // write nothing at all; every change stays
};

struct RowDecision {
    RowAction action = RowAction::Cancel;
    // Retry: the row's values in field order as the user corrected them (texts are read as a
    // typed cell is); empty: as they stand.
    VarArray values;
};

using RowDecider = std::function<RowDecision(const RefusedRow&)>;

struct RowByRowResult {
    std::vector<RecordSet::RowId> written;
    std::vector<RecordSet::RowId> skipped;
    std::vector<RecordSet::RowId> dropped;
    bool cancelled = false;
    // Everything that was logged has been written or dropped.
    bool complete() const { return !cancelled && skipped.empty(); }
};

// Writes a set's change log into `table` in one transaction of its own, each row under a
// savepoint, so that a refused row is undone alone and the others go on. Each refused row
// goes to `decide` (as often as it is refused again). At the end the transaction commits,
// the log is merged for the written rows only and the dropped rows take their loaded values
// again; skipped rows stay logged. Cancel rolls everything back and changes nothing in the
// set (corrections already made stay). An error that concerns no single row (no such
// table, rows that cannot be told apart) rolls back and propagates.
RowByRowResult applyUpdatesRowByRow(db::Database& database, const QString& table, RecordSet& set,
                                    const RowDecider& decide);

// The program's way of deciding about refused rows (the reconcile dialog), set once at
// start and by tests. Without one the rows are written all or nothing and a refusal is
// reported as an error.
const RowDecider& rowDecider();
void setRowDecider(RowDecider decider);

// Installs a decider for the lifetime of the object and restores the previous one.
class ScopedRowDecider {
public:
    explicit ScopedRowDecider(RowDecider decider);
    ~ScopedRowDecider();
    ScopedRowDecider(const ScopedRowDecider&) = delete;
    ScopedRowDecider& operator=(const ScopedRowDecider&) = delete;

private:
    RowDecider m_previous;
};

} // namespace qel

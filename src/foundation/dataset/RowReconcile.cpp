/*
 * Writes a record set's change log into one table row by row and lets a decider settle each row
 * the database refuses: retry (optionally with corrected values), skip, drop or cancel everything.
 * applyUpdatesRowByRow opens one transaction and a RowWriter, writes each row under its own
 * savepoint, and commits only after every row is decided. Only then does it merge the written rows
 * and revert the dropped ones. The program-wide decider is a function-local static that
 * setRowDecider replaces and ScopedRowDecider swaps temporarily.
 */
#include "foundation/dataset/RowReconcile.h"

#include "foundation/core/Abort.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <optional>

namespace qel {

namespace {

// Created on first use and shared by rowDecider and setRowDecider, so a reference from rowDecider
// sees later replacements.
RowDecider& installedDecider()
{
    static RowDecider decider;
    return decider;
}

void execute(db::Transaction& transaction, const QString& sql)
{
    db::Statement(transaction, sql).execute();
}

struct Refusal {
    ResolveError::Kind kind;
    QString message;
};

// The row alone: what the database refuses of it is undone, the rows before it stay.
std::optional<Refusal> writeUnderSavepoint(db::Transaction& transaction, RowWriter& writer,
                                           const RecordSet::Change& change)
{
    execute(transaction, QStringLiteral("savepoint QEL_ROW"));
    try {
        writer.write(change);
    } catch (const ResolveError& e) {
        // Only a ResolveError becomes a refusal; any other exception leaves the function and
        // propagates out of applyUpdatesRowByRow.
        execute(transaction, QStringLiteral("rollback to savepoint QEL_ROW"));
        return Refusal{e.kind(), e.message()};
    }
    // ONLY releases this savepoint alone and keeps the row's writes in the transaction.
    execute(transaction, QStringLiteral("release savepoint QEL_ROW only"));
    return std::nullopt;
}

// The user's corrections go in as a typed edit would (checks of the set and its hooks); a
// row the filter hides takes them directly. qel::Error with the reason when refused.
void correctRow(RecordSet& set, RecordSet::RowId id, const VarArray& values)
{
    if (values.empty())
        return;
    if (values.size() != size_t(set.fieldCount()))
        throw Error(QStringLiteral("Die korrigierte Zeile hat nicht die Felder der Tabelle."));
    // A row gotoId cannot reach (hidden by the filter) skips edit and post: each writable field
    // that differs is coerced to its field's type and logged directly.
    if (!set.gotoId(id)) {
        for (int i = 0; i < set.fieldCount(); ++i)
            if (!set.field(i).readOnly && set.valueOf(id, i) != values[size_t(i)])
                set.setLoggedValue(id, i, coerceValue(values[size_t(i)], set.field(i).type));
        return;
    }
    try {
        set.edit();
        for (int i = 0; i < set.fieldCount(); ++i)
            if (!set.field(i).readOnly && set.value(i) != values[size_t(i)])
                set.setValue(i, values[size_t(i)]);
        set.post();
    } catch (...) {
        set.cancel();
        throw;
    }
}

} // namespace

RowByRowResult applyUpdatesRowByRow(db::Database& database, const QString& table, RecordSet& set,
                                    const RowDecider& decide)
{
    RowByRowResult result;
    // Posts a pending edit first so that it is part of the change log.
    set.post();
    if (!set.hasChanges())
        return result;
    db::Transaction transaction(database);
    RowWriter writer(transaction, table, set);
    for (const RecordSet::Change& logged : Resolver::writingOrder(set)) {
        const RecordSet::RowId id = logged.id;
        std::optional<Refusal> refusal;
        // A Retry clears refusal, so the next pass writes the row again; if the correction itself
        // failed, the decider is asked again with that reason instead.
        for (bool decided = false; !decided;) {
            if (!refusal) {
                // Read afresh on each pass because a correction may have changed the row, or
                // turned it back to Unchanged, which then counts as written without a statement.
                const RecordSet::Change change = set.changeOf(id);
                refusal = change.status == RecordSet::RowStatus::Unchanged  // corrected back to as loaded
                              ? std::nullopt
                              : writeUnderSavepoint(transaction, writer, change);
                if (!refusal) {
                    result.written.push_back(id);
                    break;
                }
            }
            const RowDecision decision = decide(RefusedRow{set, set.changeOf(id), refusal->kind, refusal->message});
            refusal.reset();
            switch (decision.action) {
            case RowAction::Cancel:
                transaction.rollback();
                // Rolls back every row written so far; the result carries only cancelled, and the
                // set is neither merged nor reverted.
                return RowByRowResult{{}, {}, {}, true};
            case RowAction::Skip:
                result.skipped.push_back(id);
                decided = true;
                break;
            case RowAction::Drop:
                result.dropped.push_back(id);
                decided = true;
                break;
            case RowAction::Retry:
                try {
                    correctRow(set, id, decision.values);
                } catch (const Abort&) {
                    refusal = Refusal{ResolveError::Kind::Failed,
                                      QStringLiteral("Die Korrektur wurde nicht übernommen.")};
                } catch (const Error& e) {
                    refusal = Refusal{ResolveError::Kind::Failed, e.message()};  // asked again, with the reason
                }
                break;
            }
        }
    }
    transaction.commit();
    // Merging and reverting run only after the commit succeeded, so an earlier failure leaves the
    // whole log intact.
    set.mergeRows(result.written);
    for (RecordSet::RowId id : result.dropped)
        set.revertRow(id);
    return result;
}

const RowDecider& rowDecider()
{
    return installedDecider();
}

void setRowDecider(RowDecider decider)
{
    installedDecider() = std::move(decider);
}

ScopedRowDecider::ScopedRowDecider(RowDecider decider) : m_previous(rowDecider())
{
    setRowDecider(std::move(decider));
}

ScopedRowDecider::~ScopedRowDecider()
{
    setRowDecider(std::move(m_previous));
}

} // namespace qel

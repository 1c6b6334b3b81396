#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"

#include <QChar>
#include <QString>

#include <functional>
#include <vector>

namespace qel {

class Prompter;

namespace db { class Transaction; }

// The two change journals: members (T_MITGL_JOUR through P_WRITE_MITGL_JOUR) and plots
// (T_PARZ_JOUR through P_WRITE_PARZ_JOUR).
enum class JournalKind { Members, Plots };

// One journal line: the row's key, the kind ('I' inserted, 'C' changed, 'D' deleted), the text.
struct JournalEntry {
    qint64 key = 0;
    QChar kind;
    QString text;
    bool operator==(const JournalEntry&) const = default;
};

// The head of a line for the row the set shows (its edit buffer while editing): members
// "NAME, VORNAME, MNR=MNR", plots "G=GARTEN, A=ATT, B=BEREICH" (NULL as an empty text).
QString JournalHead(JournalKind kind, const RecordSet& set);
// The same for a row of the set as it stands (in the log).
QString JournalHeadOf(JournalKind kind, const RecordSet& set, RecordSet::RowId row);

// The change list of the current row against the values it had when the edit began: for
// every field whose value differs, in field order, "FIELD:old>new" joined by ", "; old is
// "n" for NULL; the new value is the field's text as edited (empty for NULL). Single quotes
// become double quotes. Empty when nothing changed.
QString JournalChangeList(const RecordSet& set, const VarArray& oldValues);

// Drops the pending edit of a grid's row: the host's own way (`dropRow`, a form's binding
// say) when it has one, else the set's cancel.
void DropPendingRow(RecordSet& set, const std::function<void()>& dropRow);

// Runs a step on a grid's row (a new row, a deletion): a refusal is shown (an Abort's sender
// has spoken) and an edit it left pending is dropped as DropPendingRow does. True when the
// step ran.
bool RunRowStep(RecordSet& set, Prompter& prompter, const std::function<void()>& dropRow,
                const std::function<void()>& step);

// Writes the line in the caller's transaction.
void WriteJournalEntry(db::Transaction& transaction, JournalKind kind, const JournalEntry& entry);

// The journal of one list's dataset: collects a line for every insert, change and deletion of
// its rows while it is enabled, and hands them over to be written together with the rows they
// tell of (JournaledProvider), so a line never claims a change that was not stored.
//
// It hooks into the set: before edit it keeps the row's values; before post it builds the line
// ('I' when inserting, 'C' with the change list otherwise; a change without differences gives
// none); the line is kept once the post has gone through. Deletions are noted by the host
// (noteDeletion) where its rules say, before the row is deleted.
class ChangeJournal {
public:
    ChangeJournal(RecordSet& set, JournalKind kind, bool enabled);
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    bool enabled() const { return m_enabled; }
    JournalKind kind() const { return m_kind; }
    const QString& keyField() const { return m_keyField; }

    // Keeps a 'D' line for the current row (the host's delete rule, after confirmation).
    void noteDeletion();
    // The lines kept so far, in the order of their events.
    const std::vector<JournalEntry>& pending() const { return m_pending; }
    // Writes the kept lines whose rows still carry a logged change (a change taken back by
    // cancelUpdates leaves no line) into the transaction; call before the set's log is merged.
    void writePending(db::Transaction& transaction) const;
    // Forgets the lines whose rows carry no logged change any more (the host took its
    // unwritten changes back with cancelUpdates).
    void dropUnwritten();
    // Takes back what the host could not write: its pending edit (through DropPendingRow),
    // the logged changes of the set and their lines.
    void takeBackUnwritten(const std::function<void()>& dropRow);
    // After the transaction committed.
    void clearPending()
    {
        m_pending.clear();
        m_pendingRows.clear();
    }

    // The values kept at the start of the current edit (empty outside an edit).
    const VarArray& oldValues() const { return m_oldValues; }

private:
    struct Kept {
        RecordSet::RowId row = 0;
        JournalEntry entry;
    };
    void beforeEdit();
    void beforePost();
    void afterPost();

    RecordSet& m_set;
    JournalKind m_kind;
    bool m_enabled;
    QString m_keyField;
    VarArray m_oldValues;
    bool m_hasCandidate = false;
    Kept m_candidate;
    std::vector<JournalEntry> m_pending;
    std::vector<RecordSet::RowId> m_pendingRows;
    std::vector<RecordSet::HookId> m_hooks;
};

} // namespace qel

/*
 * Records changes to member or plot rows of a RecordSet as journal lines and writes them through a
 * stored procedure in the saving transaction. ChangeJournal hooks the set's events: beforeEdit
 * keeps the old values, beforePost builds a candidate line, and afterPost queues it, so a post
 * that does not finish leaves nothing queued. Queued entries and their row ids sit in two parallel
 * lists with the same index. writePending writes those whose row still has changes, and
 * dropUnwritten removes the others after updates are cancelled.
 */
#include "members_plots/ChangeJournal.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

#include <functional>

namespace qel {

namespace {

using FieldText = std::function<QString(const char* field)>;

// A missing field gives an empty part: a member reads "<NAME>, <VORNAME>, MNR=<MNR>", a plot
// "G=<GARTEN>, A=<ATT>, B=<BEREICH>".
QString head(JournalKind kind, const FieldText& text)
{
    if (kind == JournalKind::Members)
        return text("NAME") + QStringLiteral(", ") + text("VORNAME") + QStringLiteral(", MNR=") + text("MNR");
    return QStringLiteral("G=") + text("GARTEN") + QStringLiteral(", A=") + text("ATT") + QStringLiteral(", B=")
         + text("BEREICH");
}

} // namespace

QString JournalHead(JournalKind kind, const RecordSet& set)
{
    return head(kind, [&](const char* field) {
        const int i = set.fieldIndex(QString::fromLatin1(field));
        return i < 0 ? QString() : set.value(i).toString();
    });
}

QString JournalHeadOf(JournalKind kind, const RecordSet& set, RecordSet::RowId row)
{
    return head(kind, [&](const char* field) {
        const int i = set.fieldIndex(QString::fromLatin1(field));
        return i < 0 ? QString() : set.valueOf(row, i).toString();
    });
}

QString JournalChangeList(const RecordSet& set, const VarArray& oldValues)
{
    QString list;
    // Only the fields present in both are compared, so a shorter old-value list just limits the
    // comparison.
    const int count = std::min(set.fieldCount(), int(oldValues.size()));
    for (int i = 0; i < count; ++i) {
        const Value& before = oldValues[size_t(i)];
        const Value now = set.value(i);
        if (before == now)
            continue;
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        // Each change reads field:old>new, with n for a NULL old value, e.g. ORT:n>Bonn; changes
        // are joined by a comma.
        const QString old = before.isEmpty() ? QStringLiteral("n") : before.toString();
        list += set.field(i).name + u':' + old + u'>' + now.toString();
    }
    // Single quotes become double quotes throughout the line.
    list.replace(QLatin1Char('\''), QLatin1Char('"'));
    return list;
}

void WriteJournalEntry(db::Transaction& transaction, JournalKind kind, const JournalEntry& entry)
{
    db::Statement call(transaction, kind == JournalKind::Members
                                        ? QStringLiteral("execute procedure P_WRITE_MITGL_JOUR(?, ?, ?)")
                                        : QStringLiteral("execute procedure P_WRITE_PARZ_JOUR(?, ?, ?)"));
    // The parameters are the row key, the one-letter kind and the text.
    call.execute({entry.key, QString(entry.kind), entry.text});
}

ChangeJournal::ChangeJournal(RecordSet& set, JournalKind kind, bool enabled)
    : m_set(set),
      m_kind(kind),
      m_enabled(enabled),
      m_keyField(kind == JournalKind::Members ? QStringLiteral("ID_MG") : QStringLiteral("ID_PZ"))
{
    // A disabled journal installs no hooks, so it never queues an edit or insert; noteDeletion
    // checks the flag itself.
    if (!m_enabled)
        return;
    m_hooks.push_back(m_set.addHook(RecordSet::Event::BeforeEdit, [this](RecordSet&) { beforeEdit(); }));
    m_hooks.push_back(m_set.addHook(RecordSet::Event::BeforePost, [this](RecordSet&) { beforePost(); }));
    m_hooks.push_back(m_set.addHook(RecordSet::Event::AfterPost, [this](RecordSet&) { afterPost(); }));
    // A closed set has dropped its log: lines it kept for it can no longer be written.
    m_hooks.push_back(m_set.addHook(RecordSet::Event::AfterClose, [this](RecordSet&) {
        // Emptied together, keeping the two pending lists the same length.
        m_pending.clear();
        m_pendingRows.clear();
        m_oldValues.clear();
        m_hasCandidate = false;
    }));
}

ChangeJournal::~ChangeJournal()
{
    // The hooks capture this, so they must be removed before the object goes.
    for (RecordSet::HookId id : m_hooks)
        m_set.removeHook(id);
}

void ChangeJournal::beforeEdit()
{
    // Taken before the user changes anything; JournalChangeList compares the posted row against
    // it.
    m_oldValues = m_set.currentValues();
}

void ChangeJournal::beforePost()
{
    // Reset first, so an edit without changes, or an earlier post that never reached afterPost,
    // leaves no candidate.
    m_hasCandidate = false;
    const bool inserting = m_set.state() == RecordSet::State::Insert;
    const QString head = JournalHead(m_kind, m_set);
    QString line;
    if (inserting) {
        line = head;
    } else {
        const QString changes = JournalChangeList(m_set, m_oldValues);
        if (changes.isEmpty())
            return;
        line = head + u' ' + changes;
    }
    m_candidate.row = m_set.currentId();
    // The key is read now; for an insert the text is rebuilt in writePending.
    m_candidate.entry = JournalEntry{m_set.value(m_keyField).toInt64(), inserting ? u'I' : u'C', line};
    m_hasCandidate = true;
}

void ChangeJournal::afterPost()
{
    // Only a post that finished queues the candidate.
    if (m_hasCandidate) {
        m_pending.push_back(m_candidate.entry);
        m_pendingRows.push_back(m_candidate.row);
    }
    m_hasCandidate = false;
    m_oldValues.clear();
}

void ChangeJournal::noteDeletion()
{
    // Must be called before the row is deleted, while its values are still current; an id of 0
    // records nothing.
    if (!m_enabled || m_set.currentId() == 0)
        return;
    m_pending.push_back(JournalEntry{m_set.value(m_keyField).toInt64(), u'D', JournalHead(m_kind, m_set)});
    m_pendingRows.push_back(m_set.currentId());
}

void ChangeJournal::dropUnwritten()
{
    // Runs backwards, so erasing index i does not shift the entries not yet visited.
    for (size_t i = m_pending.size(); i-- > 0;) {
        if (m_set.rowStatus(m_pendingRows[i]) != RecordSet::RowStatus::Unchanged)
            continue;
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        m_pendingRows.erase(m_pendingRows.begin() + std::ptrdiff_t(i));
    }
}

void ChangeJournal::takeBackUnwritten(const std::function<void()>& dropRow)
{
    // A row still being edited is dropped before the stored updates are cancelled.
    if (m_set.isEditing())
        DropPendingRow(m_set, dropRow);
    // Without stored changes the set and the queue are left alone.
    if (!m_set.hasChanges())
        return;
    m_set.cancelUpdates();
    dropUnwritten();
}

void DropPendingRow(RecordSet& set, const std::function<void()>& dropRow)
{
    if (dropRow)
        dropRow();
    else
        set.cancel();
}

bool RunRowStep(RecordSet& set, Prompter& prompter, const std::function<void()>& dropRow,
                const std::function<void()>& step)
{
    // An Abort ends the step silently and an Error is shown; either way a row still in editing is
    // dropped and false is returned. Other exceptions pass through.
    try {
        step();
        return true;
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter.error(e.message());
    }
    if (set.isEditing())
        DropPendingRow(set, dropRow);
    return false;
}

void ChangeJournal::writePending(db::Transaction& transaction) const
{
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // Rows that now report Unchanged write nothing.
        if (m_set.rowStatus(m_pendingRows[i]) == RecordSet::RowStatus::Unchanged)
            continue;
        JournalEntry entry = m_pending[i];
        // A new row's line is its head: as written, with what the save itself filled in
        // (the member number drawn in the saving transaction).
        if (entry.kind == u'I')
            entry.text = JournalHeadOf(m_kind, m_set, m_pendingRows[i]);
        // Each entry is its own procedure call inside the caller's transaction.
        WriteJournalEntry(transaction, m_kind, entry);
    }
}

} // namespace qel

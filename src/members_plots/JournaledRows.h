#pragma once

#include "members_plots/ChangeJournal.h"

#include "foundation/dataset/RecordSet.h"

#include <functional>
#include <memory>
#include <vector>

namespace qel {

// What the rules of a journaled grid share (the member list's, the plot grids'): their hooks on
// the grid's dataset, removed when the rules go; the change journal; each change written at
// once through `apply` (the grid's ApplyPendingUpdates); and the drop of what could not be
// written.
class JournaledRows {
public:
    JournaledRows(const JournaledRows&) = delete;
    JournaledRows& operator=(const JournaledRows&) = delete;

    // How a row being edited or inserted is dropped when an operation fails (the grid's way;
    // default: the set's cancel).
    void setDropRow(std::function<void()> drop) { m_dropRow = std::move(drop); }

    // Takes back the changes that could not be written (and their journal lines): the rows
    // are as last read or written again.
    void dropUnwritten();

protected:
    // `apply` writes the pending changes (false: not written, error shown).
    JournaledRows(RecordSet& set, std::function<bool()> apply);
    ~JournaledRows();

    // Runs `hook` at the set's `event` while the rules live.
    void hook(RecordSet::Event event, RecordSet::Hook hook);
    // A hook added elsewhere, removed with the others.
    void keepHook(RecordSet::HookId id) { m_hooks.push_back(id); }
    // The journal of `kind`, writing lines when `on`; its hooks run after those added so far.
    void startJournal(JournalKind kind, bool on);

    // Writes the set's changes at once (not again while a write runs); false when that failed
    // (the error was shown).
    bool writeNow();
    // writeNow, stopping the operation (Abort) when the write failed; the change stays in the log.
    void writeOrStop();
    // Drops the row being edited or inserted the grid's way.
    void dropRow();

    RecordSet& m_set;
    std::function<void()> m_dropRow;
    std::unique_ptr<ChangeJournal> m_journal;

private:
    std::function<bool()> m_apply;
    std::vector<RecordSet::HookId> m_hooks;
    bool m_applying = false;
};

} // namespace qel

#include "members_plots/JournaledRows.h"

#include "foundation/core/Abort.h"

namespace qel {

JournaledRows::JournaledRows(RecordSet& set, std::function<bool()> apply) : m_set(set), m_apply(std::move(apply))
{
}

JournaledRows::~JournaledRows()
{
    m_journal.reset();
    for (RecordSet::HookId id : m_hooks)
        m_set.removeHook(id);
}

void JournaledRows::hook(RecordSet::Event event, RecordSet::Hook hook)
{
    m_hooks.push_back(m_set.addHook(event, std::move(hook)));
}

void JournaledRows::startJournal(JournalKind kind, bool on)
{
    m_journal = std::make_unique<ChangeJournal>(m_set, kind, on);
}

bool JournaledRows::writeNow()
{
    if (m_applying || !m_apply)
        return true;
    m_applying = true;
    const bool written = m_apply();
    m_applying = false;
    return written;
}

void JournaledRows::writeOrStop()
{
    if (!writeNow())
        throw Abort();  // the error has been shown; the change stays in the log
}

void JournaledRows::dropUnwritten()
{
    m_journal->takeBackUnwritten(m_dropRow);
}

void JournaledRows::dropRow()
{
    DropPendingRow(m_set, m_dropRow);
}

} // namespace qel

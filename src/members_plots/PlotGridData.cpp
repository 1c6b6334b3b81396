#include "members_plots/PlotGridData.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/JournaledProvider.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/PlotRules.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

const QString F_ID_PZ = QStringLiteral("ID_PZ");
const QString F_ID_VE = QStringLiteral("ID_VE");
const QString F_ID_MG = QStringLiteral("ID_MG");

} // namespace

PlotGridData::PlotGridData(db::Database& database, RecordSet& set, std::function<bool()> apply, Options options,
                           Prompter& prompter)
    : JournaledRows(set, std::move(apply)),
      m_db(database),
      m_options(std::move(options)),
      m_prompter(prompter),
      m_today([] { return QDate::currentDate(); })
{
    hook(RecordSet::Event::BeforeInsert, [this](RecordSet&) { beforeInsert(); });
    hook(RecordSet::Event::AfterInsert, [this](RecordSet&) { afterInsert(); });
    // The rules run before the journal builds its line, so the line shows the final row.
    hook(RecordSet::Event::BeforePost, [this](RecordSet&) { beforePost(); });
    // A plot that anything still depends on is not deleted: the row stays, the message says why.
    keepHook(GuardDeletions(m_set, m_db, F_ID_PZ, PlotDeletionBlocker));
    startJournal(JournalKind::Plots, m_options.journal);
    // Every deletion of a plot row is journaled; rows are written after the journal kept their line.
    hook(RecordSet::Event::BeforeDelete, [this](RecordSet&) { m_journal->noteDeletion(); });
    hook(RecordSet::Event::AfterPost, [this](RecordSet&) { writeOrStop(); });
    hook(RecordSet::Event::AfterDelete, [this](RecordSet&) { writeDeletionOrRestore(); });
}

PlotGridData::~PlotGridData() = default;

void PlotGridData::attach(PlotProvider& provider)
{
    provider.setJournal(m_journal.get());
    provider.setToday([this] { return m_today(); });
}

void PlotGridData::beforeInsert()
{
    if (m_options.checkClub) {
        if (!m_options.checkClub())
            throw Abort();  // it told the user
        return;
    }
    if (!m_options.club || m_options.club() <= 0) {
        m_prompter.error(PlotMessages::NeedsClub);
        throw Abort();
    }
}

void PlotGridData::afterInsert()
{
    const qint64 id = NextPlotId(m_db);
    WithWritableField(m_set, F_ID_PZ, [&] { m_set.setValue(F_ID_PZ, id); });
    const int club = m_options.club ? m_options.club() : 0;
    if (club > 0)
        m_set.setValue(F_ID_VE, club);
    m_set.setValue(QStringLiteral("WASSER"), m_options.wasser);
    m_set.setValue(QStringLiteral("ELT"), m_options.elt);
    m_set.setValue(QStringLiteral("KL"), QStringLiteral("P"));
}

void PlotGridData::beforePost()
{
    if (m_set.value(F_ID_VE).toInt64() <= 0)
        throw Error(PlotMessages::NeedsClub);
    const int gsa = m_set.fieldIndex(QStringLiteral("GSA"));
    const int gsb = m_set.fieldIndex(QStringLiteral("GSB"));
    if (gsa >= 0 && gsb >= 0) {
        const QString conflict = PropertyTaxConflict(m_set.value(gsa), m_set.value(gsb));
        if (!conflict.isEmpty())
            throw Error(conflict);
    }
    // A change of tenant is dated here; the provider writes the lease rows with the row.
    const int lpw = m_set.fieldIndex(QStringLiteral("LPACHTWECHSEL"));
    if (lpw < 0)
        return;
    const qint64 before = m_set.state() == RecordSet::State::Insert ? 0 : TenantKey(m_set.oldValue(F_ID_MG));
    if (TenantKey(m_set.value(F_ID_MG)) == before)
        return;
    // A date the user entered with the change (a handover in the middle of the year) stays.
    const Value entered = m_set.value(lpw);
    if (entered.toDate().isValid() && entered != m_set.oldValue(QStringLiteral("LPACHTWECHSEL")))
        return;
    m_set.setValue(lpw, m_today());
}

void PlotGridData::writeDeletionOrRestore()
{
    if (!writeNow()) {
        // Refused (the error has been shown): the row comes back instead of waiting, unseen,
        // for the next write. Rows are written at once here, so nothing else is pending.
        m_set.cancelUpdates();
        throw Abort();
    }
}

bool PlotGridData::newPlot()
{
    return RunRowStep(m_set, m_prompter, m_dropRow, [this] { m_set.append(); });
}

} // namespace qel

#pragma once

#include "members_plots/ChangeJournal.h"

#include "foundation/dataset/RecordSet.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qel {

namespace db { class Database; }
class Prompter;
class PlotProvider;

// The rules of a grid of plots over its dataset (the plot list, the club form's plots page,
// and every other grid whose rows the plot form edits), apart from the window:
// - a new row gets its key, the club, the connection defaults and class P; without a club no
//   row is made;
// - a row is saved only with a club, and with property tax A or B, not both;
// - a change of tenant dates LPACHTWECHSEL (the provider writes the lease rows with it);
// - the journal lines, when the host keeps a journal;
// - every posted change and every deletion is written at once (through `apply`, the grid's
//   ApplyPendingUpdates); a failed write keeps the change in the set's log and stops the
//   operation (the error has been shown).
class PlotGridData {
public:
    struct Options {
        bool journal = false;                  // write the plot change journal
        std::function<int()> club;             // the club of new plots (0 or below: none)
        std::function<bool()> checkClub;       // asked before a new row; empty: club() above 0
        QString wasser = QStringLiteral("N");  // connection defaults of new plots
        QString elt = QStringLiteral("N");
    };

    PlotGridData(db::Database& database, RecordSet& set, std::function<bool()> apply, Options options,
                 Prompter& prompter);
    ~PlotGridData();
    PlotGridData(const PlotGridData&) = delete;
    PlotGridData& operator=(const PlotGridData&) = delete;

    // The provider of the grid writes the journal lines kept here and the leases.
    void attach(PlotProvider& provider);
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // How a row being edited or inserted is dropped when an operation fails (the grid's way;
    // default: the set's cancel).
    void setDropRow(std::function<void()> drop) { m_dropRow = std::move(drop); }

    RecordSet& dataset() const { return m_set; }
    ChangeJournal& journal() { return *m_journal; }
    const Options& options() const { return m_options; }

    // A new plot row (the before-insert and after-insert rules run). False when there is no
    // club or the row could not be made (message shown); the row is then gone again.
    bool newPlot();
    // Takes back the changes that could not be written (and their journal lines).
    void dropUnwritten();

private:
    void beforeInsert();
    void afterInsert();
    void beforePost();
    // Writes the set's changes at once; false when that failed (the error was shown).
    bool writeNow();
    void writeOrStop();
    void writeDeletionOrRestore();
    void dropRow();

    db::Database& m_db;
    RecordSet& m_set;
    std::function<bool()> m_apply;
    Options m_options;
    Prompter& m_prompter;
    std::function<QDate()> m_today;
    std::function<void()> m_dropRow;
    std::vector<RecordSet::HookId> m_hooks;
    std::unique_ptr<ChangeJournal> m_journal;
    bool m_applying = false;
};

} // namespace qel

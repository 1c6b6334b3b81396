#pragma once

#include "members_plots/JournaledRows.h"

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
// - a change of tenant dates LPACHTWECHSEL, today unless a date was entered with it (the
//   provider writes the lease rows with that date);
// - the journal lines, when the host keeps a journal;
// - every posted change and every deletion is written at once (through `apply`, the grid's
//   ApplyPendingUpdates); a failed write keeps the change in the set's log and stops the
//   operation (the error has been shown).
class PlotGridData : public JournaledRows {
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

    // The provider of the grid writes the journal lines kept here and the leases.
    void attach(PlotProvider& provider);
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    const Options& options() const { return m_options; }

    // A new plot row (the before-insert and after-insert rules run). False when there is no
    // club or the row could not be made (message shown); the row is then gone again.
    bool newPlot();

private:
    void beforeInsert();
    void afterInsert();
    void beforePost();
    void writeDeletionOrRestore();

    db::Database& m_db;
    Options m_options;
    Prompter& m_prompter;
    std::function<QDate()> m_today;
};

} // namespace qel

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qel {

namespace db { class Transaction; }

// One delete of a club's deletion: the rows of `table` whose `column` is in `keys` (a select
// of one column whose every ? stands for the club key), or equals the club key when `keys` is
// empty. The step runs only when the database has every table and column it names, so tables
// that other parts of the program have not created yet are passed over.
struct ClubDeletionStep {
    QString table;
    QString column;
    QString keys;
    QStringList needs; // further "TABLE.COLUMN" the key select reads
};

// The deletes in order: the rows below members, plots, land parcels and the federation's
// invoices to the club first, then those rows, then everything else carrying the club key,
// the club row last.
const std::vector<ClubDeletionStep>& ClubDeletionPlan();

// Deletes the club and everything that belongs to it (members, plots, land parcels, charges,
// invoices with their payment orders, those it sent to members who moved away included, board,
// form sets, ...) in the caller's transaction: the caller commits, and a failure of any step
// leaves everything to its rollback. Returns the number of rows deleted. Throws qel::Error when
// there is no such club.
int DeleteClub(db::Transaction& transaction, int idVe);

} // namespace qel

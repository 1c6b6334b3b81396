#pragma once

#include "federation_clubs/ClubExports.h"

#include <QString>
#include <QStringList>

namespace qel {

class AppContext;
namespace db {
class Transaction;
}

// Repairs that reconcile meter readings and member charges with invoice numbers, run from the
// tools menu of the club's billing presets. Each runs in the caller's transaction.

struct RepairResult {
    int changed = 0;
    // Rows left as they were because several invoice numbers fit them, one line each.
    QStringList ambiguous;
};

// The club's readings of consumption 0 (or none) without invoice number become
// "ABGERECHNET", so that the consumption billing passes them over. Returns the rows changed.
int MarkZeroReadingsSettled(db::Transaction& transaction, ClubMeter kind, int idVe);

// A reading of the club with consumption above 0 and no invoice number takes the invoice
// number of the member charge of the same plot, meter number and year whose quantity equals
// the consumption. A reading that several invoice numbers fit stays as it is and is listed.
RepairResult ReconcileReadingInvoiceNumbers(db::Transaction& transaction, ClubMeter kind, int idVe);

// A member charge of the year (of every club) with a total and no invoice number takes the
// number of the invoice it is a position of; one that is a position of several invoices
// stays as it is and is listed.
RepairResult FillMissingChargeInvoiceNumbers(db::Transaction& transaction, int year);

enum class ReadingRepair {
    SettleZeroWater,
    SettleZeroElectricity,
    ReconcileWater,
    ReconcileElectricity,
    FillChargeInvoiceNumbers
};

// The menu text of a repair.
QString ReadingRepairText(ReadingRepair which);

// Runs one repair in one transaction; a failure is shown and changes nothing, rows left
// unchanged for ambiguity are listed in a message. False after a failure.
bool RunReadingRepair(AppContext& context, ReadingRepair which, int idVe, int year);

} // namespace qel

#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }
class TADBs;

// The fee of a reminder level for one letter.
struct ReminderFee {
    Money amount;
    QString account;
};

// One reminder letter: a recipient (member ID_MG, or club ID_VE of federation invoices), its
// marked invoices in invoice-number order, and what the letter charges.
struct ReminderLetter {
    qint64 recipient = 0;
    int senderClub = 0;      // member invoices: the club that sent them; federation invoices: 0
    QList<qint64> invoices;  // by RENR; the first carries the fee
    ReminderFee fee;
    QString formName;        // the sender's MahnFormular of the year
};

// The letters of a reminder run over the marked invoices, one per recipient and sender (the
// invoice's ID_ABS), by recipient key. The fee of each letter: the cost-type row of the level
// (6200, 6210) of the year of the reminder date, the sending club's row ("M") for member
// invoices, the receiving club's row ("V") for federation invoices; when that row gives no
// amount, the reminder fee of the sender's invoice settings of that year. `showError` takes
// what loading the settings reports.
QList<ReminderLetter> planReminderLetters(db::Database& database, InvoiceLevel level, int stage,
                                          const QList<qint64>& markedInvoices, const QDate& date,
                                          const std::function<void(const QString&)>& showError);

// Reminds one recipient inside the caller's transaction: the level's fee of the letter's
// invoices is removed, every invoice gets the reminder date (MDAT1 or MDAT2), the first one
// the fee; then the letter data are put into TEMP for the letter, as the invoices stand after
// the run: OSUMME is what is open of the positions, MAHN1GEB and MAHN2GEB what is unpaid of
// each fee, so that the three add up to the invoices' open amount (OSUMME in the database).
void remindRecipient(db::Transaction& transaction, TADBs& tempTables, InvoiceLevel level, int stage,
                     const QDate& date, const ReminderLetter& letter);

} // namespace qel

#pragma once

#include "billing/ChargeRules.h"
#include "billing/InvoiceLevel.h"
#include "billing/InvoiceNumber.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace qel {

namespace db { class ResultSet; class Transaction; }

// Which open charges a run over many recipients invoices: those of the year, or every open
// charge up to the year (earlier years included).
enum class ChargeScope { Year, UpToYear };

// The condition on the charges S that a run invoices: open, of the year (or up to it); one
// parameter, the year.
QString OpenChargeCondition(ChargeScope scope);

// The columns a run reads of a charge S, in the order ReadInvoiceCharge takes them.
QString InvoiceChargeColumns(InvoiceLevel level);
InvoiceCharge ReadInvoiceCharge(const db::ResultSet& rows, int firstColumn);

// Whom a run invoices: the members of club `idVe` that are not archived, or every club.
struct InvoiceRunScope {
    InvoiceLevel level = InvoiceLevel::Member;
    int idVe = 0; // members' runs only
    int year = 0;
    ChargeScope charges = ChargeScope::Year;
};

// One recipient of a run: its key, the front of its invoice numbers, and its open charges as
// they were when the run read them, in the order they become positions.
struct RecipientPlan {
    int recipient = 0;
    InvoiceNumberStem stem;
    QList<InvoiceCharge> charges;
};

// The recipients of the run in key order, with their number stems for the invoice date.
QList<RecipientPlan> ReadRunRecipients(db::Transaction& transaction, const InvoiceRunScope& run, const QDate& date,
                                       const InvoiceNumbering& numbering);

// Every open charge of the run's recipients in one read, handed to its recipient. `keepGoing`
// is asked as the rows arrive (the run reports its progress there); false stops the read and
// gives false.
bool ReadRunCharges(db::Transaction& transaction, const InvoiceRunScope& run, QList<RecipientPlan>& recipients,
                    const std::function<bool()>& keepGoing);

} // namespace qel

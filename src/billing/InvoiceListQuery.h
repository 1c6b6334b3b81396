#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/db/Statement.h"
#include "foundation/sql/BoundSelect.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qel {

// A closed range of days.
struct DateRange {
    QDate from;
    QDate to;
};

// The filters of the invoice list. The speed buttons DD, ZD, OP, All, V and NR keep their
// down state; the date groups apply whether "All" is down or not.
struct InvoiceListFilter {
    InvoiceLevel level = InvoiceLevel::Member;
    bool all = false;             // "All": the button conditions are ignored
    bool dueInYear = false;       // ZD: due date in `year`
    bool openOnly = false;        // OP: open invoices (never cancelled ones or credits)
    bool clubOnly = false;        // V: invoices of (member level: sent by; club level: sent to) `clubId`
    bool newOnly = false;         // NR: drafts, not printed yet
    int year = 0;
    int clubId = 0;               // V adds no condition while this is 0 or less
    std::optional<DateRange> invoiceDate; // "Datum"
    std::optional<DateRange> printDate;   // "Druckdatum"
};

// A select with its bound values.
using InvoiceListQuery = BoundSelect;

// The select of the header grid. Member level: the club invoices to members with the member
// number (MNR) and the club (ID_VE); club level: the federation's invoices with the club's
// number and name (VNR, VEREIN). Every value travels as a parameter.
InvoiceListQuery invoiceListQuery(const InvoiceListFilter& filter);

// The condition of "open" invoices on a header aliased K: printed and not paid, or paid within
// the tolerance with a rest; cancelled invoices and credits (nothing owed) are left out.
QString openInvoiceCondition();

// The positions of one invoice in their order.
InvoiceListQuery invoicePositionsQuery(InvoiceLevel level, qint64 idRe);

} // namespace qel

/*
 * Decides on and carries out the state changes of an invoice header: draft E, open O, cancelled S,
 * reset Z, and paid without a booking. changeInvoiceState reads the header under a row lock
 * through readInvoiceHeaderState and asks invoiceStateRefusal whether the change is allowed; a
 * refusal is thrown as qel::Error before anything is written. Lifting a cancellation also runs
 * releasedChargeRefusal, which locks the charges, and a reset hands the charges back through
 * ReleaseInvoiceCharges. Every statement runs in the caller's transaction.
 */
#include "billing/InvoiceStates.h"

#include "billing/InvoiceRelease.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QHash>

namespace qel {

namespace {

const QString ResetRefused = QStringLiteral("Rechnung kann nicht zurückgesetzt werden.\nEntweder ist schon eine "
                                            "Teilzahlung erfolgt\noder ein Mahnbetrag vorhanden\noder der Status ist "
                                            "nicht E)");

// Builds a one-off statement for each call; the single-row updates below use it.
void execute(db::Transaction& t, const QString& sql, const db::Params& params)
{
    db::Statement(t, sql).execute(params);
}

// A cancelled invoice comes back only while every charge of its positions still carries its
// number. A charge released since (the invoice was reset before it was cancelled, or the number
// was taken off the charge) is open again or billed on another invoice: the revived invoice
// would bill it a second time. The charges are locked, so no other seat releases or bills one
// of them while the invoice comes back.
std::optional<QString> releasedChargeRefusal(db::Transaction& t, InvoiceLevel level, qint64 idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    QString number;
    {
        db::Statement head(t, QStringLiteral("select RENR from ") + tables.header + QStringLiteral(" where ID_RE = ?"));
        db::ResultSet row = head.open({idRe});
        if (row.next())
            number = row.value(0).toString().trimmed();
    }
    // Keyed by charge, and an empty value means the charge is open. A charge whose row no longer
    // exists does not show up in the locked read, so it never blocks.
    QHash<qint64, QString> released; // charge: the number it carries now ("" when open)
    {
        db::Statement lock(t, QStringLiteral("select ID_SOLL, RENR from %1 where ID_SOLL in "
                                             "(select R.ID_SOLL from %2 R where R.ID_RE = ? and R.ID_SOLL > 0) "
                                             "for update with lock")
                                  .arg(tables.charges, tables.positions));
        db::ResultSet rows = lock.open({idRe});
        while (rows.next()) {
            const QString carried = rows.value(1).toString().trimmed();
            // Both sides are trimmed, so padding in RENR does not count as a different number.
            if (carried != number)
                released.insert(rows.value(0).toInt64(), carried);
        }
    }
    // With nothing released, the cancellation may be lifted.
    if (released.isEmpty())
        return std::nullopt;
    // The positions are walked in POS order, so the message names the lowest affected position
    // rather than whichever one the hash happens to hold first.
    db::Statement positions(t, QStringLiteral("select POS, ID_SOLL from ") + tables.positions
                                   + QStringLiteral(" where ID_RE = ? and ID_SOLL > 0 order by POS"));
    db::ResultSet rows = positions.open({idRe});
    while (rows.next()) {
        const auto found = released.constFind(rows.value(1).toInt64());
        if (found == released.constEnd())
            continue;
        // An empty carried number gets the "open again" text plus the advice to bill it on a new
        // invoice; otherwise the message names the invoice that now carries the charge.
        const QString where = found->isEmpty()
                                  ? QStringLiteral("ist wieder offen (die Rechnung wurde zurückgesetzt oder die "
                                                   "Rechnungsnummer an der Sollstellung gelöscht)")
                                  : QStringLiteral("ist inzwischen mit der Rechnung %1 berechnet").arg(*found);
        const QString advice = found->isEmpty()
                                   ? QStringLiteral(" Berechnen Sie offene Sollstellungen mit einer neuen Rechnung.")
                                   : QString();
        return QStringLiteral("Die Stornierung der Rechnung %1 kann nicht aufgehoben werden: die Sollstellung ihrer "
                              "Position %2 %3.\nDie Rechnung würde diesen Betrag ein zweites Mal fordern und bleibt "
                              "deshalb storniert.%4")
            .arg(number, rows.value(0).toString(), where, advice);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> invoiceStateRefusal(InvoiceStateChange change, const InvoiceHeaderState& header)
{
    const QString& s = header.status;
    // Unpaid means the open sum still equals the total and the paid flag, which covers reminder
    // amounts and paid positions, is false; e.g. SUMME 100,00 with OSUMME 60,00 is not unpaid.
    const bool unpaid = header.osumme == header.summe && !header.paid;
    switch (change) {
    // Cancelling is allowed from every state.
    case InvoiceStateChange::Cancel:
        return std::nullopt;
    case InvoiceStateChange::Uncancel:
        if (s != QLatin1String("S"))
            return QStringLiteral("Die Rechnung ist nicht storniert.");
        return std::nullopt;
    // Back to draft only from E, or from O while unpaid; e.g. an O invoice with 60,00 of 100,00
    // still open is refused.
    case InvoiceStateChange::ToDraft:
        if (s == QLatin1String("E") || (s == QLatin1String("O") && unpaid))
            return std::nullopt;
        return QStringLiteral("Rechnung kann nicht in den Entwurf zurück: sie ist bezahlt, teilweise bezahlt, "
                              "storniert oder zurückgesetzt.");
    // Reset only from an unpaid draft, so an open invoice has to go back to draft first.
    case InvoiceStateChange::ToReset:
        if (s == QLatin1String("E") && unpaid)
            return std::nullopt;
        return ResetRefused;
    case InvoiceStateChange::PaidWithoutBooking:
        if (s == QLatin1String("O"))
            return std::nullopt;
        return QStringLiteral("Rechnung hat nicht den Status O(ffen), Funktion nicht möglich!");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("Unbekannte Statusänderung");
}

bool InvoiceTakesCharges(const QString& status)
{
    // Trimmed, so a padded status still matches; only E, O and B take charges.
    const QString s = status.trimmed();
    return s == QLatin1String("E") || s == QLatin1String("O") || s == QLatin1String("B");
}

InvoiceHeaderState readInvoiceHeaderState(db::Transaction& transaction, InvoiceLevel level, qint64 idRe, bool lock)
{
    const InvoiceTables& tables = invoiceTables(level);
    // The fifth column folds nonzero reminder amounts and any paid position into the one flag read
    // as `paid`.
    db::Statement select(transaction, QStringLiteral("select STATUS, SUMME, OSUMME, DRUCKDATUM, "
                                                     "coalesce(MAHN1BEZ, 0) <> 0 or coalesce(MAHN2BEZ, 0) <> 0 or exists "
                                                     "(select 1 from ") + tables.positions
                                          + QStringLiteral(" P where P.ID_RE = K.ID_RE and coalesce(P.BEZAHLT, 0) <> 0) from ")
                                          + tables.header + QStringLiteral(" K where ID_RE = ?")
                                          + (lock ? QStringLiteral(" for update with lock") : QString()));
    db::ResultSet row = select.open({idRe});
    // A missing header throws, so callers never work on a default-filled state.
    if (!row.next())
        throw Error(QStringLiteral("Rechnung mit der ID %1 gibt es nicht (mehr).").arg(idRe));
    InvoiceHeaderState header;
    header.status = row.value(0).toString().trimmed();
    header.summe = row.value(1).toMoney();
    header.osumme = row.value(2).toMoney();
    // Printed means DRUCKDATUM is set, which decides between O and E when a cancellation is
    // lifted.
    header.printed = !row.value(3).isEmpty();
    header.paid = row.value(4).toBool();
    return header;
}

QString changeInvoiceState(db::Transaction& transaction, InvoiceLevel level, qint64 idRe, InvoiceStateChange change)
{
    const InvoiceTables& tables = invoiceTables(level);
    const InvoiceHeaderState header = readInvoiceHeaderState(transaction, level, idRe, true);
    if (const auto refusal = invoiceStateRefusal(change, header))
        throw Error(*refusal);
    const QString setStatus = QStringLiteral("update ") + tables.header + QStringLiteral(" set STATUS = ? where ID_RE = ?");
    // Reads the status again without a lock, so Uncancel and PaidWithoutBooking return what is
    // stored after the totals procedure ran, not the value written here.
    const auto currentStatus = [&] { return readInvoiceHeaderState(transaction, level, idRe).status; };
    switch (change) {
    case InvoiceStateChange::Cancel:
        execute(transaction, setStatus, {QStringLiteral("S"), idRe});
        return QStringLiteral("S");
    case InvoiceStateChange::Uncancel:
        // Checked under both the header lock and the charge lock, so no other seat can release or
        // bill one of the charges between this check and the status write.
        if (const auto refusal = releasedChargeRefusal(transaction, level, idRe))
            throw Error(*refusal);
        // A printed invoice comes back as open, an unprinted one as a draft.
        execute(transaction, setStatus, {header.printed ? QStringLiteral("O") : QStringLiteral("E"), idRe});
        RecomputeInvoiceTotals(transaction, level, idRe);
        return currentStatus();
    case InvoiceStateChange::ToDraft:
        execute(transaction,
                QStringLiteral("update ") + tables.header + QStringLiteral(" set STATUS = 'E', DRUCKDATUM = null where ID_RE = ?"),
                {idRe});
        return QStringLiteral("E");
    case InvoiceStateChange::ToReset:
        execute(transaction, setStatus, {QStringLiteral("Z"), idRe});
        // Only the charges that still carry this invoice's number become billable again.
        ReleaseInvoiceCharges(transaction, level, idRe);
        return QStringLiteral("Z");
    case InvoiceStateChange::PaidWithoutBooking:
        // Every position of the invoice is marked fully paid with its GBETRAG; the header sums
        // then come from the totals procedure.
        execute(transaction, QStringLiteral("update ") + tables.positions + QStringLiteral(" set BEZAHLT = GBETRAG where ID_RE = ?"),
                {idRe});
        RecomputeInvoiceTotals(transaction, level, idRe);
        return currentStatus();
    }
    // Reached only for a value outside the enumerators; it returns the status as read, with
    // nothing written.
    return header.status;
}

} // namespace qel

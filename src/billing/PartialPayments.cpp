/*
 * Builds the list of partial payments from three temporary tables. TEMPK holds the paid invoices
 * that still show an open amount, read from the main database. TEMPB holds the bookings of the
 * bookkeeping database that name an invoice. TEMP joins the two locally. TEMP is built from the
 * other two, so it must be created last.
 */
#include "billing/PartialPayments.h"

#include "foundation/db/Database.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"

#include <QString>

namespace qel {

void BuildPartialPaymentList(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int club)
{
    // Club level reads the federation's invoices to all clubs, and club is not used. Member level
    // reads P_GET_TAB_VE_RECHNUNG filtered by club.
    if (level == InvoiceLevel::Club)
        temp.CreateIBSQLResult(main, QStringLiteral("TEMPK"),
                               QStringLiteral("select K.ID_RE, K.RENR, K.ID_VE, K.DATUM, K.STATUS, K.SUMME, K.OSUMME, "
                                              "K.ZAHLZIEL, K.NAME, K.VORNAME, K.MAHN1GEB, K.MAHN2GEB from T_VB_REKOPF K "
                                              "where K.OSUMME <> 0 and K.STATUS = 'B'"));
    else
        temp.CreateIBSQLResult(main, QStringLiteral("TEMPK"),
                               QStringLiteral("select K.ID_RE, K.ID_VE, K.RENR, K.ID_MG, K.DATUM, K.STATUS, K.SUMME, "
                                              "K.OSUMME, K.ZAHLZIEL, K.NAME, K.VORNAME, K.MNR, K.MAHN1GEB, K.MAHN2GEB "
                                              "from P_GET_TAB_VE_RECHNUNG K where K.ID_VE = ? and K.OSUMME <> 0 "
                                              "and K.STATUS = 'B'"),
                               {club});
    // Only bookings that name an invoice can belong to one.
    temp.CreateIBSQLResult(books, QStringLiteral("TEMPB"),
                           QStringLiteral("select ID_BUCH, BELEG, DATUM, KONTO, GELDKONTO, TYP, BETRAG, TEXT, ID_RE "
                                          "from T_BUCHUNG where ID_RE > 0"));
    // The booking's columns get names of their own beside the invoice's.
    UseListOrders(temp);
    // The left join keeps an invoice without bookings as one row with empty booking columns. The
    // booking date is renamed because the invoice already has a DATUM. Rows are sorted with
    // Unicode collation on the names, then by invoice and booking date.
    temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
                            QStringLiteral("select K.*, B.ID_BUCH, B.BELEG, B.DATUM as BUCHUNGSDATUM, B.KONTO, B.GELDKONTO, "
                                           "B.TYP, B.BETRAG, B.TEXT from TEMPK K left join TEMPB B on B.ID_RE = K.ID_RE "
                                           "order by K.NAME collate UNICODE, K.VORNAME collate UNICODE, K.ID_RE, B.DATUM"));
}

} // namespace qel

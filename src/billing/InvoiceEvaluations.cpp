/*
 * Builds the report tables of the invoice list in the temporary database `temp`. CreateIBSQLResult
 * runs a query on the main or bookkeeping database and stores its rows under a name in `temp`.
 * CreateAbsSQLResult then runs a query over those stored tables, so TEMPG, TEMPKO and, where
 * joined, TEMPVE or TEMPMG must exist before TEMP is built. Each function overwrites the same
 * names, so only the last evaluation's TEMP is left.
 */
#include "billing/InvoiceEvaluations.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"

namespace qel {

namespace {

// The bookkeeping's accounts of the year into TEMPKO; refused when there are none.
void accountsOfYear(db::Database& books, TADBs& temp, int year)
{
    // GetIBSQLResult returns the value of the column named ANZ from the count query.
    const qint64 count = GetIBSQLResult(books, QStringLiteral("ANZ"),
                                        QStringLiteral("select count(*) as ANZ from T_KONTEN where JAHR = ?"), {year})
                             .toInt64();
    // The check runs before TEMPKO is created. A year without accounts therefore throws, and no
    // TEMP is built for it.
    if (count == 0)
        throw Error(QStringLiteral("Keine Konten für das Jahr %1 definiert!").arg(year));
    temp.CreateIBSQLResult(books, QStringLiteral("TEMPKO"), QStringLiteral("select KONTO, TEXT from T_KONTEN where JAHR = ?"),
                           {year});
}

void clubsTable(db::Database& main, TADBs& temp)
{
    // All clubs are copied unfiltered; the evaluations join them on ID_VE.
    temp.CreateIBSQLResult(main, QStringLiteral("TEMPVE"), QStringLiteral("select ID_VE, VNR, VEREIN from T_VEREINE"));
}

} // namespace

int BuildOpenInvoiceList(db::Database& main, TADBs& temp, InvoiceLevel level, int year, int club)
{
    if (level == InvoiceLevel::Club) {
        // At club level the recipient is the club: EMPF is its name cut to 30 characters, and ID
        // is its number VNR. The left join keeps an invoice whose club row is missing, with a null
        // name.
        temp.CreateIBSQLResult(main, QStringLiteral("TEMP"),
            QStringLiteral("select K.RENR, K.DRUCKDATUM, K.ID_VE as IDE, K.SUMME, K.OSUMME, "
                           "cast(substring(V.VEREIN from 1 for 30) as varchar(30)) as EMPF, V.VNR as ID "
                           "from T_VB_REKOPF K left join T_VEREINE V on V.ID_VE = K.ID_VE "
                           "where K.OSUMME > 0 and extract(year from K.ZAHLZIEL) = ? and K.STATUS = 'O' "
                           "order by V.VNR, K.RENR"),
            {year});
    } else {
        // At member level EMPF is "NAME, VORNAME" cut to 30 characters. The club columns come
        // through the member's ID_VE.
        QString sql = QStringLiteral(
            "select K.RENR, K.DRUCKDATUM, K.ID_MG as IDE, K.SUMME, K.OSUMME, M.ID_VE, "
            "cast(substring(M.NAME || ', ' || M.VORNAME from 1 for 30) as varchar(30)) as EMPF, M.MNR as ID, V.VNR, V.VEREIN "
            "from T_VE_REKOPF K left join T_MITGL M on M.ID_MG = K.ID_MG left join T_VEREINE V on V.ID_VE = M.ID_VE "
            "where K.OSUMME > 0 and extract(year from K.ZAHLZIEL) = ? and K.STATUS = 'O'");
        db::Params params{qint64(year)};
        // A club of 0 or below means all clubs. Parameters are appended in placeholder order, so
        // the year comes before the club.
        if (club > 0) {
            sql += QStringLiteral(" and M.ID_VE = ?");
            params.emplace_back(qint64(club));
        }
        // Member invoices are grouped by the club key ID_VE, while club invoices are ordered by
        // the club number VNR.
        sql += QStringLiteral(" order by V.ID_VE, K.RENR");
        temp.CreateIBSQLResult(main, QStringLiteral("TEMP"), sql, params);
    }
    // The count is taken from TEMP in the temporary database, after the rows have been copied
    // there.
    return temp.GetAbsSQLResult(QStringLiteral("N"), QStringLiteral("select count(*) as N from TEMP")).toInt();
}

void BuildYearOverview(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int year)
{
    if (level == InvoiceLevel::Club) {
        // Amounts are cast to numeric(18,2) before summing, and one row is produced per account.
        temp.CreateIBSQLResult(main, QStringLiteral("TEMPG"),
            QStringLiteral("select P.KONTO, sum(P.BMENGE) as ANZAHL, sum(cast(P.GBETRAG as numeric(18,2))) as BETRAG "
                           "from T_VB_REPOS P join T_VB_REKOPF K on K.ID_RE = P.ID_RE "
                           "where K.STATUS not in ('S', 'Z') and extract(year from K.ZAHLZIEL) = ? group by P.KONTO"),
            {year});
        // At this level TEMPG already exists when accountsOfYear throws for a year without
        // accounts.
        accountsOfYear(books, temp, year);
        // The left join keeps an account that has no text in TEMPKO. ANZAHL <> 0 drops accounts
        // whose quantities cancel, for example +2 and -2.
        temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
            QStringLiteral("select G.*, K.TEXT from TEMPG G left join TEMPKO K on G.KONTO = K.KONTO "
                           "where G.ANZAHL <> 0 order by G.KONTO"));
        return;
    }
    // Rows are grouped by account and club. The inner joins at the end leave out rows whose
    // account is not in TEMPKO or whose club is not in TEMPVE, such as a member without a club.
    temp.CreateIBSQLResult(main, QStringLiteral("TEMPG"),
        QStringLiteral("select P.KONTO, V.ID_VE, sum(P.BMENGE) as ANZAHL, sum(cast(P.GBETRAG as numeric(18,2))) as BETRAG "
                       "from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE "
                       "left join T_MITGL M on M.ID_MG = K.ID_MG left join T_VEREINE V on M.ID_VE = V.ID_VE "
                       "where K.STATUS not in ('S', 'Z') and extract(year from K.ZAHLZIEL) = ? group by P.KONTO, V.ID_VE"),
        {year});
    accountsOfYear(books, temp, year);
    clubsTable(main, temp);
    temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
        QStringLiteral("select G.*, K.TEXT, V.VNR, V.VEREIN from TEMPG G join TEMPKO K on G.KONTO = K.KONTO "
                       "join TEMPVE V on V.ID_VE = G.ID_VE order by V.VNR, G.KONTO"));
}

void BuildYearOverviewPerRecipient(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int year,
                                   int club, char order)
{
    // The accounts are loaded first, so a year without accounts throws before any other table is
    // built.
    accountsOfYear(books, temp, year);
    if (level == InvoiceLevel::Club) {
        temp.CreateIBSQLResult(main, QStringLiteral("TEMPG"),
            QStringLiteral("select K.ID_VE, P.KONTO, sum(P.BMENGE) as ANZAHL, sum(cast(P.GBETRAG as numeric(18,2))) as GESAMT "
                           "from T_VB_REPOS P join T_VB_REKOPF K on K.ID_RE = P.ID_RE "
                           "where K.STATUS not in ('S', 'Z') and extract(year from K.ZAHLZIEL) = ? group by K.ID_VE, P.KONTO"),
            {year});
        clubsTable(main, temp);
        // GESAMT is also exposed as BETRAG, the amount column BuildYearOverview produces. At club
        // level `club` and `order` play no part, and rows are ordered by ID_VE.
        temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
            QStringLiteral("select G.*, K.TEXT, V.VNR, V.VEREIN, G.GESAMT as BETRAG from TEMPG G "
                           "left join TEMPKO K on G.KONTO = K.KONTO join TEMPVE V on V.ID_VE = G.ID_VE "
                           "where G.ANZAHL <> 0 order by G.ID_VE, G.KONTO"));
        return;
    }
    // Rows are grouped by member and account, with the member key taken from the header.
    temp.CreateIBSQLResult(main, QStringLiteral("TEMPG"),
        QStringLiteral("select K.ID_MG, P.KONTO, sum(P.BMENGE) as ANZAHL, sum(cast(P.GBETRAG as numeric(18,2))) as GESAMT "
                       "from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE "
                       "where K.STATUS not in ('S', 'Z') and extract(year from K.ZAHLZIEL) = ? group by K.ID_MG, P.KONTO"),
        {year});
    // A member with several plots is listed under the first (in the order of plot numbers).
    QString members = QStringLiteral("select M.ID_MG, M.MNR, M.NAME, M.VORNAME, %1 as GARTEN, %2 as ATT from T_MITGL M")
                          .arg(FirstPlotColumn(QStringLiteral("M.ID_MG"), QStringLiteral("GARTEN")),
                               FirstPlotColumn(QStringLiteral("M.ID_MG"), QStringLiteral("ATT")));
    // Only -1 selects all members; any other value, including 0, filters on that club.
    db::Params params;
    if (club != -1) {
        members += QStringLiteral(" where M.ID_VE = ?");
        params.emplace_back(qint64(club));
    }
    temp.CreateIBSQLResult(main, QStringLiteral("TEMPMG"), members, params);
    UseListOrders(temp);
    // Order 'G' sorts by plot, then ATT, member and account. Any other character sorts by member
    // key and then account.
    temp.CreateAbsSQLResult(QStringLiteral("TEMP"),
        QStringLiteral("select G.*, K.TEXT, M.MNR, M.NAME, M.VORNAME, M.GARTEN, M.ATT, G.GESAMT as BETRAG from TEMPG G "
                       "join TEMPKO K on G.KONTO = K.KONTO join TEMPMG M on M.ID_MG = G.ID_MG where G.ANZAHL <> 0 order by ")
            + (order == 'G' ? TempPlotNumberOrder(QStringLiteral("M.GARTEN")) + QStringLiteral(", M.ATT, G.ID_MG, G.KONTO")
                            : QStringLiteral("G.ID_MG, G.KONTO")));
}

} // namespace qel

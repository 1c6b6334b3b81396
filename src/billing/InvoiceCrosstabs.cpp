/*
 * Builds the SQL of invoice crosstabs and the status list for the member-invoice export. Status
 * letters pass through orderedStatuses, which refuses unknown letters and fixes their order. The
 * date column is checked against a fixed list before it enters the SQL text. One shared condition
 * with bound values then closes all three selects: accounts as columns, recipients as rows, and
 * amounts summed per row and account.
 */
#include "billing/InvoiceCrosstabs.h"

#include "foundation/core/Error.h"
#include "reports/ListPrint.h"

namespace qel {

namespace {

const QStringList InvoiceStatuses{QStringLiteral("E"), QStringLiteral("O"), QStringLiteral("B"), QStringLiteral("S")};

// The chosen statuses in the fixed order E, O, B, S; unknown letters are refused.
QStringList orderedStatuses(const QStringList& chosen)
{
    // Letters are compared trimmed and upper-case, so " e" passes; any other letter throws before
    // anything is built.
    for (const QString& s : chosen)
        if (!InvoiceStatuses.contains(s.trimmed().toUpper()))
            throw Error(QStringLiteral("Unbekannter Rechnungsstatus: %1").arg(s));
    QStringList ordered;
    // Walks the fixed order and keeps each letter once: a choice of "b", "E" and "B" gives E, B.
    for (const QString& s : InvoiceStatuses)
        for (const QString& c : chosen)
            if (c.trimmed().toUpper() == s && !ordered.contains(s))
                ordered << s;
    return ordered;
}

} // namespace

QString InvoiceStatusList(const QStringList& statuses)
{
    QStringList ordered = orderedStatuses(statuses);
    // No choice means every status, so the export gets "'E','O','B','S'". Only these four letters
    // can reach the quoted text.
    if (ordered.isEmpty())
        ordered = InvoiceStatuses;
    QStringList quoted;
    for (const QString& s : ordered)
        quoted << QLatin1Char('\'') + s + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

CrosstabQueries InvoiceCrosstabQueries(InvoiceLevel level, int sender, const InvoiceCrosstabChoice& choice)
{
    static const QStringList dateFields{QStringLiteral("DRUCKDATUM"), QStringLiteral("ZAHLZIEL"), QStringLiteral("DATUM")};
    const QString date = choice.dateField.trimmed().toUpper();
    // The date column is written into the SQL text rather than bound, so it must be one of the
    // three names.
    if (!dateFields.contains(date))
        throw Error(QStringLiteral("Unbekanntes Datumsfeld der Rechnungen: %1").arg(choice.dateField));
    // Only checked when both ends are given; an open end simply adds no condition.
    if (choice.from.isValid() && choice.to.isValid() && choice.from > choice.to)
        throw Error(QStringLiteral("Das Datum \"von\" liegt nach dem Datum \"bis\"."));

    // The condition every select shares, with its values in the order of its marks.
    CrosstabQueries q;
    QString condition = QStringLiteral(" where K.ID_ABS = ?");
    // params follows the marks of `condition` in order. With statuses E and O and only `from` set,
    // it holds sender, "E", "O", from, and the condition ends with " and K.DRUCKDATUM >= ?".
    q.params.push_back(sender);
    const QStringList statuses = orderedStatuses(choice.statuses);
    if (!statuses.isEmpty()) {
        QStringList marks;
        for (const QString& s : statuses) {
            marks << QStringLiteral("?");
            q.params.push_back(s);
        }
        condition += QStringLiteral(" and K.STATUS in (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    if (choice.from.isValid()) {
        condition += QStringLiteral(" and K.%1 >= ?").arg(date);
        q.params.push_back(choice.from);
    }
    if (choice.to.isValid()) {
        condition += QStringLiteral(" and K.%1 <= ?").arg(date);
        q.params.push_back(choice.to);
    }

    const InvoiceTables& tables = invoiceTables(level);
    const bool perInvoice = !choice.sumsOnly;
    q.keyField = QStringLiteral("KONTO");
    q.type = perInvoice ? QStringLiteral("R") : QStringLiteral("RS");
    // Each of the three selects appends `condition` exactly once, so the one params list binds
    // every one of them.
    q.columns = QStringLiteral("select distinct P.KONTO from %1 K join %2 P on P.ID_RE = K.ID_RE%3 order by P.KONTO")
                    .arg(tables.header, tables.positions, condition);

    // Amounts are summed per row and account; an invoice without positions has a row of zeros.
    // With sums only a recipient is one row, whatever names its invoices carry.
    if (level == InvoiceLevel::Club) {
        const QString from = QStringLiteral(" from T_VB_REKOPF K left join T_VEREINE V on V.ID_VE = K.ID_VE");
        if (perInvoice) {
            q.rows = QStringLiteral("select distinct K.ID_VE, V.VEREIN, V.VNR, K.NAME, K.VORNAME, K.RENR") + from + condition
                     + QStringLiteral(" order by K.ID_VE, V.VEREIN, V.VNR, K.NAME, K.VORNAME, K.RENR");
            q.data = QStringLiteral("select K.ID_VE, K.NAME, K.VORNAME, K.RENR, P.KONTO, "
                                    "cast(sum(P.GBETRAG) as numeric(14,2)) as BETRAG from T_VB_REKOPF K "
                                    "join T_VB_REPOS P on P.ID_RE = K.ID_RE")
                     + condition + QStringLiteral(" group by K.ID_VE, K.NAME, K.VORNAME, K.RENR, P.KONTO");
        } else {
            q.rows = QStringLiteral("select K.ID_VE, max(V.VEREIN) as VEREIN, max(V.VNR) as VNR, max(K.NAME) as NAME, "
                                    "max(K.VORNAME) as VORNAME")
                     + from + condition + QStringLiteral(" group by K.ID_VE order by K.ID_VE");
            q.data = QStringLiteral("select K.ID_VE, P.KONTO, cast(sum(P.GBETRAG) as numeric(14,2)) as BETRAG "
                                    "from T_VB_REKOPF K join T_VB_REPOS P on P.ID_RE = K.ID_RE")
                     + condition + QStringLiteral(" group by K.ID_VE, P.KONTO");
        }
    } else {
        // Members come from the header's ID_MG, and the club number from the sender key ID_ABS.
        // Both joins are left joins, so an invoice without a matching row still appears.
        const QString from = QStringLiteral(" from T_VE_REKOPF K left join T_MITGL M on M.ID_MG = K.ID_MG "
                                            "left join T_VEREINE V on V.ID_VE = K.ID_ABS");
        // A member's first plot, in the order of plot numbers.
        const QString garden = FirstPlotColumn(QStringLiteral("K.ID_MG"), QStringLiteral("GARTEN"));
        if (perInvoice) {
            q.rows = QStringLiteral("select distinct K.ID_MG, K.NAME, K.VORNAME, M.MNR, K.RENR, %1 as GARTEN, M.ID_VE, V.VNR")
                         .arg(garden)
                     + from + condition + QStringLiteral(" order by K.ID_MG, K.NAME, K.VORNAME, K.RENR");
            q.data = QStringLiteral("select K.ID_MG, K.RENR, K.NAME, K.VORNAME, P.KONTO, "
                                    "cast(sum(P.GBETRAG) as numeric(14,2)) as BETRAG from T_VE_REKOPF K "
                                    "join T_VE_REPOS P on P.ID_RE = K.ID_RE")
                     + condition + QStringLiteral(" group by K.ID_MG, K.RENR, K.NAME, K.VORNAME, P.KONTO");
        } else {
            // Besides the member key, the grouping takes M.MNR, M.ID_VE and V.VNR. V.VNR has one
            // value because the condition fixes K.ID_ABS. Names come through max().
            q.rows = QStringLiteral("select K.ID_MG, max(K.NAME) as NAME, max(K.VORNAME) as VORNAME, M.MNR, %1 as GARTEN, "
                                    "M.ID_VE, V.VNR")
                         .arg(garden)
                     + from + condition + QStringLiteral(" group by K.ID_MG, M.MNR, M.ID_VE, V.VNR order by K.ID_MG");
            // The data selects join the positions with an inner join, so only invoices with
            // positions give amounts; each sum is cast to two decimals.
            q.data = QStringLiteral("select K.ID_MG, P.KONTO, cast(sum(P.GBETRAG) as numeric(14,2)) as BETRAG "
                                    "from T_VE_REKOPF K join T_VE_REPOS P on P.ID_RE = K.ID_RE")
                     + condition + QStringLiteral(" group by K.ID_MG, P.KONTO");
        }
    }
    return q;
}

} // namespace qel

/*
 * Repairs invoice numbers on meter readings and member charges inside a transaction.
 * RunReadingRepair opens one unit of work and dispatches by ReadingRepair to one of three workers.
 * The two reconciling workers share a pattern: a select counts the distinct fitting invoice
 * numbers per row through correlated subqueries, and rows with exactly one fit are collected. The
 * cursor is then closed and each collected row is updated. Rows with several fits go into
 * RepairResult::ambiguous, and RunReadingRepair reports them through ambiguityMessage only after a
 * successful run.
 */
#include "federation_clubs/ReadingRepairs.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

QString readingTable(ClubMeter kind)
{
    // Electricity reads from the EZ reading table; every other kind reads from the WZ table.
    return kind == ClubMeter::Electricity ? QStringLiteral("T_PARZ_EZ_ABL") : QStringLiteral("T_PARZ_WZ_ABL");
}

QString dateText(const Value& v)
{
    // A null date shows as "ohne Datum"; any other date shows as, for example, "vom 05.03.2023".
    return v.isEmpty() ? QStringLiteral("ohne Datum") : QStringLiteral("vom ") + v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The lines shown at most; the rest are counted.
constexpr int kListedLines = 30;

QString ambiguityMessage(const QString& what, const QStringList& lines)
{
    // The count comes first, for example "3 Ablesungen blieben unverändert, ...", followed by one
    // line per row.
    QString text = QStringLiteral("%1 %2 blieben unverändert, weil mehrere Rechnungsnummern passen:\n")
                       .arg(lines.size())
                       .arg(what);
    text += lines.mid(0, kListedLines).join(u'\n');
    // With 35 lines, 30 are listed and "... und 5 weitere" is appended.
    if (lines.size() > kListedLines)
        text += QStringLiteral("\n... und %1 weitere").arg(lines.size() - kListedLines);
    return text;
}

} // namespace

int MarkZeroReadingsSettled(db::Transaction& transaction, ClubMeter kind, int idVe)
{
    // The subquery limits the update to readings on plots of the given club. Readings that already
    // carry any invoice number are left alone.
    db::Statement update(transaction,
                         QStringLiteral("update %1  set RENR='ABGERECHNET' where ((VERBRAUCH is NULL) or (VERBRAUCH=0)) "
                                        "and ((RENR is NULL) or (RENR='')) "
                                        "and (ID_PZ in (select ID_PZ from T_PARZ P where P.ID_VE=?))")
                             .arg(readingTable(kind)));
    update.execute({Value(idVe)});
    // The count comes from the database's affected-row total for this single statement.
    return int(update.rowsAffected());
}

RepairResult ReconcileReadingInvoiceNumbers(db::Transaction& transaction, ClubMeter kind, int idVe)
{
    // The invoice numbers of the charges that fit each open reading.
    const QString fitting = QStringLiteral(
        "from T_MG_SOLL S where S.ID_PZ=A.ID_PZ and S.ZNUMMER=A.ZNUMMER and S.BMENGE=A.VERBRAUCH "
        "and (extract(YEAR from S.DATUM)=extract(YEAR from A.DATUM)) and (S.RENR is not null) and S.RENR<>''");
    // The fitting fragment is used twice, once for the distinct count and once for min(S.RENR).
    // When N is 1, the minimum is that single number.
    db::Statement select(transaction,
                         QStringLiteral("select A.ID_ABL, P.GARTEN, P.ATT, A.ZNUMMER, A.DATUM, "
                                        "(select count(distinct S.RENR) %1) as N, (select min(S.RENR) %1) as RENR "
                                        "from %2 A join T_PARZ P on P.ID_PZ=A.ID_PZ "
                                        "where A.VERBRAUCH>0 and ((A.RENR is NULL) or (A.RENR='')) and P.ID_VE=? "
                                        "order by P.GARTEN, P.ATT, A.ZNUMMER, A.DATUM")
                             .arg(fitting, readingTable(kind)));
    struct Fit {
        qint64 id;
        QString renr;
    };
    std::vector<Fit> fits;
    RepairResult result;
    db::ResultSet rows = select.open({Value(idVe)});
    while (rows.next()) {
        // N of 0 means no charge fits; such readings are skipped without being listed.
        const int n = rows.value(5).toInt();
        if (n == 1) {
            fits.push_back({rows.value(0).toInt64(), rows.value(6).toString()});
        } else if (n > 1) {
            result.ambiguous << QStringLiteral("Garten %1%2, Zähler %3 %4")
                                    .arg(rows.value(1).toString(), rows.value(2).toString().trimmed(),
                                         rows.value(3).toString(), dateText(rows.value(4)));
        }
    }
    // All fits are gathered and the cursor is closed before any update. This keeps the updates,
    // which change RENR on rows the select filters by, from running while the result is still
    // open.
    rows.close();
    db::Statement update(transaction, QStringLiteral("update %1 set RENR=? where ID_ABL=?").arg(readingTable(kind)));
    for (const Fit& fit : fits) {
        update.execute({Value(fit.renr), Value(fit.id)});
        // changed counts the executed updates, one per collected reading, not the rows the
        // database reports.
        ++result.changed;
    }
    return result;
}

RepairResult FillMissingChargeInvoiceNumbers(db::Transaction& transaction, int year)
{
    // A charge fits an invoice when it is a position of it. The invoice header must carry a
    // non-empty number.
    const QString invoices = QStringLiteral(
        "from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE=P.ID_RE "
        "where P.ID_SOLL=S.ID_SOLL and (K.RENR is not null) and K.RENR<>''");
    // There is no club filter here, so charges of every club for the year are examined. The left
    // join keeps charges without a member row, which then list with empty member columns.
    db::Statement select(transaction,
                         QStringLiteral("select S.ID_SOLL, M.MNR, M.NAME, S.TEXT, "
                                        "(select count(distinct K.RENR) %1) as N, (select min(K.RENR) %1) as RENR "
                                        "from T_MG_SOLL S left join T_MITGL M on M.ID_MG=S.ID_MG "
                                        "where S.JAHR=? and S.GBETRAG<>0 and ((S.RENR is NULL) or (S.RENR='')) "
                                        "order by M.MNR, S.ID_SOLL")
                             .arg(invoices));
    struct Fit {
        qint64 id;
        QString renr;
    };
    std::vector<Fit> fits;
    RepairResult result;
    db::ResultSet rows = select.open({Value(year)});
    while (rows.next()) {
        const int n = rows.value(4).toInt();
        if (n == 1) {
            fits.push_back({rows.value(0).toInt64(), rows.value(5).toString()});
        } else if (n > 1) {
            // The line names the member number, the member name and the charge text, for example
            // "Mitglied 102 Meier: Pacht".
            result.ambiguous << QStringLiteral("Mitglied %1 %2: %3")
                                    .arg(rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString());
        }
    }
    rows.close();
    db::Statement update(transaction, QStringLiteral("update T_MG_SOLL set RENR=? where ID_SOLL=?"));
    for (const Fit& fit : fits) {
        update.execute({Value(fit.renr), Value(fit.id)});
        ++result.changed;
    }
    return result;
}

QString ReadingRepairText(ReadingRepair which)
{
    switch (which) {
    case ReadingRepair::SettleZeroWater:
        return QStringLiteral("Wasserablesungen mit Verbrauch=0 bei allen Mitgliedern auf \"Abgerechnet\" setzen");
    case ReadingRepair::SettleZeroElectricity:
        return QStringLiteral("Stromablesungen mit Verbrauch=0 bei allen Mitgliedern auf \"Abgerechnet\" setzen");
    case ReadingRepair::ReconcileWater: return QStringLiteral("Rechnungsnr. der Wasserablesungen mit Sollst. abgleichen");
    case ReadingRepair::ReconcileElectricity: return QStringLiteral("Rechnungsnr. der Stromablesungen mit Sollst. abgleichen");
    case ReadingRepair::FillChargeInvoiceNumbers:
        return QStringLiteral("fehlende Rechnungsnr. bei berechneten Sollpositionen f. akt. Jahr nachtragen ");
    }
    // This is reached only for a value outside the enumerators, and gives an empty menu text.
    return {};
}

bool RunReadingRepair(AppContext& context, ReadingRepair which, int idVe, int year)
{
    RepairResult result;
    // The outcome is written into result from inside the lambda. The settle cases fill only
    // changed, so their ambiguous list stays empty. idVe is used only by the club repairs and year
    // only by the charge repair.
    const bool done = UnitOfWork::runReported(context.mainDatabase(), [&](db::Transaction& t) {
        switch (which) {
        case ReadingRepair::SettleZeroWater: result.changed = MarkZeroReadingsSettled(t, ClubMeter::Water, idVe); break;
        case ReadingRepair::SettleZeroElectricity:
            result.changed = MarkZeroReadingsSettled(t, ClubMeter::Electricity, idVe);
            break;
        case ReadingRepair::ReconcileWater: result = ReconcileReadingInvoiceNumbers(t, ClubMeter::Water, idVe); break;
        case ReadingRepair::ReconcileElectricity:
            result = ReconcileReadingInvoiceNumbers(t, ClubMeter::Electricity, idVe);
            break;
        case ReadingRepair::FillChargeInvoiceNumbers: result = FillMissingChargeInvoiceNumbers(t, year); break;
        }
    }, context.prompter());
    // The ambiguity list is shown only when the transaction succeeded. After a failure,
    // runReported has already reported the error through the prompter.
    if (done && !result.ambiguous.isEmpty()) {
        const bool charges = which == ReadingRepair::FillChargeInvoiceNumbers;
        context.prompter().information(
            ambiguityMessage(charges ? QStringLiteral("Sollpositionen") : QStringLiteral("Ablesungen"), result.ambiguous));
    }
    return done;
}

} // namespace qel

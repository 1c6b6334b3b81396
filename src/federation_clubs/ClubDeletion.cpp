#include "federation_clubs/ClubDeletion.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QSet>

namespace qel {

namespace {

const QString kMembers = QStringLiteral("select ID_MG from T_MITGL where ID_VE = ?");
const QString kPlots = QStringLiteral("select ID_PZ from T_PARZ where ID_VE = ?");
const QString kParcels = QStringLiteral("select ID_FL from T_FLURST where ID_VE = ?");
const QString kMemberInvoices = QStringLiteral("select ID_RE from T_VE_REKOPF where ID_ABS = ? or ID_MG in (") + kMembers + u')';

// The club key once for each parameter of `sql` (every parameter of the plan's selects is it).
db::Params clubKeyFor(const QString& sql, int idVe)
{
    return db::Params(size_t(sql.count(u'?')), Value(idVe));
}

ClubDeletionStep below(const char* table, const char* column, const QString& keys, QStringList needs)
{
    return {QString::fromLatin1(table), QString::fromLatin1(column), keys, std::move(needs)};
}

ClubDeletionStep ofClub(const char* table)
{
    return {QString::fromLatin1(table), QStringLiteral("ID_VE"), {}, {}};
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The set of "TABLE.COLUMN" of the database's own tables.
QSet<QString> existingColumns(db::Transaction& transaction)
{
    db::Statement select(transaction,
                         QStringLiteral("select trim(F.RDB$RELATION_NAME), trim(F.RDB$FIELD_NAME) "
                                        "from RDB$RELATION_FIELDS F join RDB$RELATIONS R "
                                        "on R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                                        "where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 and R.RDB$VIEW_BLR is null"));
    db::ResultSet rows = select.open();
    QSet<QString> columns;
    while (rows.next())
        columns.insert(rows.value(0).toString() + u'.' + rows.value(1).toString());
    return columns;
}

} // namespace

const std::vector<ClubDeletionStep>& ClubDeletionPlan()
{
    static const std::vector<ClubDeletionStep> plan = [] {
        const QStringList members{QStringLiteral("T_MITGL.ID_MG"), QStringLiteral("T_MITGL.ID_VE")};
        const QStringList plots{QStringLiteral("T_PARZ.ID_PZ"), QStringLiteral("T_PARZ.ID_VE")};
        const QStringList parcels{QStringLiteral("T_FLURST.ID_FL"), QStringLiteral("T_FLURST.ID_VE")};
        // The club's member invoices: those of its members, and those it sent to a member who
        // has moved to another club since (left behind, they would belong to no club's list while
        // their payment orders still went to the bank).
        const QString memberInvoices = kMemberInvoices;
        const QStringList memberInvoiceNeeds = members + QStringList{QStringLiteral("T_VE_REKOPF.ID_RE"),
                                                                     QStringLiteral("T_VE_REKOPF.ID_MG"),
                                                                     QStringLiteral("T_VE_REKOPF.ID_ABS")};
        const QString memberCharges = QStringLiteral("select ID_SOLL from T_MG_SOLL where ID_MG in (") + kMembers + u')';
        const QString clubInvoices = QStringLiteral("select ID_RE from T_VB_REKOPF where ID_VE = ?");
        const QString paymentsOf = QStringLiteral("select ID_ZE from T_VB_ZAHLEING where EBENE = '%1' and ID_RE in (%2)");
        const QString clubPayments = paymentsOf.arg(QStringLiteral("V"), clubInvoices);
        const QString memberPayments = paymentsOf.arg(QStringLiteral("M"), memberInvoices);
        const QStringList clubPaymentNeeds{QStringLiteral("T_VB_ZAHLEING.EBENE"), QStringLiteral("T_VB_REKOPF.ID_RE"),
                                           QStringLiteral("T_VB_REKOPF.ID_VE")};
        const QStringList memberPaymentNeeds = memberInvoiceNeeds + QStringList{QStringLiteral("T_VB_ZAHLEING.EBENE")};
        // The payment orders of the transfer list carry the invoice key and its level, as the
        // payment journal does.
        const QString ordersOf = QStringLiteral("select ID_UEBW from T_UEBWLIST where EBENE = '%1' and ID_RE in (%2)");
        const QStringList orderColumns{QStringLiteral("T_UEBWLIST.ID_UEBW"), QStringLiteral("T_UEBWLIST.EBENE"),
                                       QStringLiteral("T_UEBWLIST.ID_RE")};
        std::vector<ClubDeletionStep> steps{
            // Below the members: invoice positions and headers, consumption lines and charges,
            // and the member's own rows.
            below("T_VB_ZAHLEING_BU", "ID_ZE", memberPayments, memberPaymentNeeds),
            below("T_VB_ZAHLEING", "ID_ZE", memberPayments, memberPaymentNeeds),
            // Their payment orders (DeleteClub locks the invoices first): left behind, an open
            // debit would still go into the bank file of any initiator with the same BIC.
            below("T_UEBWLIST", "ID_UEBW", ordersOf.arg(QStringLiteral("M"), memberInvoices),
                  orderColumns + memberInvoiceNeeds),
            below("T_VE_REPOS", "ID_RE", memberInvoices, memberInvoiceNeeds),
            below("T_VE_REKOPF", "ID_MG", kMembers, members),
            {QStringLiteral("T_VE_REKOPF"), QStringLiteral("ID_ABS"), {}, {}},
            below("T_MG_SOLL_VERBRAUCH", "ID_SOLL", memberCharges, members + QStringList{"T_MG_SOLL.ID_SOLL", "T_MG_SOLL.ID_MG"}),
            below("T_MG_SOLL", "ID_MG", kMembers, members),
            below("T_MITGL_ARBL", "ID_MG", kMembers, members),
            below("T_MITGL_KINDER", "ID_MG", kMembers, members),
            below("T_MITGL_AUSZEICHN", "ID_MG", kMembers, members),
            below("T_MITGL_FUNKTION", "ID_MG", kMembers, members),
            below("T_MITGL_ZEITUNG", "ID_MG", kMembers, members),
            below("T_MITGL_ATTACHMENTS", "ID_MG", kMembers, members),
            below("T_MITGL_JOUR", "ID_MG", kMembers, members),
            // Below the plots: meters and readings, insurances, leases, attachments, journal.
            below("T_PARZ_WZ_ABL", "ID_PZ", kPlots, plots),
            below("T_PARZ_EZ_ABL", "ID_PZ", kPlots, plots),
            below("T_PARZ_WZ", "ID_PZ", kPlots, plots),
            below("T_PARZ_EZ", "ID_PZ", kPlots, plots),
            below("T_PARZ_LAUBENVERS", "ID_PZ", kPlots, plots),
            below("T_PARZ_PACHT", "ID_PZ", kPlots, plots),
            below("T_PARZ_ATTACHMENTS", "ID_PZ", kPlots, plots),
            below("T_PARZ_JOUR", "ID_PZ", kPlots, plots),
            // Below the land parcels: their lease periods and the charges per parcel (the
            // database refuses to delete a parcel that anything still points at).
            below("T_FLURST_PACHT", "ID_FL", kParcels, parcels),
            below("T_VE_SOLL", "ID_FL", kParcels, parcels),
            // The federation's invoices to the club: payments and positions. The payment journal
            // holds both levels, whose invoice keys come from different sequences: its level
            // decides which invoice a row belongs to.
            below("T_VB_ZAHLEING_BU", "ID_ZE", clubPayments, clubPaymentNeeds),
            below("T_VB_ZAHLEING", "ID_ZE", clubPayments, clubPaymentNeeds),
            below("T_UEBWLIST", "ID_UEBW", ordersOf.arg(QStringLiteral("V"), clubInvoices),
                  orderColumns + QStringList{"T_VB_REKOPF.ID_RE", "T_VB_REKOPF.ID_VE"}),
            below("T_VB_REPOS", "ID_RE", clubInvoices, {QStringLiteral("T_VB_REKOPF.ID_RE"), QStringLiteral("T_VB_REKOPF.ID_VE")}),
            // The plots (first, as the club list always did), members and parcels themselves.
            ofClub("T_PARZ"),
            ofClub("T_MITGL"),
            ofClub("T_FLURST"),
        };
        // Every other table carrying the club key is found at run time (DeleteClub); the club
        // row goes last.
        return steps;
    }();
    return plan;
}

int DeleteClub(db::Transaction& transaction, int idVe)
{
    {
        db::Statement club(transaction, QStringLiteral("select count(*) from T_VEREINE where ID_VE = ?"));
        db::ResultSet found = club.open({idVe});
        if (!found.next() || found.value(0).toInt() == 0)
            throw Error(QStringLiteral("Einen Verein mit der ID_VE %1 gibt es nicht.").arg(idVe));
    }
    const QSet<QString> columns = existingColumns(transaction);
    auto has = [&](const QString& table, const QString& column) {
        return columns.contains(table + u'.' + column);
    };

    // The club's invoices are locked first: a seat writing a payment order of one of them
    // meanwhile is refused, or stops the deletion, so no order is left without its invoice.
    const auto lock = [&](const QString& sql) {
        db::Statement select(transaction, sql);
        db::ResultSet rows = select.open(clubKeyFor(sql, idVe));
        while (rows.next()) {
        }
    };
    if (has(QStringLiteral("T_VE_REKOPF"), QStringLiteral("ID_MG")) && has(QStringLiteral("T_VE_REKOPF"), QStringLiteral("ID_ABS"))
        && has(QStringLiteral("T_MITGL"), QStringLiteral("ID_MG")))
        lock(kMemberInvoices + QStringLiteral(" for update with lock"));
    if (has(QStringLiteral("T_VB_REKOPF"), QStringLiteral("ID_VE")))
        lock(QStringLiteral("select ID_RE from T_VB_REKOPF where ID_VE = ? for update with lock"));

    int deleted = 0;
    auto run = [&](const ClubDeletionStep& step) {
        // Names from the plan (code) or from the system tables, quoted like every identifier.
        const QString condition = step.keys.isEmpty() ? QStringLiteral("= ?") : QStringLiteral("in (%1)").arg(step.keys);
        const QString sql = QStringLiteral("delete from %1 where %2 %3")
                                .arg(quoted(step.table), quoted(step.column), condition);
        db::Statement remove(transaction, sql);
        remove.execute(clubKeyFor(sql, idVe));
        deleted += int(remove.rowsAffected());
    };

    QSet<QString> done;
    for (const ClubDeletionStep& step : ClubDeletionPlan()) {
        bool present = has(step.table, step.column);
        for (const QString& need : step.needs)
            present = present && columns.contains(need);
        if (!present)
            continue;
        run(step);
        if (step.column == QLatin1String("ID_VE"))
            done.insert(step.table);
    }
    // The rest of what carries the club key: charges, federation invoices, board, form sets,
    // billing settings, main meters, insurances, attachments, ...
    QStringList rest;
    for (const QString& entry : columns) {
        const qsizetype dot = entry.lastIndexOf(u'.');
        const QString table = entry.left(dot);
        if (entry.mid(dot + 1) == QLatin1String("ID_VE") && table != QLatin1String("T_VEREINE") && !done.contains(table))
            rest << table;
    }
    rest.sort();
    for (const QString& table : rest)
        run({table, QStringLiteral("ID_VE"), {}, {}});
    run({QStringLiteral("T_VEREINE"), QStringLiteral("ID_VE"), {}, {}});
    return deleted;
}

} // namespace qel

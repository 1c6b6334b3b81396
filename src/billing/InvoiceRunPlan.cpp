#include "billing/InvoiceRunPlan.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <vector>

namespace qel {

namespace {

// The members a club's run invoices (M).
const char* const RunMembers = "M.ID_VE = ? and coalesce(M.ARCHIVSATZ, 'N') <> 'J'";

} // namespace

QString OpenChargeCondition(ChargeScope scope)
{
    return (scope == ChargeScope::Year ? QStringLiteral("S.JAHR = ?") : QStringLiteral("S.JAHR <= ?"))
           + QStringLiteral(" and (S.RENR is null or S.RENR = '')");
}

QString InvoiceChargeColumns(InvoiceLevel level)
{
    return level == InvoiceLevel::Member
               ? QStringLiteral("S.ID_SOLL, S.ID_KA, S.BMENGE, S.EBETRAG, S.GBETRAG, S.RENR, S.ZNUMMER")
               : QStringLiteral("S.ID_SOLL, S.ID_KA, S.BMENGE, S.EBETRAG, S.GBETRAG, S.RENR, "
                                "cast(null as varchar(25)) as ZNUMMER");
}

InvoiceCharge ReadInvoiceCharge(const db::ResultSet& rows, int first)
{
    InvoiceCharge c;
    c.idSoll = rows.value(first).toInt64();
    c.idKa = rows.value(first + 1).toInt();
    c.quantity = rows.value(first + 2).toMoney();
    c.price = rows.value(first + 3).toMoney();
    c.total = rows.value(first + 4).toMoney();
    c.renr = rows.value(first + 5).toString();
    c.znummer = rows.value(first + 6).toString();
    return c;
}

QList<RecipientPlan> ReadRunRecipients(db::Transaction& transaction, const InvoiceRunScope& run, const QDate& date,
                                       const InvoiceNumbering& numbering)
{
    const bool members = run.level == InvoiceLevel::Member;
    // Key, sender, official number and prefix: what the number stem is made of.
    db::Statement select(transaction,
                         members ? QStringLiteral("select M.ID_MG, M.ID_VE, M.MNR, V.PREFIX_RE from T_MITGL M "
                                                  "left join T_VEREINE V on V.ID_VE = M.ID_VE where ")
                                       + QLatin1String(RunMembers)
                                 : QStringLiteral("select ID_VE, 1, VNR, cast(null as varchar(4)) from T_VEREINE"));
    db::ResultSet rows = members ? select.open({run.idVe}) : select.open();
    QList<RecipientPlan> recipients;
    while (rows.next()) {
        RecipientPlan plan;
        plan.recipient = rows.value(0).toInt();
        plan.stem = MakeInvoiceNumberStem(numbering, plan.recipient, rows.value(1), rows.value(2), rows.value(3), date);
        recipients << plan;
    }
    // In key order, sorted here for the reason the charges are (below).
    std::sort(recipients.begin(), recipients.end(),
              [](const RecipientPlan& a, const RecipientPlan& b) { return a.recipient < b.recipient; });
    return recipients;
}

bool ReadRunCharges(db::Transaction& transaction, const InvoiceRunScope& run, QList<RecipientPlan>& recipients,
                    const std::function<bool()>& keepGoing)
{
    // A recipient's charges with their years, put in the order of positions (year, key) once
    // read: sorting, the engine would carry every column of the tables read through its sort,
    // not only the few read here.
    struct ChargeOfYear {
        int year = 0;
        InvoiceCharge charge;
    };
    QHash<int, std::vector<ChargeOfYear>> byRecipient;
    byRecipient.reserve(recipients.size());
    for (const RecipientPlan& plan : recipients)
        byRecipient.insert(plan.recipient, {});

    const bool members = run.level == InvoiceLevel::Member;
    const QString columns = QStringLiteral("S.JAHR, ") + InvoiceChargeColumns(run.level);
    db::Statement select(transaction,
                         // The outer join reads the club's members first and their charges
                         // through the member index; an inner join lets the optimizer scan every
                         // charge of the federation instead.
                         members ? QStringLiteral("select S.ID_MG, ") + columns
                                       + QStringLiteral(" from T_MITGL M left join T_MG_SOLL S on S.ID_MG = M.ID_MG and ")
                                       + OpenChargeCondition(run.charges) + QStringLiteral(" where ")
                                       + QLatin1String(RunMembers) + QStringLiteral(" and S.ID_SOLL is not null")
                                 : QStringLiteral("select S.ID_VE, ") + columns
                                       + QStringLiteral(" from T_VE_SOLL S where S.BEZUG = 'V' and ")
                                       + OpenChargeCondition(run.charges));
    db::ResultSet rows = members ? select.open({run.year, run.idVe}) : select.open({run.year});
    while (rows.next()) {
        if (keepGoing && !keepGoing())
            return false;
        const auto found = byRecipient.find(rows.value(0).toInt());
        if (found != byRecipient.end())
            found->push_back({rows.value(1).toInt(), ReadInvoiceCharge(rows, 2)});
    }
    for (RecipientPlan& plan : recipients) {
        std::vector<ChargeOfYear>& charges = byRecipient[plan.recipient];
        std::sort(charges.begin(), charges.end(), [](const ChargeOfYear& a, const ChargeOfYear& b) {
            return std::tie(a.year, a.charge.idSoll) < std::tie(b.year, b.charge.idSoll);
        });
        plan.charges.reserve(qsizetype(charges.size()));
        for (ChargeOfYear& c : charges)
            plan.charges << std::move(c.charge);
    }
    return true;
}

} // namespace qel

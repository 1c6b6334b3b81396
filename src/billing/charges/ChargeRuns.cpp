// The runs of the member charge computation over the main database: one transaction per
// member, progress and cancel between members.

#include "billing/charges/ChargeEngine.h"
#include "billing/charges/FirebirdChargeDataSource.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel::charges {

namespace {

// Chooses the rows to compute from all the member's rows (in key order).
using RowChooser = std::function<std::vector<ChargeRow>(const std::vector<ChargeRow>& rows)>;

ChargeRunResult runMembers(db::Database& database, const ChargeRunOptions& options, int idVe,
                           const std::vector<int>& members, const RowChooser& chooseRows, int onlyYear = 0)
{
    ChargeRunResult result;
    ChargeRunCache cache;
    const int total = int(members.size());
    if (options.progress)
        options.progress(0, total);
    for (int i = 0; i < total; ++i) {
        if (options.cancelled && options.cancelled()) {
            result.cancelled = true;
            break;
        }
        const int idMg = members[size_t(i)];
        try {
            db::Transaction transaction(database);
            // One seat at a time computes a member: another seat's run meets the lock and
            // reports the member instead of adding the same rows a second time.
            cache.prepared(transaction, QStringLiteral("select ID_MG from T_MITGL where ID_MG = ? with lock"))
                .open({idMg})
                .next();
            FirebirdChargeDataSource data(transaction, cache);
            FirebirdChargeStore store(transaction, cache);
            std::vector<ChargeRow> all =
                onlyYear ? ReadChargeRows(cache, transaction, QStringLiteral("where S.ID_MG = ? and S.JAHR = ?"), {idMg, onlyYear})
                         : ReadChargeRows(cache, transaction, QStringLiteral("where S.ID_MG = ?"), {idMg});
            const std::vector<ChargeRow> rows = chooseRows(all);
            data.setMemberRows(idMg, std::move(all));
            ChargeEngine engine(data, options);
            const RowOutcome outcome = engine.computeRows(idVe, rows, store, &transaction);
            if (!outcome.ok) {
                // The member's rows stay as they were; the user mends the cause first.
                result.message = outcome.message;
                break;
            }
            transaction.commit();
            result.rows += engine.rowsWritten();
            ++result.members;
        } catch (const std::exception& failure) {
            result.failures << QStringLiteral("Fehler bei ID_MG: %1: %2").arg(idMg).arg(userMessage(failure));
            if (options.protocol)
                options.protocol(result.failures.back());
            // Statements prepared in the failed transaction are prepared anew.
            cache.statements.clear();
        }
        if (options.progress)
            options.progress(i + 1, total);
    }
    // The prepared statements go before the caller may detach.
    cache.statements.clear();
    return result;
}

std::vector<int> clubMembers(db::Database& database, int idVe)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(t, QStringLiteral(
        "select ID_MG from T_MITGL where ID_VE = ? and coalesce(ARCHIVSATZ, 'N') <> 'J'"));
    db::ResultSet rs = statement.open({idVe});
    std::vector<int> members;
    while (rs.next())
        members.push_back(rs.value(0).toInt());
    std::sort(members.begin(), members.end());
    return members;
}

} // namespace

ChargeRunResult RecomputeMemberCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int idMg,
                                       const QList<int>& idSoll)
{
    return runMembers(database, options, idVe, {idMg}, [&](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (int id : idSoll)
            for (const ChargeRow& row : rows)
                if (row.idSoll == id)
                    chosen.push_back(row);
        return chosen;
    });
}

ChargeRunResult RecomputeClubCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int year,
                                     const QList<int>& costTypes)
{
    const std::vector<int> members = clubMembers(database, idVe);
    return runMembers(database, options, idVe, members, [&](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (const ChargeRow& row : rows)
            if (row.jahr == year && (costTypes.isEmpty() || (costTypes.contains(row.idKa) && row.isOpen())))
                chosen.push_back(row);
        return chosen;
    }, year);
}

ChargeRunResult RecomputeOpenMemberCharges(db::Database& database, const ChargeRunOptions& options, int idVe, int idMg)
{
    return runMembers(database, options, idVe, {idMg}, [](const std::vector<ChargeRow>& rows) {
        std::vector<ChargeRow> chosen;
        for (const ChargeRow& row : rows)
            if (row.isOpen())
                chosen.push_back(row);
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const ChargeRow& a, const ChargeRow& b) { return a.jahr < b.jahr; });
        return chosen;
    });
}

} // namespace qel::charges

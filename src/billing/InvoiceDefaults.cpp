/*
 * Reads what invoice and reminder prints need from the sender's settings: form names, reminder
 * periods and reminder fees, plus a member's number and plot text. withSingleRow and price wrap
 * single-value reads. LoadRechnungsVorgaben runs them in one read-only transaction in which only
 * the read of the sender row is guarded, so failures in the later steps reach the caller.
 */
#include "billing/InvoiceDefaults.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/WaitCursor.h"

#include <QStringList>

namespace qel {

namespace {

// One row of a select, or nothing when it has none or more than one.
template <typename Use>
void withSingleRow(db::Transaction& transaction, const QString& sql, const db::Params& params, Use use)
{
    // Declared before the result set, so by reverse destruction order any statement it holds
    // outlives the rows read from it.
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(transaction, sql, owned).open(params);
    if (!rows.next())
        return;
    const VarArray row = rows.row();
    const std::vector<db::Column> columns = rows.columns();
    // A second row makes the result ambiguous, so `use` is never called and the caller keeps
    // whatever it set before.
    if (rows.next())
        return;
    use(columns, row);
}

Money price(db::Transaction& transaction, bool federation, int idVe, int idKa, int year)
{
    std::unique_ptr<db::Statement> owned;
    db::Statement& statement = db::statementIn(transaction, federation
        ? QStringLiteral("select EPREIS from P_GET_KOSTENSATZ_V(?, ?, ?)")
        : QStringLiteral("select EPREIS from P_GET_KOSTENSATZ_M(?, ?, ?)"), owned);
    // The federation reads its prices with the key 1; a missing row gives a price of 0.
    db::ResultSet rows = statement.open({federation ? 1 : idVe, idKa, year});
    return rows.next() ? rows.value(0).toMoney() : Money();
}

} // namespace

void LoadRechnungsVorgaben(db::Database& database, bool federation, int idVe, int year, InvoiceDefaults& defaults,
                           const ErrorSink& showError)
{
    // Shows the wait cursor until the function returns, also when it leaves by an exception.
    WaitCursor wait;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);

    // Set before any read, so it changes even when the reads that follow fail.
    if (!federation)
        defaults.ReID_VE = idVe;
    try {
        // Form names are taken when the sender row has them (select *: the sender tables get
        // their form columns with their own windows).
        const auto useSender = [&](const std::vector<db::Column>& columns, const VarArray& row) {
            // Columns are found by name, so a sender table without one of the form columns leaves
            // that field as it was.
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].name == QLatin1String("REFORMULAR"))
                    defaults.ReFormular = row[i].toString();
                else if (columns[i].name == QLatin1String("MAHNFORMULAR"))
                    defaults.MahnFormular = row[i].toString();
            }
        };
        if (federation)
            withSingleRow(transaction, QStringLiteral("select * from T_VERBAND"), {}, useSender);
        else
            withSingleRow(transaction, QStringLiteral("select * from T_VEREINE where ID_VE = ?"), {idVe}, useSender);
    } catch (const Error& e) {
        if (showError)
            showError(e.message());
    }

    // Reset first, because withSingleRow leaves it untouched when the year has no settings row or
    // more than one; the periods then stay 0.
    defaults.MahnFrist = {0, 0};
    const auto usePeriods = [&](const std::vector<db::Column>&, const VarArray& row) {
        defaults.MahnFrist = {row[0].toInt(), row[1].toInt()};
    };
    if (federation)
        withSingleRow(transaction, QStringLiteral("select MAHNFRIST1, MAHNFRIST2 from T_ABRVORG_VB where ID_VB = 1 and JAHR = ?"),
                      {year}, usePeriods);
    else
        withSingleRow(transaction,
                      QStringLiteral("select MAHNFRIST1, MAHNFRIST2 from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"),
                      {idVe, year}, usePeriods);

    defaults.MahnGebuehr1 = price(transaction, federation, idVe, KaReminderFee1, year);
    defaults.MahnGebuehr2 = price(transaction, federation, idVe, KaReminderFee2, year);
    // Nothing has been written; the commit only ends the read-only transaction.
    transaction.commit();
}

QString GetMNR_Mitgl(db::Database& database, int idMg)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows =
        db::statementIn(transaction, QStringLiteral("select MNR from T_MITGL where ID_MG = ?"), owned).open({idMg});
    // Only the first row counts; no row gives an empty text.
    return rows.next() ? rows.value(0).toString() : QString();
}

QString GetGaertenText(db::Database& database, int idMg, bool withArea, const ErrorSink& showError)
{
    QStringList plots;
    try {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        std::unique_ptr<db::Statement> owned;
        db::ResultSet rows = db::statementIn(transaction,
            QStringLiteral("select GARTEN, ATT, BEREICH from T_PARZ where ID_MG = ? order by ID_PZ"), owned).open({idMg});
        // Plots come in ID_PZ order. Two plots with garden "12", suffix "a" and garden "14",
        // suffix "b" give "12 a; 14 b".
        while (rows.next()) {
            QString plot = rows.value(0).toString() + QLatin1Char(' ') + rows.value(1).toString();
            if (withArea)
                plot += QLatin1Char(' ') + rows.value(2).toString();
            plots << plot;
        }
    } catch (const Error& e) {
        if (showError)
            showError(e.message());
    }
    return plots.join(QStringLiteral("; "));
}

} // namespace qel

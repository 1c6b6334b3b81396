/*
 * Reads and creates the yearly billing settings rows of clubs (T_ABRVORG_VE) and federations
 * (T_ABRVORG_VB), one per owner id and JAHR. Reads open their own read-only transaction unless the
 * caller passes one; writes run in the caller's transaction and commit nothing here.
 */
#include "billing/BillingSettings.h"

#include "foundation/core/Value.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

QString NormalInsuranceMode(const QString& stored)
{
    // Trimmed and case-insensitive: " e" gives "E"; anything else, empty included, gives "D".
    return stored.trimmed().toUpper() == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("D");
}

QString ClubInsuranceMode(db::Transaction& transaction, int idVe, int year)
{
    db::Statement statement(transaction,
                            QStringLiteral("select ABRMODUS_LV from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"));
    db::ResultSet rows = statement.open({idVe, year});
    // With no row the empty string falls through to "D".
    return NormalInsuranceMode(rows.next() ? rows.value(0).toString() : QString());
}

QString ClubInsuranceMode(db::Database& database, int idVe, int year)
{
    // The read-only transaction lives only until the function returns.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    return ClubInsuranceMode(transaction, idVe, year);
}

bool HasClubSettings(db::Database& database, int idVe, int year)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, QStringLiteral("select 1 from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"));
    db::ResultSet rows = statement.open({idVe, year});
    // Only whether a first row exists counts; its content is not read.
    return rows.next();
}

QString NoClubSettingsMessage()
{
    return QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.\n"
                          "Bitte eingeben bei: Verein-Abrechnung-Abrechnungseinstellungen ");
}

namespace {

// Table and owner column are spliced into the SQL text, so only the fixed names of the two callers
// below go there; ids and year are bound. An existing row is left untouched and gives false.
bool ensureRow(db::Transaction& transaction, const QString& table, const QString& owner, int id, int year)
{
    db::Statement exists(transaction, QStringLiteral("select 1 from %1 where %2 = ? and JAHR = ?").arg(table, owner));
    db::ResultSet rows = exists.open({id, year});
    if (rows.next())
        return false;
    // The new row gets owner, year and mode 'D' only; every other column takes what the table
    // supplies.
    db::Statement(transaction, QStringLiteral("insert into %1 (%2, JAHR, ABRMODUS_LV) values (?, ?, 'D')").arg(table, owner))
        .execute({id, year});
    return true;
}

} // namespace

bool EnsureClubSettings(db::Transaction& transaction, int idVe, int year)
{
    return ensureRow(transaction, QStringLiteral("T_ABRVORG_VE"), QStringLiteral("ID_VE"), idVe, year);
}

bool EnsureFederationSettings(db::Transaction& transaction, int idVb, int year)
{
    return ensureRow(transaction, QStringLiteral("T_ABRVORG_VB"), QStringLiteral("ID_VB"), idVb, year);
}

void AssignFederationSettingsToClubs(db::Transaction& transaction, int idVb, int year)
{
    // The procedure decides which columns are copied; this call adds only the binding of
    // federation and year.
    db::Statement(transaction, QStringLiteral("execute procedure P_SET_VB_ABRVORG_TO_ALL_VE(?, ?)")).execute({idVb, year});
}

} // namespace qel

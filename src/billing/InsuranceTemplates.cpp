/*
 * Adds a club's garden-house insurance and saves or loads the stored standards of its conditions
 * through database procedures. Every call works in the caller's transaction and none of them
 * commits, so the caller decides whether the new row or the copied conditions are kept.
 */
#include "billing/InsuranceTemplates.h"

#include "foundation/core/Error.h"
#include "foundation/core/Value.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

bool used(db::Transaction& transaction, int idVe, int idVer)
{
    db::Statement statement(transaction, QStringLiteral("select 1 from T_LAUBENVER where ID_VE = ? and ID_VER = ?"));
    db::ResultSet rows = statement.open({idVe, idVer});
    return rows.next();
}

} // namespace

int AddClubInsurance(db::Transaction& transaction, int idVe)
{
    db::Statement any(transaction, QStringLiteral("select count(*) as ANZ from T_LAUBENVER where ID_VE = ?"));
    db::ResultSet count = any.open({idVe});
    // With no row or a count of 0 the club has no insurance yet, and its first one gets number 1.
    const bool first = !count.next() || count.value(0).toInt() == 0;
    count.close();
    int idVer = 1;
    if (!first) {
        // The key sequence is shared by all clubs: a number this club has taken is drawn again.
        db::Statement next(transaction, QStringLiteral("select ID from P_GETNEXT_ID_LVERSICHERUNG"));
        // Each open of the procedure draws a new number. A number of 0 or less, or one the club
        // already has, is skipped and drawn again. After just over 10000 failed draws the German
        // error is thrown instead of looping on.
        for (int attempt = 0;; ++attempt) {
            db::ResultSet drawn = next.open();
            idVer = drawn.next() ? drawn.value(0).toInt() : 0;
            drawn.close();
            if (idVer > 0 && !used(transaction, idVe, idVer))
                break;
            if (attempt > 10000)
                throw Error(QStringLiteral("Für die neue Laubenversicherung ist keine freie Nummer zu finden."));
        }
    }
    // The new row carries only the two keys and the fixed name; its other columns are not set
    // here.
    db::Statement(transaction,
                  QStringLiteral("insert into T_LAUBENVER (ID_VE, ID_VER, VERSICHERUNG) values (?, ?, 'Laubenversicherung')"))
        .execute({idVe, idVer});
    return idVer;
}

void SaveDetailedStandard(db::Transaction& transaction, int idVe)
{
    // Each of these passes its keys to one stored procedure, which does all of the copying.
    db::Statement(transaction, QStringLiteral("execute procedure P_SET_LV_D_TEMPLATE(?)")).execute({idVe});
}

void SaveGradingStandard(db::Transaction& transaction, int idVe)
{
    db::Statement(transaction, QStringLiteral("execute procedure P_SET_LV_PRSTAFFEL_TEMPLATE(?)")).execute({idVe});
}

void LoadDetailedStandard(db::Transaction& transaction, int idVe, int idVer)
{
    db::Statement(transaction, QStringLiteral("execute procedure P_GET_LV_D_TEMPLATE(?, ?)")).execute({idVe, idVer});
}

void LoadGradingStandard(db::Transaction& transaction, int idVe, int idVer, int year)
{
    db::Statement(transaction, QStringLiteral("execute procedure P_GET_LV_PRSTAFFEL_TEMPLATE(?, ?, ?)"))
        .execute({idVe, idVer, year});
}

} // namespace qel

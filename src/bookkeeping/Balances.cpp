#include "bookkeeping/Balances.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

void RecalcSaldo(db::Transaction& transaction, const QString& account, int year)
{
    db::Statement recalc(transaction, QStringLiteral("execute procedure P_F_RECALC_KONTOSALDO(?, ?)"));
    recalc.execute({account.trimmed(), year});
}

void RecalcAllSaldi(db::Transaction& transaction, int year)
{
    db::Statement recalc(transaction, QStringLiteral("execute procedure P_F_RECALC_SALDI(?)"));
    recalc.execute({year});
}

void DelAnlageErstBuch(db::Transaction& transaction, int assetNumber, const QString& voucher)
{
    if (assetNumber == 0)
        return;
    db::Statement remove(transaction, QStringLiteral("delete from T_BUCHUNG where ID_HBUCH = ? and BELEG = ?"));
    remove.execute({assetNumber, voucher});
}

Money DelAfaByANLNR_JAHR(db::Transaction& transaction, int assetNumber, int year)
{
    if (assetNumber == 0 || year == 0)
        return {};
    Money amount;
    {
        db::Statement first(transaction, QStringLiteral("select first 1 BETRAG from T_BUCHUNG where ID_HBUCH = ? and JAHR >= ? "
                                                        "and TYP = 'A' and BETRAG > 0 order by JAHR, ID_BUCH"));
        db::ResultSet rows = first.open({assetNumber, year});
        if (rows.next())
            amount = rows.value(0).toMoney();
        rows.close();
    }
    db::Statement remove(transaction, QStringLiteral("delete from T_BUCHUNG where ID_HBUCH = ? and JAHR >= ? and TYP = 'A'"));
    remove.execute({assetNumber, year});
    return amount;
}

} // namespace qel

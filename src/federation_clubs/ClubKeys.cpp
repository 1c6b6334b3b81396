#include "federation_clubs/ClubKeys.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

std::optional<int> ParseClubKey(const QString& text)
{
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    if (!ok || key <= 0)
        return std::nullopt;
    return key;
}

QStringList TablesUsingClubKey(db::Transaction& transaction, int key)
{
    db::Statement select(transaction, QStringLiteral("select TABELLE, ANZAHL from P_ID_VE_VERWENDET(?)"));
    db::ResultSet rows = select.open({key});
    QStringList tables;
    while (rows.next())
        tables << QStringLiteral("%1 (%2)").arg(rows.value(0).toString().trimmed()).arg(rows.value(1).toInt());
    return tables;
}

int NextClubKey(db::Database& database)
{
    db::Transaction transaction(database);
    db::Statement draw(transaction, QStringLiteral("select ID from P_GETNEXT_ID_VE"));
    // Keys typed by hand may lie ahead of the sequence; a few draws pass them.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        db::ResultSet rows = draw.open();
        if (!rows.next())
            throw Error(QStringLiteral("Es konnte keine neue ID_VE ermittelt werden."));
        const int key = rows.value(0).toInt();
        rows.close();
        if (TablesUsingClubKey(transaction, key).isEmpty()) {
            transaction.commit();
            return key;
        }
    }
    throw Error(QStringLiteral("Es konnte keine freie ID_VE ermittelt werden."));
}

void ChangeClubKey(db::Transaction& transaction, int oldKey, int newKey)
{
    if (newKey <= 0)
        throw Error(QStringLiteral("Die neue ID_VE muss eine ganze Zahl über 0 sein."));
    if (oldKey == newKey)
        return;
    db::Statement club(transaction, QStringLiteral("select count(*) from T_VEREINE where ID_VE = ?"));
    db::ResultSet found = club.open({oldKey});
    if (!found.next() || found.value(0).toInt() == 0)
        throw Error(QStringLiteral("Einen Verein mit der ID_VE %1 gibt es nicht.").arg(oldKey));
    found.close();
    const QStringList used = TablesUsingClubKey(transaction, newKey);
    if (!used.isEmpty())
        throw Error(QStringLiteral("Die ID_VE %1 ist bereits vergeben.\nSie kommt vor in: %2\n"
                                   "Bitte wählen Sie eine ID_VE, die es noch nicht gibt.")
                        .arg(newKey)
                        .arg(used.join(QStringLiteral(", "))));
    db::Statement change(transaction, QStringLiteral("execute procedure P_CHANGE_ID_VE(?, ?)"));
    change.execute({oldKey, newKey});
}

} // namespace qel

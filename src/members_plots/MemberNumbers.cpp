#include "members_plots/MemberNumbers.h"

#include "foundation/core/Error.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel {

namespace {

// More seats than this saving members of one club at the same moment do not exist.
constexpr int MaxAttempts = 100;

qint64 highestNumber(db::Transaction& transaction, int idVe)
{
    db::Statement select(transaction, idVe > 0
                                          ? QStringLiteral("select max(MNR) from T_MITGL where ID_VE = ?")
                                          : QStringLiteral("select max(MNR) from T_MITGL"));
    db::ResultSet rows = select.open(idVe > 0 ? db::Params{idVe} : db::Params{});
    return rows.next() ? rows.value(0).toInt64() : 0;
}

} // namespace

qint64 DrawMemberNumber(db::Transaction& transaction, qint64 idMg, int idVe)
{
    db::Statement store(transaction, QStringLiteral("update T_MITGL set MNR = ?, MNR_AUTO = 'J' where ID_MG = ?"));
    qint64 candidate = 0;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // Above what this seat sees committed, and above every number tried before.
        candidate = std::max(candidate, highestNumber(transaction, idVe)) + 1;
        try {
            store.execute({candidate, idMg});
        } catch (const DbError& e) {
            // Another seat holds or took the number: its open save (lock) or its committed one (unique).
            if (e.isTakenMeanwhile())
                continue;
            throw;
        }
        if (store.rowsAffected() != 1)
            throw Error(QStringLiteral("Das Mitglied (ID_MG=%1) ist nicht gespeichert; es kann keine Mitgliedsnummer "
                                       "bekommen.").arg(idMg));
        return candidate;
    }
    throw Error(QStringLiteral("Für das Mitglied (ID_MG=%1) konnte keine freie Mitgliedsnummer gefunden werden.\n"
                               "Bitte speichern Sie noch einmal.").arg(idMg));
}

} // namespace qel

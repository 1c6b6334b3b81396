/*
 * Reads a club's active board members, together with their member address data, into
 * RecipientCandidate values. It also maps a chosen candidate onto the club row's recipient
 * columns. ReadRecipientCandidates fills the list and sorts it by entryText, the same text the box
 * shows. RecipientValuesOf then yields field and value pairs in the column order the header lists,
 * for the caller to write.
 */
#include "federation_clubs/InvoiceRecipient.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qel {

QString RecipientCandidate::entryText() const
{
    // Each part is trimmed before joining. For example, "Meier ", "Anna" and "Kassierer" give
    // "Meier;Anna;Kassierer".
    return name.trimmed() + u';' + vorname.trimmed() + u';' + function.trimmed();
}

QVector<RecipientCandidate> ReadRecipientCandidates(db::Database& database, int idVe)
{
    // The read runs in its own read-only transaction on the given database, not in a caller's
    // transaction.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(transaction,
                         QStringLiteral("select V.FUNKTION, M.NAME, M.VORNAME, M.ANREDE, M.STRASSE, M.ORT, M.PLZ, M.EMAIL, "
                                        "M.ID_MG from T_VE_VORSTAND V left join T_MITGL M on M.ID_MG = V.ID_MG "
                                        "where V.AKTIV = 'J' and V.ID_VE = ?"));
    // The left join keeps board entries whose member row is missing; their member columns come
    // back null.
    db::ResultSet rows = select.open({idVe});
    QVector<RecipientCandidate> candidates;
    while (rows.next()) {
        RecipientCandidate c;
        // The column indexes follow the select list: 0 is FUNKTION and 8 is ID_MG.
        c.function = rows.value(0).toString();
        c.name = rows.value(1).toString();
        c.vorname = rows.value(2).toString();
        c.anrede = rows.value(3).toString();
        c.strasse = rows.value(4).toString();
        c.ort = rows.value(5).toString();
        c.plz = rows.value(6).toString();
        c.email = rows.value(7).toString();
        c.idMg = rows.value(8).toInt64();
        candidates.push_back(c);
    }
    // The comparison uses German collation and ignores case. stable_sort keeps the query order of
    // candidates whose texts compare equal.
    QCollator collator{QLocale(QLocale::German)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(candidates.begin(), candidates.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.entryText(), b.entryText()) < 0;
    });
    return candidates;
}

QVector<RecipientValue> RecipientValuesOf(const RecipientCandidate& c)
{
    // RID_MG takes the member key with an empty text. Every other entry carries its text and a key
    // of 0.
    return {
        {QStringLiteral("RANREDE"), c.anrede},   {QStringLiteral("RNAME"), c.name},
        {QStringLiteral("RVORNAME"), c.vorname}, {QStringLiteral("RPLZ"), c.plz},
        {QStringLiteral("RSTRASSE"), c.strasse}, {QStringLiteral("RORT"), c.ort},
        {QStringLiteral("REMAIL"), c.email},     {QStringLiteral("RID_MG"), QString(), c.idMg},
    };
}

} // namespace qel

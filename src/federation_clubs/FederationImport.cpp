#include "federation_clubs/FederationImport.h"

#include "foundation/core/Error.h"
#include "foundation/data/InsuranceDatabase.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

namespace qel {

namespace {

constexpr int kOwnFederation = 1;

// An empty text is stored as NULL.
Value text(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? Value() : Value(trimmed);
}

int nextKey(db::Transaction& transaction)
{
    db::Statement draw(transaction, QStringLiteral("select ID from P_GETNEXT_ID_VB"));
    // Key 1 belongs to the federation in use; a fresh sequence would hand it out first.
    for (;;) {
        db::ResultSet rows = draw.open();
        if (!rows.next())
            throw Error(QStringLiteral("Es konnte kein neuer Schlüssel für einen Verband gezogen werden."));
        const int key = rows.value(0).toInt();
        if (key != kOwnFederation)
            return key;
    }
}

} // namespace

std::vector<FederationRow> FederationRowsFromSource(const MdbTable& source)
{
    const QStringList names{QStringLiteral("VerbandsNr"), QStringLiteral("Verbandsname"), QStringLiteral("Straße"),
                            QStringLiteral("PLZ"),        QStringLiteral("Wohnort"),      QStringLiteral("PAZeile2"),
                            QStringLiteral("PAZeile1")};
    std::vector<qsizetype> at;
    QStringList missing;
    for (const QString& name : names) {
        const qsizetype i = source.columns.indexOf(name);
        if (i < 0)
            missing << name;
        at.push_back(i);
    }
    if (!missing.isEmpty())
        throw Error(QStringLiteral("Der Tabelle %1 fehlen die Spalten %2. Es wurde nichts importiert.")
                        .arg(kFederationSourceTable, missing.join(QStringLiteral(", "))));
    std::vector<FederationRow> rows;
    rows.reserve(source.rows.size());
    for (const QStringList& r : source.rows)
        rows.push_back({r.at(at[0]), r.at(at[1]), r.at(at[2]), r.at(at[3]), r.at(at[4]), r.at(at[5]), r.at(at[6])});
    return rows;
}

int ClearFederations(db::Transaction& transaction)
{
    db::Statement remove(transaction, QStringLiteral("delete from T_VERBAND where ID_VB<>?"));
    remove.execute({Value(kOwnFederation)});
    return int(remove.rowsAffected());
}

FederationImportResult ImportFederations(db::Transaction& transaction, const std::vector<FederationRow>& rows)
{
    ClearFederations(transaction);
    QString ownNumber;
    {
        db::Statement own(transaction, QStringLiteral("select VBNR from T_VERBAND where ID_VB=?"));
        db::ResultSet r = own.open({Value(kOwnFederation)});
        if (r.next())
            ownNumber = r.value(0).toString().trimmed();
    }
    FederationImportResult result;
    db::Statement update(transaction,
                         QStringLiteral("update T_VERBAND set VBNR=?, NAME=?, STRASSE=?, PLZ=?, ORT=?, ANSPRECHPARTNER=?, "
                                        "VERBAND=? where ID_VB=?"));
    db::Statement insert(transaction,
                         QStringLiteral("insert into T_VERBAND (ID_VB, VBNR, NAME, STRASSE, PLZ, ORT, ANSPRECHPARTNER, "
                                        "VERBAND) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const FederationRow& row : rows) {
        const db::Params values{text(row.vbnr),     text(row.name),    text(row.street), text(row.postcode),
                                text(row.place),    text(row.contact), text(row.federation)};
        if (!ownNumber.isEmpty() && row.vbnr.trimmed() == ownNumber) {
            db::Params params = values;
            params.push_back(Value(kOwnFederation));
            update.execute(params);
            result.ownUpdated = true;
            continue;
        }
        db::Params params{Value(nextKey(transaction))};
        params.insert(params.end(), values.begin(), values.end());
        insert.execute(params);
        ++result.added;
    }
    return result;
}

} // namespace qel

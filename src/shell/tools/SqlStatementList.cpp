/*
 * Helpers for the stored statements in T_SQL_STATEMENTS: builds the list query filtered by edition
 * and database, fills a new row's defaults, splits report names, maps the DB column to a target
 * and supplies the codes offered as choices.
 */
#include "shell/tools/SqlStatementList.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel {

QString SqlStatementListSql(StatementEdition edition, StatementDatabase database)
{
    QString filter;
    // Substring matches let shared rows show for both editions: '%E%' finds "VE" and "BE", '%B%'
    // finds "VB" and "BE".
    if (edition == StatementEdition::Club)
        filter = QStringLiteral(" PVERS LIKE '%E%' ");
    else if (edition == StatementEdition::Federation)
        filter = QStringLiteral(" PVERS LIKE '%B%' ");
    // Club with Main gives "select * from T_SQL_STATEMENTS   where  PVERS LIKE '%E%'  and  DB
    // STARTING WITH 'S' "; with no filters there is no where clause.
    if (database != StatementDatabase::None) {
        if (!filter.isEmpty())
            filter += QStringLiteral(" and ");
        // Only the first letter of DB counts.
        filter += database == StatementDatabase::Main ? QStringLiteral(" DB STARTING WITH 'S' ")
                                                      : QStringLiteral(" DB STARTING WITH 'F' ");
    }
    QString sql = QStringLiteral("select * from T_SQL_STATEMENTS ");
    if (!filter.isEmpty())
        sql += QStringLiteral("  where ") + filter;
    return sql;
}

QString EditionCode(bool federation)
{
    return federation ? QStringLiteral("VB") : QStringLiteral("VE");
}

void SetNewStatementDefaults(RecordSet& set, db::Database& main, bool federation, const QDate& today)
{
    // The ID comes from the server's generator procedure; the other fields start as main-database
    // entries of the caller's edition, dated today.
    set.setValue(QStringLiteral("ID"),
                 GetIBSQLResult(main, QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_SQL")));
    set.setValue(QStringLiteral("PVERS"), EditionCode(federation));
    set.setValue(QStringLiteral("ART"), QStringLiteral("U"));
    set.setValue(QStringLiteral("SQLTYP"), QStringLiteral("S"));
    set.setValue(QStringLiteral("DB"), QStringLiteral("S"));
    set.setValue(QStringLiteral("DATUM"), today);
}

// "A, ,B," gives A and B; empty parts are dropped, and an empty string gives an empty list.
QStringList ReportNames(const QString& repnames)
{
    QStringList names;
    for (const QString& part : repnames.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

StatementTarget StatementTargetOf(const QString& db)
{
    // Case-insensitive after trimming: "f..." means bookkeeping, "o..." objects; anything else,
    // also an empty value, means the main database.
    const QString first = db.trimmed().left(1).toUpper();
    if (first == QLatin1String("F"))
        return StatementTarget::Bookkeeping;
    if (first == QLatin1String("O"))
        return StatementTarget::Objects;
    return StatementTarget::Main;
}

QList<CodedChoice> EditionChoices()
{
    return {{QStringLiteral("VE"), QStringLiteral("VE : Vereinsversion")},
            {QStringLiteral("VB"), QStringLiteral("VB : Verbandsversion")},
            {QStringLiteral("BE"), QStringLiteral("BE : Beide gemeinsam")}};
}

QList<CodedChoice> DatabaseChoices()
{
    return {{QStringLiteral("S"), QStringLiteral("Stammdaten")},
            {QStringLiteral("F"), QStringLiteral("FIBU-Daten")},
            {QStringLiteral("O"), QStringLiteral("Objekt-Daten")}};
}

} // namespace qel

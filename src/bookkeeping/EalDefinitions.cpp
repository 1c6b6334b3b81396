/*
 * Moves the income and expense list definitions between three places: a list's own tables, the
 * edition's saved-standard tables and the template database. All of it runs as plain SQL in the
 * caller's transaction. Table names are spliced into the SQL text, and they come only from
 * EalTablesOf and SavedEalTables. Saving copies rows unchanged. Taking the saved standard replaces
 * the entries but only adds missing account rows. Restoring clears both tables and copies from the
 * template.
 */
#include "bookkeeping/EalDefinitions.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/maintenance/TemplateCopy.h"

namespace qel {

namespace {

// A one-off statement without parameters, prepared and executed at once.
void runSql(db::Transaction& t, const QString& sql)
{
    db::Statement(t, sql).execute();
}

// Into an emptied entries table. Entries are unique by area, kind and position: a saved
// standard that holds one twice gives its first row.
void copyEntries(db::Transaction& t, const QString& from, const QString& to)
{
    // Rows with saved IDs 3 and 7 that share area, kind and position insert only ID 3, because for
    // ID 7 a lower ID exists. "is not distinct from" makes two nulls count as equal.
    runSql(t, QStringLiteral("insert into %2 (BEREICH, ART, POS, EBENE, TEXT) "
                             "select S.BEREICH, S.ART, S.POS, S.EBENE, S.TEXT from %1 S "
                             "where not exists (select 1 from %1 D where D.BEREICH is not distinct from S.BEREICH "
                             "and D.ART is not distinct from S.ART and D.POS is not distinct from S.POS and D.ID < S.ID) "
                             "order by S.ID").arg(from, to));
}

void addAccounts(db::Transaction& t, const QString& from, const QString& to)
{
    // distinct removes repeats within the source. The not-exists test skips rows the target
    // already has, nulls counting as equal, so running it twice adds nothing.
    runSql(t, QStringLiteral("insert into %2 (BEREICH, ART, POS, KONTO) "
                             "select distinct S.BEREICH, S.ART, S.POS, S.KONTO from %1 S "
                             "where not exists (select 1 from %2 D where D.BEREICH is not distinct from S.BEREICH "
                             "and D.ART is not distinct from S.ART and D.POS is not distinct from S.POS "
                             "and D.KONTO is not distinct from S.KONTO)").arg(from, to));
}

} // namespace

EalTables EalTablesOf(EalList list)
{
    // Every value other than Variant1 maps to the standard tables.
    if (list == EalList::Variant1)
        return {QStringLiteral("T_EALSTDEF1"), QStringLiteral("T_EALSTKTO1")};
    return {QStringLiteral("T_EALSTDEF"), QStringLiteral("T_EALSTKTO")};
}

EalTables SavedEalTables(bool federation)
{
    if (federation)
        return {QStringLiteral("T_VB_EAL_K"), QStringLiteral("T_VB_EAL_POS")};
    return {QStringLiteral("T_VE_EAL_K"), QStringLiteral("T_VE_EAL_POS")};
}

void SaveEalAsStandard(db::Transaction& t, EalList list, bool federation)
{
    const EalTables own = EalTablesOf(list);
    const EalTables saved = SavedEalTables(federation);
    // Both saved tables are emptied first, so the saved standard holds only this list's rows. They
    // are copied as they are, duplicates included.
    runSql(t, QStringLiteral("delete from %1").arg(saved.accounts));
    runSql(t, QStringLiteral("delete from %1").arg(saved.entries));
    runSql(t, QStringLiteral("insert into %2 (BEREICH, ART, POS, EBENE, TEXT) select BEREICH, ART, POS, EBENE, TEXT from %1 "
                             "order by ID").arg(own.entries, saved.entries));
    runSql(t, QStringLiteral("insert into %2 (BEREICH, ART, POS, KONTO) select BEREICH, ART, POS, KONTO from %1 order by ID")
                  .arg(own.accounts, saved.accounts));
}

void TakeSavedEalStandard(db::Transaction& t, EalList list, bool federation)
{
    const EalTables own = EalTablesOf(list);
    const EalTables saved = SavedEalTables(federation);
    // Only the entries are cleared; the list's account rows stay, and addAccounts merely adds the
    // missing ones.
    runSql(t, QStringLiteral("delete from %1").arg(own.entries));
    copyEntries(t, saved.entries, own.entries);
    addAccounts(t, saved.accounts, own.accounts);
}

void RestoreEalStandard(db::Transaction& t, EalList list, bool federation, const db::ConnectParams& templateDatabase)
{
    const EalTables own = EalTablesOf(list);
    // The delivered definition sits in the template database under the same names as the edition's
    // saved tables.
    const EalTables delivered = SavedEalTables(federation);
    // Both of the list's tables are cleared before copying, so no row of the old definition
    // remains.
    runSql(t, QStringLiteral("delete from %1").arg(own.accounts));
    runSql(t, QStringLiteral("delete from %1").arg(own.entries));
    Copy_Template_Table(t, templateDatabase, delivered.entries, own.entries, QStringLiteral("BEREICH,ART,POS"), QStringLiteral("ID"));
    Copy_Template_Table(t, templateDatabase, delivered.accounts, own.accounts, QStringLiteral("BEREICH,ART,POS,KONTO"),
                        QStringLiteral("ID"));
}

} // namespace qel

/*
 * Holds the dated conversion and data steps for the main database around a structure adaption.
 * Stored and step dates are dd.MM.yyyy texts compared as dates. The pre hook runs only the steps
 * dated after the stored date. The post hook calls the database's update procedure and fills
 * template data. S_DB_Updates runs data updates once the stored date equals the expected one.
 * Template copies and the SEPA switch go through the context's optional callbacks.
 */
#include "foundation/maintenance/StructureHooks.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

QDate structureDate(const QString& text)
{
    // Gives an invalid date for anything not in dd.MM.yyyy after trimming, e.g. "2013-12-10".
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// Steps whose failure means "already done": the column or object exists.
void executeIgnoringErrors(db::Database& db, const QString& sql)
{
    try {
        ExecuteIBSQL(db, sql);
    } catch (const DbError&) {
    }
}

// Turns a table's LOGO column into the binary blob domain, keeping the pictures.
void changeLogoColumn(db::Database& db, const QString& table)
{
    // Renames the old column, adds the new one, copies the data and drops the old column. Unlike
    // the guarded steps, a failure here reaches the caller.
    const QString steps[] = {
        QStringLiteral("alter table %1 alter column LOGO to LOGO_A"),
        QStringLiteral("alter table %1 add  LOGO  D_BLOB_0"),
        QStringLiteral("update %1 set LOGO = LOGO_A"),
        QStringLiteral("alter table %1 drop LOGO_A"),
    };
    for (const QString& step : steps)
        ExecuteIBSQL(db, step.arg(table));
}

int count(db::Database& db, const QString& sql)
{
    // The queries give their count the alias ANZ, which is the field read here.
    return GetIBSQLResult(db, QStringLiteral("ANZ"), sql).toInt();
}

} // namespace

bool IsBeforeStructureDate(const QString& storedDate, const QString& stepDate)
{
    const QDate stored = structureDate(storedDate);
    // For example, stored "01.01.2012" against step "10.12.2013" gives true; an unreadable stored
    // text also gives true.
    return !stored.isValid() || stored < structureDate(stepDate);
}

void S_DB_Pre_Strukturanpassung(MainStructureHookContext& context, const QString& oldDate)
{
    // A blank stored date runs none of the steps.
    if (oldDate.trimmed().isEmpty())
        return;
    db::Database& db = context.main;
    // The dated blocks are independent, so a database older than 16.11.2010 runs all three.
    if (IsBeforeStructureDate(oldDate, QStringLiteral("14.03.2014")) && context.enableSepa)
        context.enableSepa();
    if (IsBeforeStructureDate(oldDate, QStringLiteral("10.12.2013"))) {
        executeIgnoringErrors(db, QStringLiteral("alter table T_MITGL_ARBL Add POS integer not null"));
        executeIgnoringErrors(db, QStringLiteral("update T_MITGL_ARBL set POS=1 "));
    }
    if (IsBeforeStructureDate(oldDate, QStringLiteral("16.11.2010"))) {
        executeIgnoringErrors(db, QStringLiteral("CREATE DOMAIN D_BLOB_0 AS BLOB SUB_TYPE 0 SEGMENT SIZE 80"));
        changeLogoColumn(db, QStringLiteral("T_VB_REFORM"));
        changeLogoColumn(db, QStringLiteral("T_VE_REFORM"));
        // Dropped before the T_VEREINE LOGO column is converted; a missing procedure is ignored.
        executeIgnoringErrors(db, QStringLiteral("drop procedure P_WRITE_VEREIN"));
        changeLogoColumn(db, QStringLiteral("T_VEREINE"));
    }
}

void S_DB_Post_Strukturanpassung(MainStructureHookContext& context, const QString& oldDate)
{
    db::Database& db = context.main;
    ExecuteIBSQL(db, QStringLiteral("execute procedure P_UPDATE_DB(?)"), {oldDate});
    if (context.copyTemplateReports)
        context.copyTemplateReports();
    // Template rows are copied only into empty tables, and only when the callback is set.
    if (count(db, QStringLiteral("select count(*) as ANZ from  T_ZAEHLER_KLASSE")) == 0 && context.copyTemplateTable)
        context.copyTemplateTable(QStringLiteral("T_ZAEHLER_KLASSE"), QStringLiteral("ID,EICHFRIST,TYP,KLASSE"));
    if (count(db, QStringLiteral("select count(*) as ANZ from  T_STATUS")) == 0 && context.copyTemplateTable)
        context.copyTemplateTable(QStringLiteral("T_STATUS"), QStringLiteral("STATUS"));
    // Checks the system tables for the old column; once it is dropped the count is 0, so this
    // block runs at most once per database.
    if (count(db, QStringLiteral("select count(*) as ANZ from RDB$RELATION_FIELDS where RDB$RELATION_NAME='T_PARZ' "
                                 "and  RDB$FIELD_NAME='POS_ZABLESUNG'")) == 1) {
        ExecuteIBSQL(db, QStringLiteral("update T_PARZ set POS_ZABL_W=POS_ZABLESUNG, POS_ZABL_E=POS_ZABLESUNG "
                                        "where POS_ZABLESUNG>0"));
        ExecuteIBSQL(db, QStringLiteral("ALTER TABLE T_PARZ DROP POS_ZABLESUNG"));
    }
}

bool S_DB_Updates(MainStructureHookContext& context, const QString& expectedDate)
{
    db::Database& db = context.main;
    if (!db.isUsable())
        return false;
    try {
        const QString stored = GetIBSQLResult(db, QStringLiteral("DBVERSION"),
                                              QStringLiteral("select dbversion from T_DB_VERSION")).toString();
        // A database whose date differs from the expected one gets no data updates, yet the result
        // is still true.
        if (stored.trimmed() != expectedDate)
            return true;
        if (count(db, QStringLiteral("select count(*) as ANZ from T_KOST_ART where ID_KA=2400")) == 0)
            ExecuteIBSQL(db, QStringLiteral(
                "INSERT INTO T_KOST_ART (ID_KA, BEZUG, TYP, TEXT, ME, DATUM, GRUPPE, STATUS, NKST) VALUES "
                "(2400,'V','P','Rechtsschutzversicherung der Mitglieder',NULL,'2010-11-11','Versicherung','A',2)"));
        // The self-assignment keeps the FORMULAR values. It runs an update over every row of both
        // form tables whenever any T_VE_REFORM row lacks a FORMFILE.
        if (count(db, QStringLiteral("select count(*) as ANZ from T_VE_REFORM where (FORMFILE is NULL) or (FORMFILE='')")) > 0) {
            ExecuteIBSQL(db, QStringLiteral("update T_VE_REFORM set FORMULAR=FORMULAR"));
            ExecuteIBSQL(db, QStringLiteral("update T_VB_REFORM set FORMULAR=FORMULAR"));
        }
    } catch (const Error&) {
        // Any Error from these steps ends in this message and false; the caller's start-up goes
        // on.
        prompter().error(QStringLiteral("Fehler bei Daten-Update"));
        return false;
    }
    return true;
}

} // namespace qel
